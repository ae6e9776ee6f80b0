# typra.exe's own cases under Wine, beside the argument cases
# (tests/cases.txt): t NAME argv|cmdline START PRESET ARGS...
# START is the delay and speed Windows holds before the case (reader set),
# PRESET what typra is to do: slow and fast set delay 1 and speed 0 or 31,
# usage leaves START as it was.
# The argument comes from the wide command line: beyond ASCII nothing is a
# digit or a blank, where the ANSI one's best fit makes U+FF15 FULLWIDTH
# DIGIT FIVE a 5 and U+2002 EN SPACE a blank.
t full_width_five argv 2/7 usage "５"
t full_width_after_one argv 0/0 slow "1５"
# cmdline: the command line as reader.exe hands it to CreateProcessW,
# \uXXXX a UTF-16 unit (Wine's own launcher turns an en space into a blank).
t en_space_five cmdline 1/9 usage 'typra.exe \u20025'
t no_break_space_five cmdline 3/4 usage 'typra.exe \u00A05'
t quoted_en_space cmdline 2/2 usage 'typra.exe "\u2002 5"'
t en_space_between cmdline 0/0 slow 'typra.exe 1\u20025'
t quoted_blank cmdline 2/6 slow 'typra.exe " 2" 5'
t escaped_quote cmdline 1/1 usage 'typra.exe \"5 1'
t doubled_quote cmdline 0/3 fast 'typra.exe ""5 1'
t quoted_name cmdline 3/0 slow '"typra.exe"5 1'

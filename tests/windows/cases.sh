# typra.exe under Wine: t NAME START EXPECTED ARGS...
# START is the delay and speed Windows holds before the case (reader set),
# EXPECTED the message: slow and fast set delay 1 and speed 0 or 31, usage
# leaves START as it was.
t none 0/0 usage
t slow 3/31 slow 1
t slowtwo 0/31 slow 2
t slowthree 2/15 slow 3
t fast 0/0 fast 5
t fastfour 3/0 fast 4
t fastlargest 2/20 fast 32767
t zero 3/12 usage 0
t negative 0/5 usage -1
t two15 2/30 usage 32768
t two16 1/7 usage 65536
t two16plus1 0/25 slow 65537
t word 3/9 usage fast
t trailingletters 2/3 slow 3abc
t empty 0/17 usage ""
t blankfirst 3/22 slow " 2"
t firstonlyslow 3/28 slow 1 5
t firstonlyusage 2/11 usage 0 5
t firstonlyfast 0/2 fast 9 1
# The argument comes from the wide command line: beyond ASCII nothing is a
# digit or a blank, where the ANSI one's best fit makes U+FF15 FULLWIDTH
# DIGIT FIVE a 5 and U+2002 EN SPACE a blank.
t fullwidthfive 2/7 usage "５"
t fullwidthafterone 0/0 slow "1５"
# w: the command line as reader.exe hands it to CreateProcessW, \uXXXX a
# UTF-16 unit (Wine's own launcher turns an en space into a blank).
w enspacefive 1/9 usage 'typra.exe \u20025'
w nobreakspacefive 3/4 usage 'typra.exe \u00A05'
w quotedenspace 2/2 usage 'typra.exe "\u2002 5"'
w enspacebetween 0/0 slow 'typra.exe 1\u20025'
w quotedblank 2/6 slow 'typra.exe " 2" 5'
w escapedquote 1/1 usage 'typra.exe \"5 1'
w doubledquote 0/3 fast 'typra.exe ""5 1'
w quotedname 3/0 slow '"typra.exe"5 1'

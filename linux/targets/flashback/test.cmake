# GNOME Flashback: gnome-flashback and metacity in an X11 session of the test's own
# (tests/x11's harness), through GNOME's keys.
if(TARGET typra)
	add_test(NAME x11-flashback
		COMMAND bash ${PROJECT_SOURCE_DIR}/tests/x11/storetest.sh ${CMAKE_CURRENT_LIST_DIR}/flashbacktest.sh
			$<TARGET_FILE:typra> "$<$<TARGET_EXISTS:xkbrep>:$<TARGET_FILE:xkbrep>>")
	set_tests_properties(x11-flashback PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()

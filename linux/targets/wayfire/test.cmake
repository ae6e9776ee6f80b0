# wayfire's file, against a compositor that serves the socket under its name.
if(TARGET typra AND TARGET silentsocket)
	add_test(NAME wayland-wayfire
		COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wayfiretest.sh $<TARGET_FILE:typra>
			$<TARGET_FILE:silentsocket>)
	set_tests_properties(wayland-wayfire PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()

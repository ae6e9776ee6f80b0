# sway, headless, as an unprivileged user; read back through repeatinfo.
if(TARGET typra)
	add_test(NAME sway
		COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/swaytest.sh $<TARGET_FILE:typra>
			"$<$<TARGET_EXISTS:repeatinfo>:$<TARGET_FILE:repeatinfo>>"
			$<TARGET_FILE:silentsocket>)
	set_tests_properties(sway PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

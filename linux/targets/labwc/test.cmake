# labwc (Debian 13 on), headless, as an unprivileged user.
find_program(TYPRA_LABWC labwc)
if(TARGET typra AND TYPRA_LABWC)
	add_test(NAME wayland-labwc
		COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/labwctest.sh $<TARGET_FILE:typra>
			"$<$<TARGET_EXISTS:repeatinfo>:$<TARGET_FILE:repeatinfo>>")
	set_tests_properties(wayland-labwc PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
elseif(TARGET typra)
	message(STATUS "Test off: wayland-labwc (no labwc: Debian 13 has it, and CI's Debian 13 root runs it)")
endif()

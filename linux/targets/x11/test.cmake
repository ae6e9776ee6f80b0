# The real typra against Xvfb and against broken servers of its own (fakex).
if(TARGET typra)
	add_test(NAME x11
		COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/x11test.sh $<TARGET_FILE:typra>
			$<TARGET_FILE:fakex> "$<$<TARGET_EXISTS:xkbrep>:$<TARGET_FILE:xkbrep>>")
	set_tests_properties(x11 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

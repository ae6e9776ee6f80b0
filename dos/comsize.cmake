# Reports a .COM's size and fails the build past LIMIT bytes.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
message(STATUS "${name}: ${size} bytes (limit ${LIMIT})")
if(size GREATER LIMIT)
	message(FATAL_ERROR "${name} is over ${LIMIT} bytes")
endif()

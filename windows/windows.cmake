# Windows: the decision logic natively (unit tests and lint), and typra.exe
# cross-built by its own project (windows/CMakeLists.txt) when mingw-w64 is
# installed.
add_library(typra_windows STATIC ${CMAKE_CURRENT_LIST_DIR}/apply.cpp
	${CMAKE_CURRENT_LIST_DIR}/cmdline.cpp ${CMAKE_CURRENT_LIST_DIR}/../text/text.cpp)
target_link_libraries(typra_windows PUBLIC typra_setting)

option(TYPRA_WINDOWS "Cross-build typra.exe when mingw-w64 is installed" ON)
find_program(TYPRA_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT TYPRA_WINDOWS)
	message(STATUS "Windows: skipped (TYPRA_WINDOWS=OFF)")
elseif(TYPRA_MINGW_CXX)
	include(ExternalProject)
	ExternalProject_Add(typra_exe
		SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
		BINARY_DIR ${PROJECT_BINARY_DIR}/windows
		PREFIX ${PROJECT_BINARY_DIR}/windows-prefix
		CMAKE_ARGS
			-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/mingw.cmake
			-DCMAKE_CXX_COMPILER=${TYPRA_MINGW_CXX}
			-DCMAKE_BUILD_TYPE=MinSizeRel
			-DTYPRA_WINDOWS_READER=${TYPRA_TESTS}
		BUILD_ALWAYS ON
		INSTALL_COMMAND ""
		BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/windows/typra.exe)
	install(FILES ${PROJECT_BINARY_DIR}/windows/typra.exe DESTINATION ${CMAKE_INSTALL_DATADIR}/typra)
	message(STATUS "Windows: typra.exe with ${TYPRA_MINGW_CXX}")
else()
	message(STATUS "Windows: skipped (no x86_64-w64-mingw32-g++; install g++-mingw-w64-x86-64)")
endif()

# The Linux typra against musl (Debian musl-tools): a static program that
# starts in a few thousand instructions, where static glibc takes tens of
# thousands. Its C++ needs no C++ library (no exceptions, no RTTI, nothing
# from std), so the compiler's own headers, musl's, and the kernel's are all.
# TYPRA_MUSL: whether typra is the musl one; TYPRA_LIBC: what the build says.
set(TYPRA_LIBC "auto" CACHE STRING "The C library of the Linux typra: auto, musl or glibc")
set_property(CACHE TYPRA_LIBC PROPERTY STRINGS auto musl glibc)
# Debian's musl triplet: x86_64-linux-musl beside glibc's x86_64-linux-gnu.
string(REGEX REPLACE "-gnu.*$" "-musl" triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
set(TYPRA_MUSL_DIR "/usr/lib/${triplet}" CACHE PATH "musl's crt files and libc.a (Debian musl-dev)")
set(TYPRA_MUSL_INCLUDE "/usr/include/${triplet}" CACHE PATH "musl's headers (Debian musl-dev)")

# Why typra can't be the musl one here, or nothing.
function(typra_musl_blocker out)
	set(why "")
	if(NOT TYPRA_STATIC)
		set(why "TYPRA_STATIC is off")
	elseif(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
		set(why "${CMAKE_CXX_COMPILER_ID} is neither g++ nor clang++")
	elseif(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR CMAKE_EXE_LINKER_FLAGS MATCHES "-fsanitize")
		set(why "the sanitizers' runtimes need glibc")
	elseif(CMAKE_CROSSCOMPILING)
		set(why "this is a cross build")
	elseif(NOT EXISTS ${TYPRA_MUSL_DIR}/libc.a OR NOT EXISTS ${TYPRA_MUSL_INCLUDE}/stdio.h)
		set(why "musl is not installed (apt-get install musl-tools)")
	endif()
	set(${out} "${why}" PARENT_SCOPE)
endfunction()

typra_musl_blocker(blocker)
if(TYPRA_LIBC STREQUAL "glibc")
	set(TYPRA_MUSL OFF)
	message(STATUS "typra links against glibc (TYPRA_LIBC=glibc)")
elseif(blocker STREQUAL "")
	set(TYPRA_MUSL ON)
elseif(TYPRA_LIBC STREQUAL "musl")
	message(FATAL_ERROR "TYPRA_LIBC=musl, but ${blocker}")
else()
	set(TYPRA_MUSL OFF)
	message(STATUS "typra links against glibc: ${blocker}")
endif()

if(TYPRA_MUSL)
	# What the compiler brings itself: stddef.h and the like, crtbeginT.o
	# and crtend.o (static start-up's constructors), libgcc.
	if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
		execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
			OUTPUT_VARIABLE resource OUTPUT_STRIP_TRAILING_WHITESPACE)
		set(compiler_include ${resource}/include)
	else()
		execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
			OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
	endif()
	foreach(file crtbeginT.o crtend.o libgcc.a libgcc_eh.a)
		execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
			OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
		string(MAKE_C_IDENTIFIER ${file} name)
		set(musl_${name} ${path})
	endforeach()
	# The kernel's headers (linux/kd.h and the rest) are the same for every
	# C library: a folder of links to them, beside none of glibc's.
	set(kernel ${PROJECT_BINARY_DIR}/musl/include)
	file(MAKE_DIRECTORY ${kernel})
	foreach(dir linux asm-generic ${CMAKE_LIBRARY_ARCHITECTURE}/asm)
		get_filename_component(name ${dir} NAME)
		if(NOT EXISTS ${kernel}/${name})
			file(CREATE_LINK /usr/include/${dir} ${kernel}/${name} SYMBOLIC)
		endif()
	endforeach()
	set(missing "")
	foreach(file ${compiler_include}/stddef.h ${musl_crtbeginT_o} ${musl_crtend_o} ${musl_libgcc_a}
			${kernel}/linux/kd.h ${kernel}/asm/ioctls.h)
		if(NOT EXISTS ${file})
			list(APPEND missing ${file})
		endif()
	endforeach()
	if(missing)
		if(TYPRA_LIBC STREQUAL "musl")
			message(FATAL_ERROR "TYPRA_LIBC=musl, but these are missing: ${missing}")
		endif()
		set(TYPRA_MUSL OFF)
		message(STATUS "typra links against glibc: missing ${missing} "
			"(apt-get install linux-libc-dev)")
	else()
		message(STATUS "typra links against musl (${TYPRA_MUSL_DIR}); "
			"typra-glibc is the same program against glibc")
	endif()
endif()

# Every source of from and of the static libraries it links, with their
# include folders, compiled again into the executable name against musl.
function(typra_musl name from)
	set(sources "")
	set(includes "")
	set(queue ${from})
	set(seen "")
	while(queue)
		list(POP_FRONT queue target)
		if(NOT TARGET ${target} OR target IN_LIST seen)
			continue()
		endif()
		list(APPEND seen ${target})
		get_target_property(dir ${target} SOURCE_DIR)
		get_target_property(list ${target} SOURCES)
		foreach(source ${list})
			get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
			list(APPEND sources ${source})
		endforeach()
		get_target_property(list ${target} INTERFACE_INCLUDE_DIRECTORIES)
		if(list)
			list(APPEND includes ${list})
		endif()
		get_target_property(list ${target} LINK_LIBRARIES)
		if(list)
			list(APPEND queue ${list})
		endif()
	endwhile()
	list(REMOVE_DUPLICATES sources)
	list(REMOVE_DUPLICATES includes)
	add_executable(${name} ${sources})
	target_include_directories(${name} PRIVATE ${includes})
	# SHELL: each -isystem kept, in this order.
	target_compile_options(${name} PRIVATE -nostdinc "SHELL:-isystem ${TYPRA_MUSL_INCLUDE}"
		"SHELL:-isystem ${kernel}" "SHELL:-isystem ${compiler_include}")
	set(lib ${TYPRA_MUSL_DIR})
	# As musl-gcc links a static program: crt1, crti, crtbeginT, the
	# objects, libc and libgcc, crtend, crtn; nothing of glibc's.
	# One read-execute and one read-write segment: fewer mappings at exec
	# (about 5% of `typra 0`). A static musl program makes nothing of RELRO:
	# no loader is there to protect it.
	target_link_options(${name} PRIVATE -static -nostdlib -Wl,-z,noseparate-code -Wl,-z,norelro
		${lib}/crt1.o ${lib}/crti.o ${musl_crtbeginT_o})
	set(gcc ${musl_libgcc_a})
	if(EXISTS ${musl_libgcc_eh_a})
		list(APPEND gcc ${musl_libgcc_eh_a})
	endif()
	target_link_libraries(${name} PRIVATE
		-Wl,--start-group ${lib}/libc.a ${gcc} -Wl,--end-group ${musl_crtend_o} ${lib}/crtn.o)
endfunction()

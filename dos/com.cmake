# add_com(): 16-bit real-mode code for a 386, laid out as a flat .COM image
# by our own linker script.
set(TYPRA_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Sized for one 512-byte sector. -flto inlines across files (most helpers
# have one caller). -malign-data=abi: no padding before the messages.
# -fcall-used-*: nothing keeps EBX, ESI or EDI across a call (the start-up
# keeps nothing in them), so no function saves them. No code hoisting: here
# it only stretches live ranges into spills. No if-conversion: without CMOV
# (a 386) it trades a short branch for longer flag arithmetic.
set(TYPRA_DOS_FLAGS -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti
	-fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector
	-Oz -fomit-frame-pointer -mregparm=3 -mpreferred-stack-boundary=2
	-ffunction-sections -fdata-sections -fno-threadsafe-statics
	-flto -malign-data=abi -fcall-used-ebx -fcall-used-esi -fcall-used-edi
	-fno-code-hoisting -fno-if-conversion)

# add_com(NAME FILE LIMIT sources...): links the sources with our start-up
# into FILE, which may be at most LIMIT bytes. Arguments pass in EAX, EDX,
# ECX (-mregparm=3), in assembly too, and a call may change any register
# but ESP and EBP.
function(add_com name file limit)
	add_library(${name}objs OBJECT ${TYPRA_DOS_DIR}/start.S
		${TYPRA_DOS_DIR}/start.cpp ${TYPRA_DOS_DIR}/tail.cpp ${ARGN})
	target_include_directories(${name}objs PRIVATE ${PROJECT_SOURCE_DIR})
	target_compile_options(${name}objs PRIVATE ${TYPRA_DOS_FLAGS})
	set(script ${TYPRA_DOS_DIR}/com.ld)
	add_custom_command(OUTPUT ${file}
		COMMAND ${CMAKE_CXX_COMPILER} ${TYPRA_DOS_FLAGS} -nostdlib -static
			-Wl,-T,${script} -Wl,--gc-sections -Wl,--build-id=none -o ${file}
			$<TARGET_OBJECTS:${name}objs>
		COMMAND ${CMAKE_COMMAND} -DFILE=${file} -DLIMIT=${limit}
			-P ${TYPRA_DOS_DIR}/comsize.cmake
		DEPENDS ${name}objs $<TARGET_OBJECTS:${name}objs> ${script}
		COMMAND_EXPAND_LISTS VERBATIM)
	add_custom_target(${name} ALL DEPENDS ${file})
endfunction()


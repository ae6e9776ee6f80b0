# Installed documentation, and the Debian package of everything installed:
# cmake --build build --target package makes build/typra_VERSION_ARCH.deb.
set(TYPRA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# Debian ships manual pages and changelogs as gzip -9n: smallest, and with
# no name or time stamp, so the same source gives the same bytes.
find_program(TYPRA_GZIP gzip)
function(typra_gzip source target)
	set(plain ${PROJECT_BINARY_DIR}/doc/${target})
	if(TYPRA_GZIP)
		add_custom_command(OUTPUT ${plain}.gz
			COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
			COMMAND ${TYPRA_GZIP} -9nf ${plain}
			DEPENDS ${source} VERBATIM)
		set(${target}_installed ${plain}.gz PARENT_SCOPE)
	else()
		configure_file(${source} ${plain} COPYONLY)
		set(${target}_installed ${plain} PARENT_SCOPE)
	endif()
endfunction()
typra_gzip(${PROJECT_SOURCE_DIR}/man/typra.1 typra.1)
typra_gzip(${TYPRA_PACKAGING_DIR}/changelog changelog)
add_custom_target(typra_doc ALL DEPENDS ${typra.1_installed} ${changelog_installed})

install(FILES ${typra.1_installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TYPRA_PACKAGING_DIR}/copyright ${changelog_installed}
	DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Static on purpose (linux/CMakeLists.txt): tell lintian so, in the
# package and other installs to /usr, not under /usr/local.
if(TYPRA_STATIC)
	install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
		file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
			TYPE FILE RENAME typra FILES \"${TYPRA_PACKAGING_DIR}/lintian-overrides\")
	endif()")
endif()

# The changelog's first entry names the version being packaged.
file(STRINGS ${TYPRA_PACKAGING_DIR}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^typra \\(${PROJECT_VERSION}\\) ")
	message(WARNING "packaging/changelog starts with \"${top}\": "
		"add an entry for ${PROJECT_VERSION} before packaging")
endif()

find_program(TYPRA_DPKG dpkg)
if(TYPRA_DPKG)
	execute_process(COMMAND ${TYPRA_DPKG} --print-architecture
		OUTPUT_VARIABLE TYPRA_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
	set(TYPRA_DEB_ARCH amd64)
else()
	set(TYPRA_DEB_ARCH ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(TYPRA_DEB ${PROJECT_BINARY_DIR}/typra_${PROJECT_VERSION}_${TYPRA_DEB_ARCH}.deb)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME typra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "typra maintainers <maintainers@users.noreply.c-seed-8b18ea4f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "switch the keyboard's auto-repeat between two presets")
set(CPACK_PACKAGE_DESCRIPTION "\
typra sets how a held key repeats on the PC keyboard: typra 1 chooses
the slow preset (2.0 characters a second), typra 5 the fast one (30.0
a second), both after a 500 ms delay. On Linux it sets the console
keyboards, which needs CAP_SYS_TTY_CONFIG; the package grants no
capability by itself (see typra(1)).")
if(TYPRA_DOS)
	string(APPEND CPACK_PACKAGE_DESCRIPTION "\n\n"
		"The package also holds the DOS build, /usr/share/typra/TYPRA.COM.")
endif()
# Everything installed goes in (one package, every component), stripped.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
# llvm-strip 14 fails on a static glibc executable (it rejects its
# .rela.plt) and the install goes on with the file unstripped.
if(CMAKE_STRIP MATCHES "llvm-strip[^/]*$" AND TYPRA_STATIC)
	find_program(TYPRA_GNU_STRIP strip)
	if(TYPRA_GNU_STRIP)
		set(CMAKE_STRIP ${TYPRA_GNU_STRIP} CACHE FILEPATH "Strip for installed files" FORCE)
	endif()
endif()
set(CPACK_DEBIAN_FILE_NAME typra_${PROJECT_VERSION}_${TYPRA_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TYPRA_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(TYPRA_SHLIBDEPS dpkg-shlibdeps)
if(TYPRA_SHLIBDEPS)
	set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT TYPRA_STATIC)
	message(WARNING "dpkg-shlibdeps not found (apt-get install dpkg-dev): "
		"the package will name no shared libraries it needs")
endif()
include(CPack)

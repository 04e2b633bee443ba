# The Debian package: `cmake --build build --target package` leaves korvo_<version>_<arch>.deb
# in the build folder, holding korvo, korvo-cli, the desktop entry, the icons, the manual
# pages and the sample file.
include(GNUInstallDirs)

# Manual pages go in compressed, as Debian keeps them.
find_program(KORVO_GZIP gzip REQUIRED)
set(korvo_man_pages korvo-cli.1)
if(KORVO_BUILD_GUI)
  list(APPEND korvo_man_pages korvo.1)
endif()
set(korvo_man_gz)
foreach(page IN LISTS korvo_man_pages)
  set(out ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/man/${page} ${out}
    COMMAND ${KORVO_GZIP} -9nf ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/man/${page}
    VERBATIM)
  list(APPEND korvo_man_gz ${out}.gz)
endforeach()
add_custom_target(korvo_man_pages ALL DEPENDS ${korvo_man_gz})
install(FILES ${korvo_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/korvo/examples)

# The licence statement and the changelog (compressed, as Debian keeps it), in the
# package's documentation folder.
set(korvo_changelog_gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${korvo_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/changelog ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND ${KORVO_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/changelog
  VERBATIM)
add_custom_target(korvo_changelog ALL DEPENDS ${korvo_changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright ${korvo_changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvo)
set(CPACK_PACKAGE_VENDOR "Korvo Programmer")
set(CPACK_PACKAGE_CONTACT "Korvo Programmer <korvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer for the Quell repeater controller")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Holds the whole configuration of one Quell repeater controller, checks every
value it reads, stores it as a DAT file, and moves it to and from the controller
over a serial cable or by radio as DTMF tones. Contains the desktop program korvo
and the command-line tool korvo-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps; Qt's window-system plugins
# are only a recommendation of its GUI library, but the desktop program cannot start without.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KORVO_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# The network serial ports' libraries (gensio, OpenSSL) come in through dpkg-shlibdeps as
# well; ser2net is what runs beside a controller at a remote site.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "multimon-ng, ser2net")
include(CPack)

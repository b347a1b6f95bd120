# What `cmake --install` puts where, and the Debian package that `cpack -G DEB` makes of it.
include(GNUInstallDirs)

install(TARGETS voxprep voxpick voxshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/doc/voxprep.1
  ${PROJECT_SOURCE_DIR}/doc/voxshot.1
  ${PROJECT_SOURCE_DIR}/doc/voxpick.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME voxprep)
set(CPACK_PACKAGE_VENDOR "VOXPREP")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "full-screen set-up wizard of the Vox-Run modem dialer for modern terminals")
set(CPACK_PACKAGE_DESCRIPTION
  "VOXPREP leads the user through the set-up of the Vox-Run modem dialer on an 80x25\n\
code-page-437 colour screen drawn in the terminal: modem settings, the colours of the\n\
dialer's screens, and the installation of its files into a folder seen as a DOS drive.\n\
VOXSHOT runs the wizard from a key script and saves its screens as pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VOXPREP maintainers <maintainers@voxprep.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies (libc, libstdc++) are read from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

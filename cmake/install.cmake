# What `cmake --install` puts where, and the Debian package that `cpack -G DEB` makes of it.
include(GNUInstallDirs)

install(TARGETS voxprep voxpick voxshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog go out compressed, as man and the distributions expect; -n
# leaves the name and time out, so that the same source gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed_docs "")
foreach(source doc/voxprep.1 doc/voxshot.1 doc/voxpick.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/compressed
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${output}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressed_docs ${output})
endforeach()
add_custom_target(voxprep_compressed_docs ALL DEPENDS ${compressed_docs})
list(FILTER compressed_docs EXCLUDE REGEX "changelog")
install(FILES ${compressed_docs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME voxprep)
set(CPACK_PACKAGE_VENDOR "VOXPREP")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "full-screen set-up wizard of the Vox-Run modem dialer")
set(CPACK_PACKAGE_DESCRIPTION
  "VOXPREP leads the user through the set-up of the Vox-Run modem dialer on an\n\
80x25 code-page-437 colour screen drawn in the terminal: modem settings, the\n\
colours of the dialer's screens, and the installation of its files into a\n\
folder seen as a DOS drive. VOXSHOT runs the wizard from a key script and\n\
saves its screens as pictures; VOXPICK shows its file picker on its own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VOXPREP maintainers <maintainers@voxprep.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies (libc, libstdc++) are read from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The Debian package, made by `cpack -G DEB` in a build configured with the install prefix /usr
# (scripts/package does that): the three programs, the desktop entry, the AppStream description,
# the icons and the manual pages. dpkg-shlibdeps computes what it depends on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "program 8051-family microcontrollers through their serial boot loader")
set(CPACK_PACKAGE_DESCRIPTION "Velmora writes a firmware image (Intel HEX or raw binary) into the \
flash of an 8051-family microcontroller through a serial port, by talking to the boot loader on \
the chip. It comes as a window (velmora), a command-line tool (velmora-cli) and a boot-loader \
simulator (velmora-sim) for trying a whole run without a chip.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fonts: Liberation Sans has the metrics its layout is drawn for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_STRIP_FILES ON)
include(CPack)

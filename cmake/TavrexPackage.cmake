# The Debian package: `scripts/package`, or in a built tree
#   cmake --build build --target package_deb
# (both run `cpack -G DEB`) give build/packages/tavrex_<version>_<arch>.deb.
#
# It installs the program folder as /opt/tavrex and the launcher, icon and
# metainfo under /usr/share (cmake/TavrexInstall.cmake). The package's
# dependencies are computed by dpkg-shlibdeps from the libraries the
# binaries link; listed by hand are only the Qt plugins the program loads
# at run time, which no binary links.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavrex")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tavrex maintainers")
set(CPACK_PACKAGE_CONTACT "Tavrex maintainers <maintainers@tavrex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Drug information for physicians in Hungary")
set(CPACK_PACKAGE_DESCRIPTION
    "Finds every pack of a medicine by name, active ingredient, ATC or TTT code, shows\n\
its prescription, subsidy, interaction and safety flags, and checks lists of\n\
medicines for interactions. Ships a sample reference database (not for clinical\n\
use), the command-line tool tavrex-cli and the SQLite extension tavrexjet.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/opt")
set(CPACK_INSTALL_PREFIX "/opt")
# The install runs with the real prefix (/opt) under a staging DESTDIR, so that
# the launcher names /opt/tavrex and the menu files land in /usr/share.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/packages")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins: the SQLite driver of Qt Sql and the X11/Wayland platform plugins;
# read at start: Qt's Hungarian texts (dialogs, message boxes); and Qt HTTP Server, which
# tavrex-cli serve-cds runs on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n, libqt6httpserver6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_custom_target(package_deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making the Debian package in ${CMAKE_BINARY_DIR}/packages"
  USES_TERMINAL)
add_dependencies(package_deb tavrex tavrex-cli tavrex-jetreader tavrexjet tavrex_resources tavrex_docs)

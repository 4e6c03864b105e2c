# What `cmake --install` (and the packages) put where.
#
#   <prefix>/tavrex/                     the program folder: tavrex, tavrex-cli, tavrex-jetreader
#                                        (the Jet reader the import runs), tavrexjet
#                                        (the SQLite extension), res/, html/, reports/, data/,
#                                        pdf/ and msd/ (the knowledge documents)
#   <share>/applications/tavrex.desktop  the menu launcher
#   <share>/icons/hicolor/128x128/apps/tavrex.png
#   <share>/metainfo/hu.tavrex.tavrex.metainfo.xml
#   <lib>/systemd/user/tavrex-cds.service  the decision-support service (tavrex-cli serve-cds), not enabled
#
# <share> is <prefix>/share, except for the prefix /opt (the package's): an
# add-on folder under /opt puts its menu files where the desktops look for
# them, /usr/share.
set(TAVREX_INSTALL_DIR "tavrex" CACHE STRING "Folder under the install prefix")
set(TAVREX_APPSTREAM_ID "hu.tavrex.tavrex")

install(TARGETS tavrex tavrex-cli tavrex-jetreader RUNTIME DESTINATION ${TAVREX_INSTALL_DIR})
install(TARGETS tavrexjet LIBRARY DESTINATION ${TAVREX_INSTALL_DIR})
install(DIRECTORY ${TAVREX_BIN_DIR}/res ${TAVREX_BIN_DIR}/html ${TAVREX_BIN_DIR}/reports ${TAVREX_BIN_DIR}/data
                  ${TAVREX_BIN_DIR}/pdf ${TAVREX_BIN_DIR}/msd
        DESTINATION ${TAVREX_INSTALL_DIR} OPTIONAL)

# The launcher names the program folder of the prefix given at install time
# (cmake --install --prefix, or the package's).
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/opt\")
    set(tavrex_share \"/usr/share\")
  else()
    set(tavrex_share \"\${CMAKE_INSTALL_PREFIX}/share\")
  endif()
  set(TAVREX_PROGRAM_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${TAVREX_INSTALL_DIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/tavrex.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/install-launcher/tavrex.desktop\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install-launcher/tavrex.desktop\"
       DESTINATION \"\${tavrex_share}/applications\")
  file(INSTALL \"${PROJECT_SOURCE_DIR}/resources/res/tavrex.png\"
       DESTINATION \"\${tavrex_share}/icons/hicolor/128x128/apps\")
  file(INSTALL \"${PROJECT_SOURCE_DIR}/resources/${TAVREX_APPSTREAM_ID}.metainfo.xml\"
       DESTINATION \"\${tavrex_share}/metainfo\")
  # The decision-support service as a systemd user unit (installed, not enabled).
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/opt\")
    set(tavrex_user_units \"/usr/lib/systemd/user\")
  else()
    set(tavrex_user_units \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\")
  endif()
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/tavrex-cds.service.in\"
                 \"${CMAKE_BINARY_DIR}/install-launcher/tavrex-cds.service\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install-launcher/tavrex-cds.service\"
       DESTINATION \"\${tavrex_user_units}\")
")

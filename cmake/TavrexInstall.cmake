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
#   <share>/man/man1/tavrex.1.gz, tavrex-cli.1.gz   the manual pages
#   <share>/bash-completion/completions/tavrex-cli  completion of the commands and options
#   <bin>/tavrex, <bin>/tavrex-cli       links to the programs in the program folder
#
# <share> is <prefix>/share and <bin> <prefix>/bin, except for the prefix /opt
# (the package's): an add-on folder under /opt puts its menu files, manual
# pages and links where the desktops and the shell look for them, /usr/share
# and /usr/bin.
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
    set(tavrex_bin \"/usr/bin\")
  else()
    set(tavrex_share \"\${CMAKE_INSTALL_PREFIX}/share\")
    set(tavrex_bin \"\${CMAKE_INSTALL_PREFIX}/bin\")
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
  file(INSTALL \"${TAVREX_DOC_DIR}/tavrex.1.gz\" \"${TAVREX_DOC_DIR}/tavrex-cli.1.gz\"
       DESTINATION \"\${tavrex_share}/man/man1\")
  file(INSTALL \"${TAVREX_DOC_DIR}/tavrex-cli.bash\"
       DESTINATION \"\${tavrex_share}/bash-completion/completions\" RENAME tavrex-cli)
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${tavrex_bin}\")
  foreach(tavrex_program tavrex tavrex-cli)
    file(CREATE_LINK \"\${TAVREX_PROGRAM_FOLDER}/\${tavrex_program}\"
         \"\$ENV{DESTDIR}\${tavrex_bin}/\${tavrex_program}\" SYMBOLIC)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${tavrex_bin}/\${tavrex_program}\")
  endforeach()
")

# Installation layout and the Debian package (cpack -G DEB, see scripts/package).
#
# The programs find each other, prepare-server.sh and the help documents in their own folder, so
# they are installed together into /usr/lib/cropdesk and reached through links in /usr/bin. That
# folder is not writable for users: hjpz.ini then lives in ~/.config/cropdesk or /etc/cropdesk
# and the embedded account sets in ~/.local/share/cropdesk (core/hjpzconfig.h).

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(CROPDESK_PROGRAM_DIR lib/cropdesk)
set(cropdesk_packaging ${PROJECT_SOURCE_DIR}/packaging)

# `install` and cpack need only the programs, not every test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS cropdesk envsetup phone chatserver RUNTIME DESTINATION ${CROPDESK_PROGRAM_DIR})
install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/prepare-server.sh DESTINATION ${CROPDESK_PROGRAM_DIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/设置固定IP地址.html DESTINATION ${CROPDESK_PROGRAM_DIR})
# The user manual, opened by 系统|软件说明书 and by F1 from manual/index.html beside the programs.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual DESTINATION ${CROPDESK_PROGRAM_DIR})

# Debian allows only ASCII names in PATH: each program is linked there under a command name.
set(cropdesk_programs cropdesk envsetup 电话 聊天服务器)
set(cropdesk_commands cropdesk cropdesk-envsetup cropdesk-phone cropdesk-chatserver)
foreach(program command IN ZIP_LISTS cropdesk_programs cropdesk_commands)
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(CREATE_LINK \"../${CROPDESK_PROGRAM_DIR}/${program}\"
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${command}\" SYMBOLIC)")
endforeach()

# One menu entry and icon per program, named after its command.
foreach(entry IN LISTS cropdesk_commands)
    install(FILES ${cropdesk_packaging}/${entry}.desktop DESTINATION share/applications)
    install(FILES ${cropdesk_packaging}/icons/${entry}.svg DESTINATION share/icons/hicolor/scalable/apps)
endforeach()

# Debian wants manual pages and the changelog compressed with gzip -9n (no name, no time stamp).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(page IN LISTS cropdesk_commands)
    set(out ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${GZIP_PROGRAM} -9n -c ${cropdesk_packaging}/man/${page}.1 > ${out}
        DEPENDS ${cropdesk_packaging}/man/${page}.1 VERBATIM)
    list(APPEND compressed ${out})
    install(FILES ${out} DESTINATION share/man/man1)
endforeach()
set(out ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${out}
    COMMAND ${GZIP_PROGRAM} -9n -c ${cropdesk_packaging}/changelog > ${out}
    DEPENDS ${cropdesk_packaging}/changelog VERBATIM)
list(APPEND compressed ${out})
add_custom_target(packaging_docs ALL DEPENDS ${compressed})
install(FILES ${out} ${cropdesk_packaging}/copyright ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/cropdesk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cropdesk)
set(CPACK_PACKAGE_VENDOR Tillora)
set(CPACK_PACKAGE_CONTACT "cropdesk developers <cropdesk@tillora.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Chinese-language management system for planting enterprises
Tillora种植业管理系统 keeps land plots and single plants, plantings and surveys,
daily field work, the stock of production materials and harvested products,
sales, staff and wages, a funds ledger, planting cost, fixed assets, reminders,
notices and memos, in account sets on SQLite or a PostgreSQL server. The
package holds the main program cropdesk, the setup tool envsetup, the LAN
voice phone 电话 and the chat-room server 聊天服务器.")
# The libraries the programs link come from dpkg-shlibdeps (cmake/CropdeskDebDepends.cmake); Qt's
# plug-ins, the translations of its dialogs and the CJK font of the screens and reports are loaded
# at run time.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CropdeskDebDepends.cmake)
set(CPACK_CROPDESK_SHLIBDEPS_DIR ${CMAKE_BINARY_DIR}/packaging/shlibdeps)
set(CPACK_CROPDESK_BINARIES)
foreach(program IN LISTS cropdesk_programs)
    list(APPEND CPACK_CROPDESK_BINARIES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program})
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-wqy-microhei")
# The setup window's first step installs a PostgreSQL server through prepare-server.sh.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql, sudo | pkexec")
include(CPack)

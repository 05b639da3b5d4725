# Two ways to install. `cmake --install <build> --prefix /usr` lays out a system install
# (bin/kavrintxt, share/kavrintxt, the desktop entry, icons, metainfo and manual page), which
# keeps the user's state in their own folders and is what `cpack -G DEB` packages.
# `cmake --install <build> --component portable --prefix <folder>` gives a portable folder that
# runs wherever it is put, with Config.ini, About.txt and BGImage beside the executable; its
# desktop entry is written by the folder's own script, so it can follow the folder.
include(GNUInstallDirs)
# The program tells an install from its prefix: bin beside share/kavrintxt.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(FATAL_ERROR "The reader finds its data as ../share/kavrintxt from bin; "
                        "CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_DATADIR cannot change")
endif()

# The icon's PNG files are drawn by our own code at build time; no picture is committed.
set(KAVRIN_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${KAVRIN_ICON_DIR}/kavrintxt.png
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:kavrin_iconwriter> ${KAVRIN_ICON_DIR}
    DEPENDS kavrin_iconwriter
    COMMENT "Drawing the application icon"
    VERBATIM)
add_custom_target(kavrin_icons ALL DEPENDS ${KAVRIN_ICON_DIR}/kavrintxt.png)
# Building the reader alone draws it too, so that an install follows any build of it.
add_dependencies(kavrintxt kavrin_icons)

# The system entry names the program and its icon by name, as the desktop finds them on the
# system's paths; the template's folder lines are the portable entry's.
set(KAVRIN_ENTRY_TEMPLATE ${PROJECT_SOURCE_DIR}/resources/kavrintxt.desktop.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KAVRIN_ENTRY_TEMPLATE})
file(READ ${KAVRIN_ENTRY_TEMPLATE} entry)
string(REGEX REPLACE "\nPath=@KAVRIN_FOLDER@" "" entry "${entry}")
string(REPLACE "Icon=@KAVRIN_FOLDER@/kavrintxt.png" "Icon=kavrintxt" entry "${entry}")
string(REPLACE "@KAVRIN_EXEC@" "kavrintxt" entry "${entry}")
set(KAVRIN_SYSTEM_FILES ${CMAKE_BINARY_DIR}/system)
file(GENERATE OUTPUT ${KAVRIN_SYSTEM_FILES}/kavrintxt.desktop CONTENT "${entry}")
configure_file(${PROJECT_SOURCE_DIR}/resources/kavrintxt.metainfo.xml
    ${KAVRIN_SYSTEM_FILES}/kavrintxt.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/kavrintxt.1.in ${KAVRIN_SYSTEM_FILES}/kavrintxt.1
    @ONLY)

set(KAVRIN_DATA ${CMAKE_INSTALL_DATADIR}/kavrintxt)
install(TARGETS kavrintxt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/About.txt DESTINATION ${KAVRIN_DATA})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/BGImage DESTINATION ${KAVRIN_DATA}
    FILES_MATCHING PATTERN "*.jpg")
install(DIRECTORY ${KAVRIN_ICON_DIR}/share/icons DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES ${KAVRIN_SYSTEM_FILES}/kavrintxt.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KAVRIN_SYSTEM_FILES}/kavrintxt.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KAVRIN_SYSTEM_FILES}/kavrintxt.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(TARGETS kavrintxt RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/resources/About.txt ${KAVRIN_ICON_DIR}/kavrintxt.png
    DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/BGImage DESTINATION .
    COMPONENT portable EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.jpg")
install(DIRECTORY ${KAVRIN_ICON_DIR}/share DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/install-desktop-entry DESTINATION .
    COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${KAVRIN_ENTRY_TEMPLATE} DESTINATION share/kavrintxt
    COMPONENT portable EXCLUDE_FROM_ALL)

# The folder's own entry, for desktops that are given its share folder; the script is the one
# place that knows how to write it.
install(CODE [[
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    execute_process(
        COMMAND "${folder}/install-desktop-entry" "${folder}/share/applications"
        OUTPUT_VARIABLE entry
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "Writing the desktop entry failed")
    endif()
    string(STRIP "${entry}" entry)
    message(STATUS "Installing: ${entry}")
]] COMPONENT portable EXCLUDE_FROM_ALL)

# `cpack -G DEB` in the build folder: the package of the system install, its dependencies read
# from the libraries the program links, plus what it loads at run time.
set(CPACK_PACKAGE_NAME kavrintxt)
set(CPACK_PACKAGE_VENDOR Kavrin)
set(CPACK_PACKAGE_CONTACT "Kavrin <kavrintxt@kavrin.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for plain-text Chinese novels")
set(CPACK_PACKAGE_DESCRIPTION
    "KavrinTXT小说阅读器 pages a plain-text novel into fixed-size pages, keeps the line each
book was left at, tells UTF-8, GBK, Big5 and UTF-16 apart, and offers chapters, search,
simplified and traditional conversion, night reading and reading aloud.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${KAVRIN_VENDOR_URL})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugin and the Chinese faces are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, qt6-speech-speechd-plugin, speech-dispatcher-espeak-ng")
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)

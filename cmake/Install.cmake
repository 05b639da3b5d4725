# The portable install: `cmake --install <build> --prefix <folder>` gives a reader folder that
# runs wherever it is put. The executable finds Config.ini, About.txt and BGImage beside itself;
# the desktop entry is written by the folder's own script, so it can follow the folder.

# The icon's PNG files are drawn by our own code at build time; no picture is committed.
set(KAVRIN_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${KAVRIN_ICON_DIR}/kavrintxt.png
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:kavrin_iconwriter> ${KAVRIN_ICON_DIR}
    DEPENDS kavrin_iconwriter
    COMMENT "Drawing the application icon"
    VERBATIM)
add_custom_target(kavrin_icons ALL DEPENDS ${KAVRIN_ICON_DIR}/kavrintxt.png)

install(TARGETS kavrintxt RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/About.txt ${KAVRIN_ICON_DIR}/kavrintxt.png
    DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/BGImage DESTINATION .
    FILES_MATCHING PATTERN "*.jpg")
install(DIRECTORY ${KAVRIN_ICON_DIR}/share DESTINATION .)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/install-desktop-entry DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/kavrintxt.desktop.in DESTINATION share/kavrintxt)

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
]])

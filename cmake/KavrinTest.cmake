# kavrin_add_test(<name> FOLDER <label> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per unit, run headless: offscreen platform on a desktop-sized screen
# (its own is smaller than the reader window), and the WebEngine sandbox off because tests and
# CI run as root.
function(kavrin_add_test name)
    cmake_parse_arguments(ARG "" "FOLDER;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_FOLDER}
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen.json;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-background-networking --disable-component-update;LC_ALL=C.UTF-8")
endfunction()

# kavrin_add_locale_run(<test> <locale>): runs an added test a second time, named
# <test>_<locale without its codeset>, under another locale for what the screen shows.
function(kavrin_add_locale_run name locale)
    string(REGEX REPLACE "\\..*" "" suffix ${locale})
    get_test_property(${name} ENVIRONMENT environment)
    get_test_property(${name} LABELS labels)
    get_test_property(${name} TIMEOUT timeout)
    string(REPLACE "LC_ALL=C.UTF-8" "LC_ALL=${locale};LANG=${locale}" environment "${environment}")
    add_test(NAME ${name}_${suffix} COMMAND ${name})
    set_tests_properties(${name}_${suffix} PROPERTIES
        LABELS "${labels}" TIMEOUT ${timeout} ENVIRONMENT "${environment}")
endfunction()

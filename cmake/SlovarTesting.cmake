# Without a display where Qt has its offscreen platform; Qt for Windows lacks it, and the tests
# run there under wine on a virtual display (scripts/test-windows.sh).
if(WIN32)
    set(SLOVAR_TEST_PLATFORM windows)
else()
    set(SLOVAR_TEST_PLATFORM offscreen)
endif()

# Seconds a test program may run; more for slower builds (the sanitizers').
set(SLOVAR_TEST_TIMEOUT 600 CACHE STRING "Seconds a test program may run")

# slovar_add_test(NAME SOURCES ... LIBRARIES ... [ENVIRONMENT VAR=value ...])
# One QtTest executable, registered with CTest and run without a display.
function(slovar_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=${SLOVAR_TEST_PLATFORM};LC_ALL=C.UTF-8;${ARG_ENVIRONMENT}"
        TIMEOUT ${SLOVAR_TEST_TIMEOUT})
    # Under wine the window tests share one display and wait for their windows to become active:
    # one at a time, while the tests without a window run beside them.
    if(WIN32 AND slovar_ui IN_LIST ARG_LIBRARIES)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
    endif()
endfunction()

# slovar_add_x11_run(TARGET)
# Runs a test executable once more on X11 in a virtual display, for what the offscreen platform
# lacks (the selection that the middle button pastes). Left out where xvfb-run is missing.
function(slovar_add_x11_run target)
    if(WIN32)
        return()
    endif()
    find_program(SLOVAR_XVFB_RUN xvfb-run)
    if(NOT SLOVAR_XVFB_RUN)
        message(STATUS "xvfb-run not found: ${target} runs on the offscreen platform only")
        return()
    endif()
    add_test(NAME ${target}_x11
        COMMAND ${SLOVAR_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:${target}>)
    # No session bus: Qt's attempt to reach one leaves libdbus memory that LeakSanitizer reports.
    set_tests_properties(${target}_x11 PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8;DBUS_SESSION_BUS_ADDRESS=disabled:"
        TIMEOUT ${SLOVAR_TEST_TIMEOUT})
endfunction()

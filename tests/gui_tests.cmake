# GUI tests: one GoogleTest executable per area, with a main that creates the QApplication,
# each run on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)

# SLOW_SUITES names the suites that run whole programs; they become the slow test <area>_whole_process.
function(tarnwick_gui_test name area library)
    cmake_parse_arguments(PARSE_ARGV 3 _arg "" "" SLOW_SUITES)
    tarnwick_test(${name} ${_arg_UNPARSED_ARGUMENTS} support/GuiTestMain.cpp support/GuiTestSupport.h)
    target_link_libraries(${name} PRIVATE ${library} Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    if(_arg_SLOW_SUITES)
        tarnwick_add_split_test(${area} ${name} "${_arg_SLOW_SUITES}")
        set_tests_properties(${area} ${area}_whole_process PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    else()
        add_test(NAME ${area} COMMAND ${name})
        set_tests_properties(${area} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

# The dialog framework is tested on its own, without the program's resources.
tarnwick_gui_test(test_ui ui tarnwick_ui
    ui/DialogControlsTest.cpp
    ui/MessageBoxTest.cpp
    ui/PageWheelFilterTest.cpp
    ui/PropertySheetTest.cpp
    ui/TextControlsTest.cpp)
tarnwick_gui_test(test_pages pages tarnwick_pages
    pages/HelpPageTest.cpp
    pages/SessionPageInitTest.cpp
    pages/SessionPageLayoutTest.cpp
    pages/SessionPageMapsTest.cpp
    pages/SessionPageOptionsTest.cpp
    pages/SessionPageStartStopTest.cpp
    support/ServerFixture.h
    support/SessionPageFixture.h)
tarnwick_gui_test(test_app app tarnwick_gui
    app/ArtworkTest.cpp
    app/HardeningProcessTest.cpp
    app/HostileFilesTest.cpp
    app/MainSheetTest.cpp
    app/RestartFaultTest.cpp
    app/ServerStatusViewTest.cpp
    app/StartUpTest.cpp
    app/SupervisionTimerTest.cpp
    app/TarnwickAppTest.cpp
    app/WholeProcessTest.cpp
    app/WindowControlTest.cpp
    app/XcbCaptionTest.cpp
    support/ServerFixture.h
    SLOW_SUITES Hardening RestartFault WholeProcess)

# The whole program, for tests that run it as a separate process.
target_compile_definitions(test_app PRIVATE TARNWICK_BINARY="$<TARGET_FILE:tarnwick>"
    TARNWICKD_BINARY="$<TARGET_FILE:tarnwickd>")
add_dependencies(test_app tarnwick tarnwickd)

# The main window on screens of other sizes: a laptop's, the same at twice the scale, and a large one.
set(_screens ${CMAKE_CURRENT_SOURCE_DIR}/support/screens)
add_test(NAME app_laptop_screen COMMAND test_app --gtest_filter=MainSheet.FitsTheScreen:MainSheet.MaximisedSheetGivesThePageTheRoom)
set_tests_properties(app_laptop_screen PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${_screens}/laptop.json")
add_test(NAME app_laptop_screen_scaled COMMAND test_app --gtest_filter=MainSheet.FitsTheScreen:MainSheet.MaximisedSheetGivesThePageTheRoom)
set_tests_properties(app_laptop_screen_scaled PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${_screens}/laptop.json;QT_SCALE_FACTOR=2")
add_test(NAME app_large_screen COMMAND test_app --gtest_filter=MainSheet.FitsTheScreen:MainSheet.MaximisedSheetGivesThePageTheRoom)
set_tests_properties(app_large_screen PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${_screens}/large.json;TARNWICK_TEST_LARGE_SCREEN=1")

# The X11 platform under Xvfb, as a desktop's window manager sees the windows (skipped without Xvfb).
add_test(NAME app_xcb COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/on-xvfb.sh 1366x768
    $<TARGET_FILE:test_app> --gtest_filter=XcbCaptions.*:MainSheet.FitsTheScreen)
set_tests_properties(app_xcb PROPERTIES SKIP_RETURN_CODE 77)

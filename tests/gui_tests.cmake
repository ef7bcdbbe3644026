# GUI tests: one GoogleTest executable per area, with a main that creates the QApplication,
# each run on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)

function(tarnwick_gui_test name dir)
    tarnwick_test(${name} ${dir} tarnwick_gui Qt6::Test)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/GuiTestMain.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    add_test(NAME ${dir} COMMAND ${name})
    set_tests_properties(${dir} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

tarnwick_gui_test(test_ui ui)
tarnwick_gui_test(test_pages pages)
tarnwick_gui_test(test_app app)

# The whole program, for tests that run it as a separate process.
target_compile_definitions(test_app PRIVATE TARNWICK_BINARY="$<TARGET_FILE:tarnwick>")
add_dependencies(test_app tarnwick)

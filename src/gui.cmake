# The window layer, pages, application and resources on Qt 6 Widgets, and the tarnwick executable.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

file(GLOB _gui_src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/res/*.cpp)
# The globals are the program's wiring: they belong to the executable, so that nothing in the library
# reaches for them and no test process constructs them.
list(FILTER _gui_src EXCLUDE REGEX "/app/(main|Globals)\\.cpp$")
file(GLOB _gui_headers CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/app/*.h)

add_library(tarnwick_gui STATIC ${_gui_src} ${_gui_headers})
set_target_properties(tarnwick_gui PROPERTIES AUTOMOC ON)
target_include_directories(tarnwick_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnwick_gui PUBLIC tarnwick_core tarnwick_rtf_lib Qt6::Widgets)

# The target form links the resources' initialiser into everything that links tarnwick_gui,
# so they are present although the library is static.
qt_add_resources(tarnwick_gui tarnwick_images
    PREFIX /res
    BASE res
    FILES res/tarnwick-16.png res/tarnwick-32.png res/tarnwick-48.png res/banner.png)

add_executable(tarnwick ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/Globals.cpp)
target_link_libraries(tarnwick PRIVATE tarnwick_gui)

include(GNUInstallDirs)
install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/tarnwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(_size 16 32 48)
    install(FILES res/tarnwick-${_size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
        RENAME tarnwick.png)
endforeach()

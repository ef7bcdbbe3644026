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

# The artwork is decoded at build time into arrays of pixels: showing it then needs no decoder and no
# image-format plugin, which would otherwise be looked for and loaded at every start.
add_executable(tarnwick_embed_images ${CMAKE_CURRENT_SOURCE_DIR}/res/embed/EmbedImages.cpp)
target_link_libraries(tarnwick_embed_images PRIVATE Qt6::Gui)
set(_images banner tarnwick-16 tarnwick-32 tarnwick-48)
set(_image_names kBannerImage kIcon16Image kIcon32Image kIcon48Image)
set(_image_args)
set(_image_files)
foreach(_image _name IN ZIP_LISTS _images _image_names)
    list(APPEND _image_args ${_name}=${CMAKE_CURRENT_SOURCE_DIR}/res/${_image}.png)
    list(APPEND _image_files ${CMAKE_CURRENT_SOURCE_DIR}/res/${_image}.png)
endforeach()
set(_embedded ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedImages.cpp)
add_custom_command(OUTPUT ${_embedded}
    COMMAND tarnwick_embed_images ${_embedded} ${_image_args}
    DEPENDS tarnwick_embed_images ${_image_files}
    COMMENT "Embedding the artwork"
    VERBATIM)
target_sources(tarnwick_gui PRIVATE ${_embedded})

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

# The window layer, pages, application and resources on Qt 6 Widgets, and the tarnwick executable.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# The dialog framework: templates, controls, pages, sheets and message boxes. It knows nothing of the
# program: captions and texts are passed in.
add_library(tarnwick_ui STATIC
    ui/Dialog.cpp ui/Dialog.h
    ui/DialogControls.cpp ui/DialogControls.h
    ui/DialogTemplate.h
    ui/ElidedLabel.cpp ui/ElidedLabel.h
    ui/GroupBox.cpp ui/GroupBox.h
    ui/MessageBox.cpp ui/MessageBox.h
    ui/PageScrollArea.cpp ui/PageScrollArea.h
    ui/PageWheelFilter.cpp ui/PageWheelFilter.h
    ui/PropertyPage.cpp ui/PropertyPage.h
    ui/PropertySheet.cpp ui/PropertySheet.h
    ui/TextView.cpp ui/TextView.h)
set_target_properties(tarnwick_ui PROPERTIES AUTOMOC ON)
target_include_directories(tarnwick_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnwick_ui PUBLIC Qt6::Widgets)

# The program's resources: control ids, dialog templates, the string table and the artwork.
add_library(tarnwick_res STATIC
    res/DialogTemplates.cpp res/DialogTemplates.h
    res/EmbeddedImage.h
    res/Images.cpp res/Images.h
    res/Resource.h
    res/StringTable.cpp res/StringTable.h)
target_link_libraries(tarnwick_res PUBLIC tarnwick_ui)

# The tabs, bound to the session core and the RTF reader.
add_library(tarnwick_pages STATIC
    pages/HelpPage.cpp pages/HelpPage.h
    pages/RtfDocumentBuilder.cpp pages/RtfDocumentBuilder.h
    pages/SessionPage.cpp pages/SessionPage.h
    pages/SessionPageMaps.cpp
    pages/SessionPageOptions.cpp
    pages/SessionPageStartStop.cpp
    pages/SessionPageStatus.cpp
    pages/StatusIcons.cpp pages/StatusIcons.h)
set_target_properties(tarnwick_pages PROPERTIES AUTOMOC ON)
target_link_libraries(tarnwick_pages PUBLIC tarnwick_res tarnwick_core tarnwick_rtf_lib)

# The application: the main sheet and what runs it. The globals are the program's wiring: they belong to the
# executable, so that nothing in the library reaches for them and no test process constructs them.
add_library(tarnwick_gui STATIC
    app/AboutDlg.cpp app/AboutDlg.h
    app/DisplayCheck.cpp app/DisplayCheck.h
    app/FirstPaintWatcher.cpp app/FirstPaintWatcher.h
    app/TarnwickApp.cpp app/TarnwickApp.h
    app/TarnwickDlg.cpp app/TarnwickDlg.h
    app/TerminationWatcher.cpp app/TerminationWatcher.h
    app/UserDirectory.cpp app/UserDirectory.h)
set_target_properties(tarnwick_gui PROPERTIES AUTOMOC ON)
target_link_libraries(tarnwick_gui PUBLIC tarnwick_pages)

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
target_sources(tarnwick_res PRIVATE ${_embedded})

add_executable(tarnwick app/main.cpp app/Globals.cpp app/Globals.h)
target_link_libraries(tarnwick PRIVATE tarnwick_gui tarnwick_cli)
target_compile_definitions(tarnwick PRIVATE TARNWICK_VERSION="${PROJECT_VERSION}")
# What installs is in packaging/.

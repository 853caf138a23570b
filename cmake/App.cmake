# App: the shared library holding every module and the compiled QML module, built with hidden
# symbols; what it exports is marked RAVO_APP_API (src/util/app_api.h), the host's interface.
# Whatever else needs the modules' insides (the test programs) links ravo_app_static instead: the
# same QML module and modules, linked into the program. A program never takes both, so no module
# is loaded twice.
get_property(ravo_modules GLOBAL PROPERTY RAVO_MODULES)
file(GLOB_RECURSE app_qml RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/qml/*.qml)
file(GLOB_RECURSE app_assets RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)

# QML singletons are marked by file.
set_source_files_properties(${PROJECT_SOURCE_DIR}/qml/theme/Typography.qml qml/theme/Typography.qml
  PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

# The QML module Ravo, a static library: App and ravo_app_static take all of it.
qt_add_library(ravo_qml STATIC src/app/qml_types.h)
ravo_hidden_symbols(ravo_qml)
qt_add_qml_module(ravo_qml
  URI Ravo
  VERSION 1.0
  RESOURCE_PREFIX /
  QML_FILES ${app_qml}
  RESOURCES ${app_assets}
  OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/Ravo
  DEPENDENCIES QtQuick Ravo.Controllers
  NO_PLUGIN)
# The effects' shaders, compiled at build time for every graphics API (OpenGL here, Metal
# on macOS): nothing compiles a shader while the app starts.
file(GLOB app_shaders RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/qml/shaders/*.frag)
qt_add_shaders(ravo_qml ravo_shaders PREFIX /Ravo/shaders BASE qml/shaders FILES ${app_shaders})
# The Material icon font (Debian fonts-material-design-icons-iconfont) travels inside App.
find_file(RAVO_ICON_FONT MaterialIcons-Regular.ttf
  PATHS /usr/share/fonts/truetype/material-design-icons-iconfont NO_DEFAULT_PATH)
# Fonts are stored uncompressed: the app reads them where they lie (src/app/text_faces.cpp).
if(RAVO_ICON_FONT)
  set_source_files_properties(${RAVO_ICON_FONT} PROPERTIES QT_RESOURCE_ALIAS MaterialIcons-Regular.ttf)
  qt_add_resources(ravo_qml ravo_icon_font PREFIX /Ravo/fonts FILES ${RAVO_ICON_FONT} OPTIONS --no-compress)
endif()
include(cmake/TextFaces.cmake)
# The app-wide singletons are declared in src/app/qml_types.h; the generated registrations
# include it by file name.
target_include_directories(ravo_qml PRIVATE ${PROJECT_SOURCE_DIR}/src/app)
target_link_libraries(ravo_qml PUBLIC ravo_app ravo_controllers
  Qt6::Core Qt6::Network Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Svg)

# The whole archive: nothing in the program names the module's type registration or its compiled
# screens, which would otherwise be left out.
add_library(ravo_app_static INTERFACE)
target_link_libraries(ravo_app_static INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,ravo_qml>")

qt_add_library(App SHARED src/app/app_library.cpp)
ravo_hidden_symbols(App)
# Every module's objects, kept to App: what links App sees its exports, not the modules.
target_link_libraries(App PRIVATE ravo_app_static ${ravo_modules})
target_include_directories(App PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(App PUBLIC Qt6::Core Qt6::Network Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2)
ravo_warnings(App)

# The screens checked against the declared QML types: any qmllint warning fails the suite.
# Qt 6.4's qmllint reports every id reached from inside a component (delegates included) as
# unqualified, which the engine resolves fine, so that category is only shown; so are import
# notes (a type that does not resolve still fails).
add_test(NAME qmllint
  COMMAND $<TARGET_FILE:Qt6::qmllint> -I ${PROJECT_BINARY_DIR}/qml --unqualified info --import info ${app_qml}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(qmllint PROPERTIES LABELS unit)

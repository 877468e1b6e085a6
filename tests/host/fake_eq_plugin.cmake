# The second test plug-in, shaped like the real one (units only the effect knows, a JSON state chunk,
# programs, the host extension); shared by the programs that drive it.
include_guard(GLOBAL)
add_library(halvorstine_fake_eq_effect STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/FakeEQPlugin.cpp)
target_link_libraries(halvorstine_fake_eq_effect PRIVATE halvorstine_platform_aax ZLIB::ZLIB)
add_library(halvorstine_fake_eq_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/PluginLibrary.cpp)
target_link_libraries(halvorstine_fake_eq_plugin PRIVATE halvorstine_fake_eq_effect)
halvorstine_aax_plugin(halvorstine_fake_eq_plugin EXPORTS HalvorstineHostExtension)

# The in-process host is tested against a small plug-in library built only for it. The effect sits in a
# static library and the module has no code of its own, the way the real plug-in library is linked.
add_library(halvorstine_fake_aax_effect STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/FakeGainPlugin.cpp)
target_link_libraries(halvorstine_fake_aax_effect PRIVATE halvorstine_platform_aax)
add_library(halvorstine_fake_aax_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/PluginLibrary.cpp)
target_link_libraries(halvorstine_fake_aax_plugin PRIVATE halvorstine_fake_aax_effect)
halvorstine_aax_plugin(halvorstine_fake_aax_plugin EXPORTS FakeGainLastRender)
add_dependencies(${program} halvorstine_fake_aax_plugin)
target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fake_plugin)
target_compile_definitions(${program} PRIVATE
  FAKE_AAX_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_aax_plugin>")

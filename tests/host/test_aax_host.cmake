# The in-process host is tested against a small plug-in library built only for it.
add_library(halvorstine_fake_aax_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/FakeGainPlugin.cpp)
target_include_directories(halvorstine_fake_aax_plugin PRIVATE ${CMAKE_SOURCE_DIR})
halvorstine_aax_plugin(halvorstine_fake_aax_plugin EXPORTS FakeGainLastRender)
add_dependencies(${program} halvorstine_fake_aax_plugin)
target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fake_plugin)
target_compile_definitions(${program} PRIVATE
  FAKE_AAX_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_aax_plugin>")

# The command-line host is run as a program against a second test plug-in, shaped like the real one
# (units only the effect knows, a JSON state chunk, programs, the host extension).
add_library(halvorstine_fake_eq_effect STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/FakeEQPlugin.cpp)
target_link_libraries(halvorstine_fake_eq_effect PRIVATE halvorstine_platform_aax ZLIB::ZLIB)
add_library(halvorstine_fake_eq_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/PluginLibrary.cpp)
target_link_libraries(halvorstine_fake_eq_plugin PRIVATE halvorstine_fake_eq_effect)
halvorstine_aax_plugin(halvorstine_fake_eq_plugin EXPORTS HalvorstineHostExtension)
add_dependencies(${program} halvorstine_fake_eq_plugin halvorstine_fake_aax_plugin halvorstine-host)
target_link_libraries(${program} PRIVATE PkgConfig::SNDFILE)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  FAKE_EQ_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_eq_plugin>"
  FAKE_GAIN_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_aax_plugin>")

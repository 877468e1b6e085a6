# The command-line host is run as a program against the test plug-ins and the plug-in library.
include(${CMAKE_CURRENT_LIST_DIR}/fake_eq_plugin.cmake)
add_dependencies(${program} halvorstine_fake_eq_plugin halvorstine_fake_aax_plugin halvorstine halvorstine-host)
target_link_libraries(${program} PRIVATE PkgConfig::SNDFILE ZLIB::ZLIB)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  FAKE_EQ_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_eq_plugin>"
  FAKE_GAIN_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_aax_plugin>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>"
  # A shared library that is no plug-in.
  NOT_A_PLUGIN_LIBRARY="$<TARGET_FILE:ZLIB::ZLIB>")

# Runs the command-line host's editor command against the plug-in library (and the test plug-in without a
# GUI procedure); Debian's python3-png decodes the pictures it writes.
include(${CMAKE_CURRENT_LIST_DIR}/fake_eq_plugin.cmake)
target_link_libraries(${program} PRIVATE halvorstine_editor_harness)
add_dependencies(${program} halvorstine halvorstine-host halvorstine_fake_eq_plugin)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>"
  FAKE_EQ_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_eq_plugin>"
  PNG_DECODER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/decode_png.py")

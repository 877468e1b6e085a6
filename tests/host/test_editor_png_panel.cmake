# Runs the command-line host's editor command with the pointer over a handle against the plug-in library, and
# the same editor in-process for the panel's place; Debian's python3-png decodes the pictures it writes.
target_link_libraries(${program} PRIVATE halvorstine_editor_harness)
add_dependencies(${program} halvorstine halvorstine-host)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>"
  PNG_DECODER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/decode_png.py")

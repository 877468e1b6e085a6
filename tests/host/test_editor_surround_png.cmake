# Draws the surround page of a 7.1 effect's editor with the command-line host and reads the routing
# matrix's cells back through Debian's python3-png; the same editor opened in-process gives the matrix's
# place.
target_link_libraries(${program} PRIVATE halvorstine_editor_harness)
add_dependencies(${program} halvorstine halvorstine-host)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>"
  PNG_DECODER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/decode_png.py")

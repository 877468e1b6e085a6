# The phase graph as halvorstine-host editor --png draws it on the setup window's DSP page, decoded by
# Debian's python3-png; the same editor opened in-process gives the graph's geometry, phases and handles.
target_link_libraries(${program} PRIVATE halvorstine_editor_harness)
add_dependencies(${program} halvorstine halvorstine-host)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>"
  PNG_DECODER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/decode_png.py")

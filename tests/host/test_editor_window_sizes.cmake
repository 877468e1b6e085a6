# Runs the command-line host's editor command against the plug-in library under a private X server and
# compares the window's screenshot with the PNG through ImageMagick's import and compare (make deps).
# The editor harness gives the runs a fresh home with a default bank, so the editor opens on its main page.
add_dependencies(${program} halvorstine halvorstine-host)
target_link_libraries(${program} PRIVATE halvorstine_editor_harness)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>")

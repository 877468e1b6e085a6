# Renders the plug-in library through the command-line host and compares the sound files it writes.
add_dependencies(${program} halvorstine halvorstine-host)
target_link_libraries(${program} PRIVATE PkgConfig::SNDFILE)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>")

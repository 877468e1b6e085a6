# The plug-in library itself, loaded the way a host loads it.
add_dependencies(${program} halvorstine)
target_compile_definitions(${program} PRIVATE HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>")

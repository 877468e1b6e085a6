# Opens the plug-in library's editor in the in-process host; zlib inflates the saved state it reads back.
add_dependencies(${program} halvorstine)
target_link_libraries(${program} PRIVATE halvorstine_platform_aax_host halvorstine_editor_harness ZLIB::ZLIB)
target_compile_definitions(${program} PRIVATE HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>")

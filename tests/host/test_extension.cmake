# The host extension's contract, checked on every library that exports it: the test plug-in and the
# plug-in library itself.
include(${CMAKE_CURRENT_LIST_DIR}/fake_eq_plugin.cmake)
add_dependencies(${program} halvorstine_fake_eq_plugin halvorstine)
target_compile_definitions(${program} PRIVATE FAKE_EQ_PLUGIN_PATH="$<TARGET_FILE:halvorstine_fake_eq_plugin>"
                                              HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>")

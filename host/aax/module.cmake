# The plug-in library, libhalvorstine.so: the adapter, the effect and everything below them, exporting
# only the ACF entry points and our host's extension.
add_library(halvorstine MODULE ${CMAKE_CURRENT_LIST_DIR}/module/PluginLibrary.cpp)
target_link_libraries(halvorstine PRIVATE halvorstine_host_aax)
halvorstine_aax_plugin(halvorstine EXPORTS HalvorstineHostExtension)
# Nothing inside the library refers to the extension; the host finds it by name.
target_link_options(halvorstine PRIVATE "LINKER:--undefined=HalvorstineHostExtension")

# Decodes the embedded skins with libpng and reads the embedded font with stb_truetype directly.
target_link_libraries(${program} PRIVATE PNG::PNG)
target_include_directories(${program} PRIVATE ${STB_INCLUDE_DIR})

# The demo scene is compiled in, and the demo program itself is run by the test.
target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tools/kit-demo/DemoScene.cpp)
target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tools/kit-demo)
target_compile_definitions(${program} PRIVATE KIT_DEMO_PROGRAM="$<TARGET_FILE:halvorstine-kit-demo>")
add_dependencies(${program} halvorstine-kit-demo)

# The X11 test shows the demo scene and reads the window back through its own display connection.
target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tools/kit-demo/DemoScene.cpp)
target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tools/kit-demo)
target_link_libraries(${program} PRIVATE X11::X11)

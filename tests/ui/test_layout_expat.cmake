# The independent reader the built tree is compared with (test-only).
target_link_libraries(${program} PRIVATE EXPAT::EXPAT)

# The independent reader the tree is compared with (test-only).
target_link_libraries(${program} PRIVATE EXPAT::EXPAT)

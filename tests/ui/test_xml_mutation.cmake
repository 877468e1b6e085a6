# The independent reader that locates the elements of the valid documents (test-only).
target_link_libraries(${program} PRIVATE EXPAT::EXPAT)

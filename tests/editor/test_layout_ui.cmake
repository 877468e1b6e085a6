# libexpat reads the embedded layout independently of the editor's own reader (test-only).
target_link_libraries(${program} PRIVATE EXPAT::EXPAT)

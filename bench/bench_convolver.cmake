# The convolver is compared with Debian's zita-convolver (bench-only peer); it runs worker threads.
find_path(ZITA_CONVOLVER_INCLUDE zita-convolver.h REQUIRED)
find_library(ZITA_CONVOLVER_LIBRARY zita-convolver REQUIRED)
target_include_directories(${program} PRIVATE ${ZITA_CONVOLVER_INCLUDE})
target_link_libraries(${program} PRIVATE ${ZITA_CONVOLVER_LIBRARY} Threads::Threads)

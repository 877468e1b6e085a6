# The transform is checked against FFTW (test-only peer).
target_link_libraries(${program} PRIVATE PkgConfig::FFTW3)

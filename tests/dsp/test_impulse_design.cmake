# Kernel spectra and cepstra are taken with FFTW (test-only peer), independently of the design's transform.
target_link_libraries(${program} PRIVATE PkgConfig::FFTW3)

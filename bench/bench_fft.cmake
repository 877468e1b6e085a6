# Peers of the transform benchmark: FFTW (double, planned with FFTW_MEASURE) and KissFFT. Debian's
# libkissfft-dev builds only the single-precision C library; its header-only C++ template kissfft<T>
# (kissfft/kissfft.hh) is the double-precision KissFFT, so no KissFFT library is linked.
target_link_libraries(${program} PRIVATE PkgConfig::FFTW3)

#pragma once
// The demo's test signal, made in code so that no audio file travels with the sources: pink noise under a
// drum-like pattern (kick, snare, hi-hat at 120 beats per minute), peaking at -1 dBFS at most. The same
// arguments give the same samples on every machine.
#include <cstdint>
#include <vector>

namespace cli {

// Interleaved frames of the mixture; each channel has noise of its own and the same drums.
std::vector<float> makeTestSignal(double seconds, int sampleRate, int channels);

}  // namespace cli

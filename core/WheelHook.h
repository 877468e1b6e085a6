#pragma once
// Whether the editor's windows route mouse-wheel messages through their own hook. Hosts that deliver the
// wheel to the effect themselves (see PlugBase) switch it off for the rest of the process.
#include <atomic>

inline std::atomic<bool> useWheelHook{true};

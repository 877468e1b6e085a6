#pragma once
// The text of a state chunk as the effect stores it in projects, presets and banks: plain JSON text (with
// or without its closing NUL), or "ZIP " and a zlib stream of that text.
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// The JSON text of the chunk; UsageError (naming what) for a stream that does not inflate whole or for
// bytes that hold no JSON object.
std::string stateText(const std::vector<uint8_t>& chunk, const std::string& what);

// The form of a state's JSON text, told by the members of its root object (names compared without
// regard to case): "bank" when it has "presets", "preset" when it has "parameters", else "".
std::string stateForm(const std::string& json);

}  // namespace cli

/*
 * Turns a stored state chunk into JSON text and tells which form that text has. stateText inflates
 * a marked chunk or copies a plain one, cuts it at the first NUL, then walks the brackets to see
 * that the root value closes. stateForm takes such text and looks only at the root's member names.
 * Both keep a nesting depth and skip over quoted strings, so brackets inside strings don't count.
 */
#include "StateText.h"

#include <zlib.h>

#include <cctype>
#include <cstring>

#include "CommandLine.h"

namespace cli {

namespace {

// Expects data to start at the zlib header, past the "ZIP " mark. Output is collected one window
// at a time until zlib returns something other than Z_OK, so the inflated size need not be known.
std::string inflateStream(const uint8_t* data, std::size_t size, const std::string& what) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw UsageError("cannot inflate " + what);
  std::string text;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  int result = Z_OK;
  unsigned char window[8192];
  while (result == Z_OK) {
    z.next_out = window;
    z.avail_out = sizeof window;
    result = inflate(&z, Z_NO_FLUSH);
    text.append(reinterpret_cast<const char*>(window), sizeof window - z.avail_out);
    // No input left and no progress: the stream was cut short.
    if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
  }
  // The message is copied while the stream is still open. inflateEnd then runs ahead of both
  // throws, so a bad stream releases zlib's memory too.
  const std::string message = z.msg ? z.msg : "";
  inflateEnd(&z);
  if (result == Z_STREAM_END) return text;
  if (result == Z_OK || result == Z_BUF_ERROR)
    throw UsageError(what + ": the compressed state does not inflate: it is cut short");
  throw UsageError(what + ": the compressed state does not inflate: it is damaged" +
                   (message.empty() ? std::string() : " (" + message + ")"));
}

}  // namespace

std::string stateText(const std::vector<uint8_t>& chunk, const std::string& what) {
  std::string text = chunk.size() >= 4 && std::memcmp(chunk.data(), "ZIP ", 4) == 0
                         ? inflateStream(chunk.data() + 4, chunk.size() - 4, what)
                         : std::string(chunk.begin(), chunk.end());
  // The stored text ends with a NUL; nothing past it belongs to the state.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text[first] != '{') throw UsageError(what + " holds no JSON state");
  // A chunk cut short still starts as JSON; it ends before its root object does.
  int depth = 0;
  bool inString = false, closed = false;
  // In {"a":"}"} the quoted brace is passed over and the last one brings depth from 1 to 0. The
  // scan stops there; text after the root is neither checked nor removed.
  for (std::size_t i = first; i < text.size() && !closed; ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      closed = --depth == 0;
    }
  }
  if (!closed) throw UsageError(what + ": the state is cut short (its JSON text ends inside the state)");
  return text;
}

std::string stateForm(const std::string& json) {
  bool bank = false, preset = false;
  int depth = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == '"') {
      std::string name;
      for (++i; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) ++i;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(json[i])));
      }
      // Depth 1 is the root object. In {"Presets":[{"parameters":[]}]} the first name counts,
      // while "parameters" sits at depth 3 and is ignored, giving "bank".
      if (depth != 1) continue;
      // A member name is followed by its colon; a string value is not.
      const std::size_t next = json.find_first_not_of(" \t\r\n", i + 1);
      if (next == std::string::npos || json[next] != ':') continue;
      bank |= name == "presets";
      preset |= name == "parameters";
    }
  }
  // A root with both members counts as a bank.
  return bank ? "bank" : preset ? "preset" : "";
}

}  // namespace cli

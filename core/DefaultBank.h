#pragma once
// Where the product's own files live: the folder named by the settings value "Path", else a per-user
// folder made from the vendor and product names. It holds the default bank every new instance starts
// from, the factory bank it falls back to, and the preset folder the editor scans.
#include <cstddef>
#include <string>

// "Path" is read into a buffer of this size: at most 2047 characters.
inline constexpr std::size_t kProductPathSize = 2048;
// A bank file larger than this is no bank of ours and is not read.
inline constexpr std::size_t kMaxBankFileSize = std::size_t{16} << 20;

// $XDG_DATA_HOME/<vendor>/<product> ($XDG_DATA_HOME defaults to ~/.local/share); empty when neither it
// nor a home folder is known.
std::string defaultProductFolder(const char* vendor, const char* product);
// The folder named by "Path" (used as it is, a trailing '/' included) when it is an absolute path without
// a NUL in it; else the default one.
std::string productFolder(const char* vendor, const char* product);
// The folder part of a file path (up to its last '/'); false when it has none.
bool folderOfPath(const std::string& path, std::string& folder);

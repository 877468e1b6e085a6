#pragma once
// Files and folders for the effect's own files (default bank, factory bank, preset and bank files).
// Paths are plain '/'-separated texts used as given; nothing here interprets or rewrites them.
#include <cstddef>
#include <string>
#include <vector>

// Creates the folder and every missing parent; true when the folder exists afterwards.
bool createDirectory(const std::string& path);
// Whether anything (file or folder) is found at the path.
bool fileExists(const std::string& path);
// Whether the path names a folder.
bool directoryExists(const std::string& path);
// Reads a whole regular file. False (and `bytes` emptied) when it cannot be opened or read, or when it
// is larger than `maximumSize`: a file that big is no state of ours, and is not taken into memory.
bool readWholeFile(const std::string& path, std::size_t maximumSize, std::vector<char>& bytes);
// Replaces (or creates) the file with exactly these bytes: they go to a temporary file in the same
// folder, which is flushed to disk and renamed over the target, so a reader sees the old file or the
// new one and never a part. False when any step fails; the target is then untouched and no temporary
// file is left behind.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size);

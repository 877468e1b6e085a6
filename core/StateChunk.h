#pragma once
// The byte form of a saved state: the JSON text and its NUL, either as it is or as "ZIP " followed by a
// zlib stream of it. Hosts' projects, bank files, preset files and the default bank all hold this form,
// so the reader takes both, and anything that is not "ZIP " is plain text.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr char kChunkMagic[4] = {'Z', 'I', 'P', ' '};
inline constexpr std::size_t kChunkMagicSize = 4;
// zlib is fed and drained through windows of this size.
inline constexpr std::size_t kChunkPieceSize = 8192;
inline constexpr int kChunkCompressionLevel = 9;
// A bank of every program and slot is well under a megabyte of text; a stream that inflates beyond this
// is no state of ours and is refused before it can take the memory.
inline constexpr std::size_t kMaxInflatedChunkSize = std::size_t{16} << 20;

bool isCompressedChunk(const void* data, std::size_t size);

// Writes the chunk of a plain form (text and NUL, `length` bytes) into `chunk`: "ZIP " and the stream at
// level 9, or the plain form itself when compression cannot start or fails (a failed stream also writes
// "bailing!\n" to the standard error stream). Answers whether the chunk is compressed.
bool compressChunk(const char* plain, std::size_t length, std::vector<char>& chunk);

// Inflates the stream after "ZIP " into `text` (the plain form, normally ending in its NUL). False, with
// `text` empty, when the data is not a compressed chunk, the stream needs a dictionary, is corrupt or
// truncated, or would inflate beyond `maximumSize`.
bool inflateChunkData(const void* data, std::size_t size, std::vector<char>& text,
                      std::size_t maximumSize = kMaxInflatedChunkSize);

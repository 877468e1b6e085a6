#include "core/StateChunk.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Output goes through the fixed window; the buffer behind it grows geometrically, since growing it by
// one window at a time would copy a large state over and over.
void appendPiece(std::vector<char>& out, const unsigned char* bytes, std::size_t count) {
  out.insert(out.end(), bytes, bytes + count);
}

}  // namespace

bool isCompressedChunk(const void* data, std::size_t size) {
  return data && size >= kChunkMagicSize && std::memcmp(data, kChunkMagic, kChunkMagicSize) == 0;
}

bool compressChunk(const char* plain, std::size_t length, std::vector<char>& chunk) {
  chunk.clear();
  z_stream stream{};
  if (deflateInit(&stream, kChunkCompressionLevel) != Z_OK) {
    chunk.assign(plain, plain + length);
    return false;
  }
  chunk.reserve(kChunkPieceSize);
  chunk.insert(chunk.end(), kChunkMagic, kChunkMagic + kChunkMagicSize);
  unsigned char window[kChunkPieceSize];
  bool failed = false;
  std::size_t fed = 0;
  do {
    const std::size_t piece = std::min(kChunkPieceSize, length - fed);
    const bool last = fed + piece == length;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain + fed));
    stream.avail_in = static_cast<uInt>(piece);
    fed += piece;
    // Drained until deflate leaves part of the window free: then it has taken all of this piece.
    do {
      stream.next_out = window;
      stream.avail_out = sizeof window;
      if (deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR) {
        failed = true;
        break;
      }
      appendPiece(chunk, window, sizeof window - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (!failed && fed < length);
  deflateEnd(&stream);
  if (failed) {
    std::fputs("bailing!\n", stderr);
    chunk.assign(plain, plain + length);
    return false;
  }
  return true;
}

bool inflateChunkData(const void* data, std::size_t size, std::vector<char>& text, std::size_t maximumSize) {
  text.clear();
  if (!isCompressedChunk(data, size)) return false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  const unsigned char* input = static_cast<const unsigned char*>(data) + kChunkMagicSize;
  std::size_t remaining = size - kChunkMagicSize;
  unsigned char window[kChunkPieceSize];
  text.reserve(kChunkPieceSize);
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      // Input used up before the stream's end: truncated.
      if (remaining == 0) break;
      const std::size_t piece = std::min(kChunkPieceSize, remaining);
      stream.next_in = const_cast<Bytef*>(input);
      stream.avail_in = static_cast<uInt>(piece);
      input += piece;
      remaining -= piece;
    }
    stream.next_out = window;
    stream.avail_out = sizeof window;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR || result == Z_MEM_ERROR)
      break;
    const std::size_t produced = sizeof window - stream.avail_out;
    if (text.size() + produced > maximumSize) {
      result = Z_BUF_ERROR;
      break;
    }
    appendPiece(text, window, produced);
    // Z_BUF_ERROR only says no progress was possible with what it had; more input may follow.
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) {
    text.clear();
    text.shrink_to_fit();
    return false;
  }
  return true;
}

#pragma once
// Audio files through libsndfile, and outputs that appear only whole: everything is written to a
// temporary file beside the target, which replaces the target only when the command succeeded.
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// A new file beside target; removed again unless committed.
class PendingFile {
 public:
  explicit PendingFile(const std::string& target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  const std::string& path() const { return temporary_; }
  // Moves the file onto the target; UsageError when that fails.
  void commit();

 private:
  std::string target_, temporary_;
  bool committed_ = false;
};

// Writes bytes to target whole (through a PendingFile).
void writeFileAtomically(const std::string& target, const std::vector<uint8_t>& bytes);
// The whole file; UsageError naming it when it cannot be read.
std::vector<uint8_t> readWholeFile(const std::string& path);

class SoundReader {
 public:
  // UsageError naming the file when libsndfile cannot read it.
  explicit SoundReader(const std::string& path);
  ~SoundReader();
  SoundReader(const SoundReader&) = delete;
  SoundReader& operator=(const SoundReader&) = delete;
  int channels() const { return info_.channels; }
  int sampleRate() const { return info_.samplerate; }
  int64_t frames() const { return info_.frames; }
  // Interleaved frames into buffer; answers the frames read (0 at the end).
  int64_t read(float* buffer, int64_t frames);

 private:
  std::string path_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

// The libsndfile format OUT's extension stands for: float samples wherever the container has them
// (".wav" is float WAV). UsageError for an extension it cannot tell.
int formatForPath(const std::string& path);

class SoundWriter {
 public:
  // Writes to a pending file beside path; commit() puts it in place.
  SoundWriter(const std::string& path, int channels, int sampleRate);
  ~SoundWriter();
  SoundWriter(const SoundWriter&) = delete;
  SoundWriter& operator=(const SoundWriter&) = delete;
  void write(const float* interleaved, int64_t frames);
  void commit();

 private:
  std::string path_;
  PendingFile pending_;
  SNDFILE* file_ = nullptr;
};

}  // namespace cli

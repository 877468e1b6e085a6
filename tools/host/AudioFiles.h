#pragma once
// Audio files through libsndfile, and outputs that appear only whole: everything is written to a
// temporary file beside the target, which replaces the target only when the command succeeded. A
// symbolic link as the target is followed, so the file it points to is replaced and the link stays; a
// temporary file still pending when SIGINT or SIGTERM arrives is removed before the program exits.
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// Makes SIGINT and SIGTERM remove every pending file and exit with 128 + the signal's number.
void removePendingFilesOnSignals();

// A new file beside target (beside the file a link at target points to); removed again unless committed.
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
  std::string shown_, target_, temporary_;
  int slot_ = -1;
  bool committed_ = false;
};

// Writes bytes to target whole (through a PendingFile).
void writeFileAtomically(const std::string& target, const std::vector<uint8_t>& bytes);
// The whole file; UsageError naming it and the system's reason when it cannot be read.
std::vector<uint8_t> readWholeFile(const std::string& path);
// UsageError when the two paths name the same file (through links too).
void refuseSameFile(const std::string& input, const std::string& output);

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
  int format() const { return info_.format; }
  // The file's channel map (SF_CHANNEL_MAP_* per channel): the one it stores, or for FLAC the order the
  // format defines; empty when the file says nothing about its channels.
  const std::vector<int>& channelMap() const { return map_; }
  // The frames a WAV file's header declares when its data ends before them; -1 otherwise.
  int64_t declaredFrames() const { return declared_; }
  // Interleaved frames into buffer; answers the frames read (0 at the end).
  int64_t read(float* buffer, int64_t frames);

 private:
  std::string path_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
  std::vector<int> map_;
  int64_t declared_ = -1;
};

// The libsndfile container OUT's extension stands for, with its default samples: float wherever the
// container has them (".wav" is float WAV). UsageError for an extension it cannot tell.
int formatForPath(const std::string& path);

// What the output is written as: the container of its name and the samples asked for.
struct OutputFormat {
  int format = 0;               // libsndfile major | subformat
  std::vector<int> channelMap;  // written into the file when not empty
  bool dither = false;          // TPDF dither before integer samples
};
// The format for OUT: bits "16", "24", "32", "float" or "" for the input's (inputFormat; 0 when there is
// no input file). UsageError for a container that cannot hold the samples asked for.
OutputFormat outputFormatFor(const std::string& path, const std::string& bits, int inputFormat, bool dither);

class SoundWriter {
 public:
  // Writes to a pending file beside path; commit() puts it in place.
  SoundWriter(const std::string& path, int channels, int sampleRate, const OutputFormat& format);
  SoundWriter(const std::string& path, int channels, int sampleRate);
  ~SoundWriter();
  SoundWriter(const SoundWriter&) = delete;
  SoundWriter& operator=(const SoundWriter&) = delete;
  void write(const float* interleaved, int64_t frames);
  void commit();
  // Samples an integer format could not hold (written as full scale), and the largest magnitude asked
  // for, dither included.
  int64_t clippedSamples() const { return clipped_; }
  float peak() const { return peak_; }

 private:
  std::string path_;
  PendingFile pending_;
  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  int bits_ = 0;  // integer sample bits; 0 for floating point
  bool dither_ = false;
  uint32_t noise_ = 0x9E3779B9u;
  std::vector<float> scratch_;
  int64_t clipped_ = 0;
  float peak_ = 0;
};

}  // namespace cli

#include "AudioFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CommandLine.h"

namespace cli {

PendingFile::PendingFile(const std::string& target) : target_(target) {
  // A unique name in the target's folder, so the final rename never crosses file systems.
  std::string pattern = target + ".partial-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw UsageError("cannot write " + target);
  // mkstemp makes the file private; the result gets the permissions any new file of the user gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temporary_ = pattern;
}

PendingFile::~PendingFile() {
  if (!committed_) std::remove(temporary_.c_str());
}

void PendingFile::commit() {
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) throw UsageError("cannot write " + target_ + ": " + error.message());
  committed_ = true;
}

void writeFileAtomically(const std::string& target, const std::vector<uint8_t>& bytes) {
  PendingFile pending(target);
  {
    std::ofstream out(pending.path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw UsageError("cannot write " + target);
  }
  pending.commit();
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw UsageError("cannot read " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw UsageError("cannot read " + path);
  return bytes;
}

SoundReader::SoundReader(const std::string& path) : path_(path) {
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (!file_) throw UsageError("cannot read " + path + ": " + sf_strerror(nullptr));
  if (info_.channels < 1 || info_.samplerate < 1)
    throw UsageError("cannot read " + path + ": no audio in it");
}

SoundReader::~SoundReader() {
  if (file_) sf_close(file_);
}

int64_t SoundReader::read(float* buffer, int64_t frames) {
  const sf_count_t n = sf_readf_float(file_, buffer, frames);
  if (n < 0 || (n < frames && sf_error(file_) != SF_ERR_NO_ERROR))
    throw UsageError("cannot read " + path_ + ": " + sf_strerror(file_));
  return n;
}

int formatForPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  struct Entry {
    const char* ext;
    int format;
  };
  static const Entry kFormats[] = {
      {".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},    {".wave", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {".w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT},    {".rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
      {".aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},   {".aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {".aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},  {".caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
      {".au", SF_FORMAT_AU | SF_FORMAT_FLOAT},      {".snd", SF_FORMAT_AU | SF_FORMAT_FLOAT},
      {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24}, {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
  };
  for (const Entry& e : kFormats)
    if (ext == e.ext) return e.format;
  throw UsageError("cannot tell an audio format from the name " + path + " (use .wav, .aiff, .flac, ...)");
}

SoundWriter::SoundWriter(const std::string& path, int channels, int sampleRate)
    : path_(path), pending_(path) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = formatForPath(path);
  if (!sf_format_check(&info))
    throw UsageError("cannot write " + path + ": the format takes no " + std::to_string(channels) +
                     " channels at " + std::to_string(sampleRate) + " Hz");
  file_ = sf_open(pending_.path().c_str(), SFM_WRITE, &info);
  if (!file_) throw UsageError("cannot write " + path + ": " + sf_strerror(nullptr));
  // Integer formats keep the loudest peaks as full scale rather than wrapping them round.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundWriter::~SoundWriter() {
  if (file_) sf_close(file_);
}

void SoundWriter::write(const float* interleaved, int64_t frames) {
  if (sf_writef_float(file_, interleaved, frames) != frames)
    throw UsageError("cannot write " + path_ + ": " + sf_strerror(file_));
}

void SoundWriter::commit() {
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0) throw UsageError("cannot write " + path_);
  pending_.commit();
}

}  // namespace cli

/*
 * Reads and writes sound files through libsndfile, and whole files of raw bytes, with failures
 * thrown as UsageError. Output first goes to a temporary file beside the target, held by a
 * PendingFile; commit renames it into place, and destruction without a commit deletes it, so a
 * failed run leaves an existing target as it was. Pending names also sit in a static table, from
 * which a handler for SIGINT and SIGTERM deletes them. For audio output, outputFormatFor picks
 * container and sample type, then a SoundWriter takes blocks through write and must be finished
 * with commit.
 */
#include "AudioFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CommandLine.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// The pending files, where a signal handler can reach them: fixed buffers and a flag per slot, so the
// handler only reads memory and calls unlink.
constexpr int kPendingSlots = 8;
char pendingPaths[kPendingSlots][4096];
volatile sig_atomic_t pendingUsed[kPendingSlots];

// Answers the slot taken, or -1 when the path with its NUL exceeds 4096 bytes or all eight slots
// are in use. A file without a slot still works; only the signal handler cannot remove it.
int registerPending(const std::string& path) {
  if (path.size() >= sizeof pendingPaths[0]) return -1;
  for (int i = 0; i < kPendingSlots; ++i)
    if (!pendingUsed[i]) {
      std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
      // The flag goes up only after the whole path is copied, since the handler trusts any slot
      // whose flag is set.
      pendingUsed[i] = 1;
      return i;
    }
  return -1;
}

void releasePending(int slot) {
  if (slot >= 0) pendingUsed[slot] = 0;
}

// Uses _exit because destructors and exit handlers must not run inside a signal handler. The
// status follows the shell's convention: SIGINT (2) gives 130, SIGTERM (15) gives 143.
extern "C" void removePendingAndExit(int signal) {
  for (int i = 0; i < kPendingSlots; ++i)
    if (pendingUsed[i]) unlink(pendingPaths[i]);
  _exit(128 + signal);
}

// Reads errno, so it has to be called before any other call that could change it.
std::string reason() { return std::strerror(errno); }

// The file a chain of links at path ends in (path itself when it is no link); a relative link is read
// from the link's own folder.
std::string followLinks(const std::string& path) {
  // Renaming onto a link would replace the link itself, so the writer needs the file behind it.
  // For example, /a/out.wav linking to ../b/x.wav becomes /a/../b/x.wav. A path that does not
  // exist yet counts as no link and is returned as it is. The limit of 40 rounds ends a loop of
  // links.
  fs::path p = path;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code error;
    if (!fs::is_symlink(p, error)) return p.string();
    const fs::path next = fs::read_symlink(p, error);
    if (error) return p.string();
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  throw UsageError("cannot write " + path + ": too many levels of symbolic links");
}

bool isIntegerFormat(int subformat) {
  return subformat == SF_FORMAT_PCM_16 || subformat == SF_FORMAT_PCM_24 || subformat == SF_FORMAT_PCM_32;
}

// Zero means the samples are not one of the integer formats; SoundWriter::write then passes them
// on untouched.
int bitsOf(int subformat) {
  switch (subformat) {
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
      return 32;
    default:
      return 0;
  }
}

// The frames a RIFF WAV's data chunk declares (-1 when the file is no RIFF WAV or says nothing).
int64_t riffDeclaredFrames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[12];
  if (!in.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return -1;
  uint32_t blockAlign = 0;
  for (int chunks = 0; chunks < 64; ++chunks) {
    unsigned char h[8];
    if (!in.read(reinterpret_cast<char*>(h), 8)) return -1;
    // Sizes are little-endian. The top byte is widened to unsigned first, because shifting it as
    // an int could run into the sign bit.
    const uint32_t size = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
      blockAlign = fmt[12] | fmt[13] << 8;
      // Skips what is left of the format chunk. Chunks are padded to an even length that the size
      // leaves out: a size of 18 skips 2 more bytes, a size of 19 skips 4.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(h, "data", 4) == 0) {
      // Block align is the bytes of one frame: 400000 bytes of 16-bit stereo at 4 bytes each are
      // 100000 frames. It is still zero if no format chunk came first, and then nothing can be
      // said.
      return blockAlign ? size / blockAlign : -1;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return -1;
}

// The channel order FLAC defines for each channel count.
std::vector<int> flacChannelMap(int channels) {
  using M = std::vector<int>;
  switch (channels) {
    case 1:
      return M{SF_CHANNEL_MAP_MONO};
    case 2:
      return M{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT};
    case 3:
      return M{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER};
    case 4:
      return M{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_REAR_LEFT,
               SF_CHANNEL_MAP_REAR_RIGHT};
    case 5:
      return M{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_REAR_LEFT,
               SF_CHANNEL_MAP_REAR_RIGHT};
    case 6:
      return M{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT,     SF_CHANNEL_MAP_CENTER,
               SF_CHANNEL_MAP_LFE,  SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
    case 7:
      return M{SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,       SF_CHANNEL_MAP_CENTER,
               SF_CHANNEL_MAP_LFE,       SF_CHANNEL_MAP_REAR_CENTER, SF_CHANNEL_MAP_SIDE_LEFT,
               SF_CHANNEL_MAP_SIDE_RIGHT};
    case 8:
      return M{SF_CHANNEL_MAP_LEFT,      SF_CHANNEL_MAP_RIGHT,     SF_CHANNEL_MAP_CENTER,
               SF_CHANNEL_MAP_LFE,       SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT,
               SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT};
    default:
      // An empty map stands for an unknown speaker order; SoundWriter treats it as no map.
      return {};
  }
}

}  // namespace

void removePendingFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = removePendingAndExit;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Creates the temporary file at once, so a folder that cannot be written to is reported before any
// work is done. Messages use the name the caller gave, while the rename goes to the file its links
// lead to.
PendingFile::PendingFile(const std::string& target) : shown_(target), target_(followLinks(target)) {
  // A unique name in the target's folder, so the final rename never crosses file systems.
  std::string pattern = target_ + ".partial-XXXXXX";
  // A signal between creating the file and listing it would leave the file behind: hold SIGINT and
  // SIGTERM back until the handler can find it.
  sigset_t held, previous;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigprocmask(SIG_BLOCK, &held, &previous);
  const int fd = mkstemp(pattern.data());
  // mkstemp has replaced the X's in pattern, so this lists the real name.
  if (fd >= 0) slot_ = registerPending(pattern);
  // Restoring the signal mask may change errno, so mkstemp's reason is kept across it.
  const int error = errno;
  // A signal held back meanwhile is delivered here, when the file is already listed.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  if (fd < 0) throw UsageError("cannot write " + target + ": " + reason());
  // mkstemp makes the file private; the result gets the permissions any new file of the user gets.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
  // file gets 0666 & ~022 = 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  // Only the name is needed from here on; writers open the file again by its path.
  close(fd);
  temporary_ = pattern;
}

PendingFile::~PendingFile() {
  // Removal comes before the slot is released, so a signal between the two still finds the file
  // listed.
  if (!committed_) std::remove(temporary_.c_str());
  releasePending(slot_);
}

void PendingFile::commit() {
  // rename replaces an existing target in one step, so a reader sees either the old file or the
  // complete new one. If it fails, committed_ stays false and the destructor removes the temporary
  // file.
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
    throw UsageError("cannot write " + shown_ + ": " + reason());
  committed_ = true;
  releasePending(slot_);
  // The destructor releases the slot again, and by then another pending file may hold it; -1 turns
  // that second release into nothing.
  slot_ = -1;
}

void writeFileAtomically(const std::string& target, const std::vector<uint8_t>& bytes) {
  PendingFile pending(target);
  {
    std::ofstream out(pending.path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is therefore
    // checked after the close and before the commit.
    out.close();
    if (!out) throw UsageError("cannot write " + target);
  }
  pending.commit();
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw UsageError("cannot read " + path + ": " + reason());
  struct stat st {};
  // The check is made on the open descriptor, so it concerns the very file that is read below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw UsageError("cannot read " + path + ": not a regular file");
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The reason is taken before close, which may overwrite errno.
      const std::string why = reason();
      close(fd);
      throw UsageError("cannot read " + path + ": " + why);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  close(fd);
  return bytes;
}

void refuseSameFile(const std::string& input, const std::string& output) {
  std::error_code error;
  // Compares the files themselves rather than their names, so a link or another spelling of the
  // input is caught too. An output that does not exist yet passes.
  if (fs::equivalent(input, output, error) && !error)
    throw UsageError("OUT " + output + " is the input file " + input + " (write the result elsewhere)");
}

SoundReader::SoundReader(const std::string& path) : path_(path) {
  // The system's reason first: libsndfile's own message does not tell a missing file from a locked one.
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw UsageError("cannot read " + path + ": " + reason());
  close(fd);
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (!file_) throw UsageError("cannot read " + path + ": " + sf_strerror(nullptr));
  if (info_.channels < 1 || info_.samplerate < 1)
    throw UsageError("cannot read " + path + ": no audio in it");
  // A map stored in the file wins; a FLAC file without one gets the format's fixed order. For
  // other formats map_ is left alone, so the zeros in this local vector never pass for a map.
  std::vector<int> map(static_cast<std::size_t>(info_.channels));
  if (sf_command(file_, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) ==
      SF_TRUE)
    map_ = map;
  else if ((info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
    map_ = flacChannelMap(info_.channels);
  const int major = info_.format & SF_FORMAT_TYPEMASK;
  if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) {
    const int64_t declared = riffDeclaredFrames(path);
    // More frames declared than libsndfile finds means the file was cut short: a header for 100000
    // frames over data for 60000 records 100000 here.
    if (declared > info_.frames) declared_ = declared;
  }
}

SoundReader::~SoundReader() {
  if (file_) sf_close(file_);
}

// Answers the frames read. Fewer than asked for, with no libsndfile error, is the end of the file
// and not a failure.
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

// An explicit --bits decides the sample type, then the input's own type, then the default for the
// extension. An inputFormat of 0 means there is no input to follow.
OutputFormat outputFormatFor(const std::string& path, const std::string& bits, int inputFormat, bool dither) {
  const int named = formatForPath(path);
  const int major = named & SF_FORMAT_TYPEMASK;
  const bool pcmContainer = major == SF_FORMAT_WAV || major == SF_FORMAT_W64 || major == SF_FORMAT_RF64 ||
                            major == SF_FORMAT_AIFF || major == SF_FORMAT_CAF || major == SF_FORMAT_FLAC;
  int sub = named & SF_FORMAT_SUBMASK;
  if (!bits.empty()) {
    if (bits == "16")
      sub = SF_FORMAT_PCM_16;
    else if (bits == "24")
      sub = SF_FORMAT_PCM_24;
    else if (bits == "32")
      sub = SF_FORMAT_PCM_32;
    else if (bits == "float")
      sub = SF_FORMAT_FLOAT;
    else
      throw UsageError("--bits: '" + bits + "' is none of 16, 24, 32, float");
    if (!pcmContainer) throw UsageError("--bits: " + path + " keeps its samples in a format of its own");
  } else if (pcmContainer && inputFormat) {
    // The input's samples, where the container has them: an integer file stays integer, float stays float.
    switch (inputFormat & SF_FORMAT_SUBMASK) {
      case SF_FORMAT_PCM_S8:
      case SF_FORMAT_PCM_U8:
      case SF_FORMAT_PCM_16:
        // Eight-bit input is widened to 16 bits.
        sub = SF_FORMAT_PCM_16;
        break;
      case SF_FORMAT_PCM_24:
        sub = SF_FORMAT_PCM_24;
        break;
      case SF_FORMAT_PCM_32:
        sub = major == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32;
        break;
      case SF_FORMAT_FLOAT:
      case SF_FORMAT_DOUBLE:
        // FLAC has no float samples; its widest are 24 bits.
        sub = major == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
        break;
      default:
        break;
    }
  }
  // Mono at 48 kHz stands in for the real layout, so that this tests only the pairing of container
  // and sample type; the SoundWriter constructor checks the actual channels and rate.
  SF_INFO probe{};
  probe.channels = 1;
  probe.samplerate = 48000;
  probe.format = major | sub;
  if (!sf_format_check(&probe))
    throw UsageError("--bits: " + path + " cannot hold " + (bits == "float" ? "float" : bits + "-bit") +
                     " samples");
  if (dither && !isIntegerFormat(sub))
    throw UsageError("--dither: " + path + " is written with floating-point samples (add --bits 16 or 24)");
  OutputFormat f;
  f.format = major | sub;
  f.dither = dither;
  return f;
}

SoundWriter::SoundWriter(const std::string& path, int channels, int sampleRate)
    : SoundWriter(path, channels, sampleRate, OutputFormat{formatForPath(path), {}, false}) {}

// Samples go to the pending file, and the target changes only in commit. If the constructor
// throws, pending_ is already built, so its destructor removes the temporary file.
SoundWriter::SoundWriter(const std::string& path, int channels, int sampleRate, const OutputFormat& format)
    : path_(path),
      pending_(path),
      channels_(channels),
      bits_(bitsOf(format.format & SF_FORMAT_SUBMASK)),
      dither_(format.dither) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = format.format;
  // More than two channels with a map: the extensible header, which carries the speaker of each channel.
  const bool mapped = !format.channelMap.empty() && static_cast<int>(format.channelMap.size()) == channels;
  if (mapped && channels > 2 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
    info.format = SF_FORMAT_WAVEX | (info.format & SF_FORMAT_SUBMASK);
  if (!sf_format_check(&info))
    throw UsageError("cannot write " + path + ": the format takes no " + std::to_string(channels) +
                     " channels at " + std::to_string(sampleRate) + " Hz");
  file_ = sf_open(pending_.path().c_str(), SFM_WRITE, &info);
  if (!file_) throw UsageError("cannot write " + path + ": " + sf_strerror(nullptr));
  if (mapped && channels > 2) {
    std::vector<int> map = format.channelMap;
    sf_command(file_, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int)));
  }
  // Integer formats keep the loudest peaks as full scale rather than wrapping them round.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The peak chunk carries the time of writing; without it the same render gives the same bytes.
  sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

SoundWriter::~SoundWriter() {
  // Without a commit this closes the file first; pending_ is destroyed after this body and deletes
  // it.
  if (file_) sf_close(file_);
}

void SoundWriter::write(const float* interleaved, int64_t frames) {
  const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
  const float* samples = interleaved;
  // Only integer formats are dithered, counted for clipping and measured for peak. The work is
  // done on a copy, because the caller's buffer is const.
  if (bits_) {
    // libsndfile's clipping conversion scales by 2^(bits-1); one step of the result is its inverse.
    const double full = std::ldexp(1.0, bits_ - 1);
    const double step = 1.0 / full;
    scratch_.assign(interleaved, interleaved + count);
    for (float& x : scratch_) {
      if (dither_) {
        // TPDF: the sum of two uniform values of one step each, from a fixed generator so a render comes
        // out the same every time.
        auto uniform = [this] {
          // The state lives in the writer and runs on from call to call, so the noise does not
          // depend on how a render is split into blocks.
          noise_ ^= noise_ << 13;
          noise_ ^= noise_ >> 17;
          noise_ ^= noise_ << 5;
          return static_cast<double>(noise_) / 4294967296.0;
        };
        // The difference of two values in 0..1 is centred on zero and stays within one step either
        // way, so the dither adds no constant offset. At 16 bits a step is 1/32768.
        x = static_cast<float>(x + (uniform() - uniform()) * step);
      }
      const double scaled = std::nearbyint(static_cast<double>(x) * full);
      // At 16 bits the range is -32768..32767, so a sample of 1.0 scales to 32768 and counts as
      // clipped, while -1.0 just fits. The sample is only counted here; libsndfile does the
      // limiting.
      if (scaled > full - 1 || scaled < -full) ++clipped_;
      peak_ = std::max(peak_, std::abs(x));
    }
    samples = scratch_.data();
  }
  if (sf_writef_float(file_, samples, frames) != frames)
    throw UsageError("cannot write " + path_ + ": " + sf_strerror(file_));
}

void SoundWriter::commit() {
  const int closed = sf_close(file_);
  // Cleared before the check below can throw, so the destructor does not close the file a second
  // time. Closing completes the file, and so it has to come before the rename.
  file_ = nullptr;
  if (closed != 0) throw UsageError("cannot write " + path_);
  pending_.commit();
}

}  // namespace cli

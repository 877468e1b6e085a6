#pragma once
// The equaliser's processing engine: 32 bands by up to eight channels of band filters, their design,
// and the processing of a block in the recursive arrangements (serial, or with peaks, or peaks and
// shelves, in a parallel branch), with the slots the impulse-response modes fill.
//
// Two sides. The design side (the filters, the settings, the designs, every query the views make) runs
// on the threads that update the bank, which the effect serialises. The audio side (`process`) runs on
// the audio thread and owns its own copy of everything it uses: coefficients in use, ramps, histories,
// parallel membership and the mode. It receives the design side's state only as a complete set,
// adopted at the start of a block, so a block never sees half of an update.
//
// The source is split by job: the design grid and the sets handed over (EQBank.cpp), the convolution
// stage's kernel sets (EQBankKernels.cpp), the response queries (EQBankResponses.cpp) and the audio side
// (EQBankAudio.cpp).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dsp/BankKernel.h"
#include "dsp/Convolver.h"
#include "dsp/EQ.h"
#include "dsp/HandOver.h"
#include "dsp/Windows.h"

// `BankMode`: how the bank processes.
enum BankMode : int {
  kBankRecursive = 0,       // recursive cascades only
  kBankCompensated = 1,     // recursive cascades, then a short minimum-phase compensation kernel
  kBankFirMinimum = 2,      // impulse response, minimum phase
  kBankFirZeroLatency = 3,  // impulse response, the bands' analogue phase, no latency
  kBankFirAnalogue = 4,     // impulse response, the bands' analogue phase, centred
  kBankFirLinear = 5,       // impulse response, linear phase
  kBankFirFree = 6,         // impulse response, each band's phase amount
};

// Argument of setParallelMode.
enum BankArrangement : int {
  kAllSeries = 0,
  kPeaksParallel = 1,
  kPeaksAndShelvesParallel = 2,
};

constexpr int kBankBandCount = 32;
constexpr int kBankMaxChannels = kBankLanes;

class EQBank {
 public:
  // Makes one band filter. The bank's filters design the band's whole response whatever their parallel
  // flag says (the bank forms a parallel band's contribution itself); see BankFilter.h.
  using FilterFactory = std::function<std::unique_ptr<EQ>()>;

  EQBank(int impulseLength = 8192, int bands = kBankBandCount, int compensationLength = 64, int channels = 2);
  EQBank(int impulseLength, int bands, int compensationLength, int channels, FilterFactory factory);
  virtual ~EQBank();

  EQBank(const EQBank&) = delete;
  EQBank& operator=(const EQBank&) = delete;

  // Null unless 0 ≤ band < 32 and 0 ≤ channel < channels.
  virtual EQ* getFilter(int band, int channel);
  // Stores the mode and designs whatever changed; the only call that forces a design.
  virtual void setMode(int mode);
  virtual void setParallelMode(int arrangement);
  // Two channels share one kernel; only a two-channel bank can be linked.
  virtual void setLinked(bool linked);
  virtual void setSampleRate(float hz);
  // Band setters: the band's filter on every channel whose bit is set in channelMask (bit c for
  // channel c) records the value; nothing is designed.
  virtual void setBandBypass(int bypass, int band, int channelMask);
  virtual void setBandType(int type, int band, int channelMask);
  virtual void setBandSubtype(int subtype, int band, int channelMask);
  virtual void setBandFrequency(float hz, int band, int channelMask);
  virtual void setBandOrder(int order, int band, int channelMask);
  virtual void setBandGain(float dB, int band, int channelMask);
  virtual void setBandQ(float q, int band, int channelMask);
  virtual void setBandShift(float shift, int band, int channelMask);
  virtual void setBandPhase(float phase, int band, int channelMask);
  // Without force nothing happens; with it, every band whose settings changed since it was last
  // designed is designed again (on its first active channel, copied to the others).
  virtual void update(bool force);
  // Null while the convolution stage is off.
  virtual const double* getImpulse(int channel);
  virtual int getImpulseLength();
  virtual const double* getWindowCurve();
  virtual double getTrueQ(double defaultQ, int band);
  // Samples of delay: half the impulse length in the centred impulse-response modes, else 0. This is the
  // delay of the newest kernels handed to the audio side, which its next `process` call plays.
  virtual int getLatency();
  virtual void setWindowType(int type);
  virtual float setWindowParameter(float normalised);
  virtual void setPadding(int factor);
  // Responses of the whole bank on one channel as it processes: serial bands multiply, and in a
  // parallel arrangement the serial product multiplies 1 + Σ(H − 1) of the parallel bands.
  virtual float getAnalogMagnitude(float hz, int channel);
  virtual float getAnalogPhase(float hz, int channel);
  virtual float getDigitalMagnitude(float hz, int channel);
  virtual float getAnalogDigitalRatio(float hz, int channel);

  // Curves over an array of frequencies in one call (each band's prototype built once, the unit-circle
  // terms worked out once for all bands); every value is what the per-frequency query answers. Any
  // output may be null. Phases are in radians, summed, not unwrapped.
  struct Curves {
    double* analogMagnitude = nullptr;
    double* analogPhase = nullptr;
    double* digitalMagnitude = nullptr;
    double* digitalPhase = nullptr;
  };
  // The whole bank on one channel as it processes; a channel out of range answers flat curves.
  void getCurves(const double* hz, int count, int channel, const Curves& out);
  // One band on one channel; forced, a bypassed band shows the curve it would have. Out of range: flat.
  void getBandCurves(int band, int channel, const double* hz, int count, bool force, const Curves& out);

  // Processes one block in place, audio thread. At most `channels` buffers are used; null ones are
  // skipped and their channels' filters keep their state.
  void process(double** channelBuffers, int frames, int channelCount);
  // Audio thread: the delay of the kernels the last `process` call played (0 before the first).
  int getPlayingLatency() const;
  // Grows the scratch; only while no block is processed. Blocks longer than the scratch are processed
  // in pieces, so the audio thread never allocates.
  void ensureScratch(int n);
  // Rebuilds the grid for n channels (0..8); all filters start again from their defaults at 44100 Hz.
  void setChannels(int n);
  // Kernel lengths of the impulse-response modes and of the compensation (powers of two, 1024..262144
  // and 16..512; anything else is refused). The next setMode designs kernels of the new length; until
  // they are handed over the audio keeps the kernels (and the latency) it has.
  void setImpulseLength(int samples);
  void setCompensationLength(int samples);

  int getChannels() const { return channels; }
  int getMode() const { return mode; }
  bool isLinked() const { return linked; }
  int getParallelMode() const { return arrangement_; }

 private:
  // What the audio side needs of one band filter.
  struct FilterSet {
    BiquadSection sections[kBankSections];
    int count;
    uint32_t generation;  // raised when sections, count or flat change
    bool flat;
    bool parallel;
  };
  // The complete state handed to the audio side.
  struct AudioSet {
    FilterSet filters[kBankBandCount][kBankLanes];
    int channels;
    int mode;
    bool linked;
    uint32_t resetGeneration;  // raised when every history must be cleared
  };
  // The design side's settings of one filter when it was last designed or copied.
  struct SettingsSignature {
    int32_t bypass, type, subtype, order;
    float frequency, gain, q, shift, phase, sampleRate;
    bool operator==(const SettingsSignature&) const = default;
  };

  template <typename Setter>
  void setOnChannels(int band, int mask, Setter setter);
  // One complete convolution stage: a convolver per channel (one for a linked pair), all of one kernel
  // length, with the mode whose latency they carry. The design side builds a new set whenever the
  // length, the mode, the channels, the linking or the sampling rate change, designs every kernel
  // into it while the audio keeps playing the set it has, and hands it over whole at a block boundary.
  // Within one set, redesigned kernels go to the convolvers' pending kernels (histories kept).
  struct KernelSet {
    int mode = 0;  // 0 none, 1 compensation, 2 to 6 impulse response
    int length = 0;
    int latency = 0;  // half the length in the centred modes, else 0
    int channels = 0;
    bool linked = false;
    float sampleRate = 0.0f;
    uint64_t serial = 0;
    std::vector<std::unique_ptr<Convolver>> convolvers;
  };
  // What the current kernels were designed from, besides the bands' settings.
  struct KernelInputs {
    int mode, length, padding, windowType;
    float windowParameter;
    bool operator==(const KernelInputs&) const = default;
  };

  void updateKernels();
  void updateWindowCurve(int firMode);
  void publishKernels(std::unique_ptr<KernelSet> set);
  void releaseRetiredKernels();
  void runConvolution(double** channelBuffers, int frames, int channelCount);
  // In the branch by arrangement, type and bypass: how the audio runs a band. A flat band adds H − 1 = 0
  // there, so the audio keeps it where it is while its ramp to unity plays out.
  bool runsParallel(const EQ& filter) const;
  // What the filter answers (the views draw it, the kernel designs read it): besides, a band whose latest
  // design of its current settings came out flat is serial. Without such a design (the impulse-response
  // modes design no recursive filters) the band counts as it is set.
  bool answersParallel(const EQ& filter, size_t index) const;
  bool applyParallelMembership();
  SettingsSignature signatureOf(const EQ& filter) const;
  void collect();
  void publish();
  void adoptPending();
  void adoptSet(const AudioSet& set);
  void resetAudioSide();
  void prepareBlock(int lanes);
  void finishBlock(int frames);
  void processLanes(double** pieces, int frames, int width, int lane0);
  static std::unique_ptr<EQ> makeBankFilter();

  int bands = kBankBandCount;
  int channels = 0;
  std::unique_ptr<double[]> scratchA, scratchB;
  int scratchCapacity = 0;
  std::vector<std::unique_ptr<double[]>> impulseBuffers;
  std::unique_ptr<double[]> windowCurve;
  std::vector<std::unique_ptr<EQ>> filters;  // entry band × channels + channel
  float sampleRate = 44100.0f;
  std::atomic<bool> convolutionEnabled{false};
  int mode = 0;
  int impulseLength = 8192;
  int compensationLength = 64;
  int padding = 1;
  bool linked = false;
  bool parallel = false;
  bool modeChanged = true;
  WindowShape firWindow;
  WindowShape compensationWindow;

  FilterFactory factory_;
  int arrangement_ = kAllSeries;
  std::vector<SettingsSignature> designedFrom_;
  std::vector<bool> designedOnce_;

  // Design side's newest complete set, and the slot it reaches the audio side through.
  AudioSet design_{};
  HandOver<AudioSet> pending_;

  // Kernel sets: the design side owns every set the audio side may still hold, and frees a set once
  // the audio side has taken a newer one.
  std::vector<std::unique_ptr<KernelSet>> kernelSets_;
  KernelSet* latestKernels_ = nullptr;  // the newest set handed over
  std::atomic<int> latency_{0};         // its delay, for callers on any thread
  std::atomic<KernelSet*> pendingKernels_{nullptr};
  std::atomic<uint64_t> adoptedKernelSerial_{0};
  uint64_t nextKernelSerial_ = 0;
  KernelInputs kernelInputs_{};
  // Per filter (band × channels + channel): the settings and membership its channel's kernel was last
  // designed from. Separate from the filters' dirty flags, which the recursive designs own.
  std::vector<SettingsSignature> kernelFrom_;
  std::vector<char> kernelParallelFrom_;

  // Audio side.
  KernelSet* audioKernels_ = nullptr;
  std::unique_ptr<BandLanes[]> lanes_;
  std::unique_ptr<double[]> work_;  // interleaved lanes of the block (and the parallel branch's input)
  int audioChannels_ = 0;
  int audioMode_ = 0;
  uint32_t audioResetGeneration_ = 0;
  unsigned includedLanes_ = 0;  // channels with a buffer in this block
  bool anyBandRuns_ = false;
  bool bandRuns_[kBankBandCount] = {};
  std::vector<KernelStage> serialStages_;
  std::vector<KernelStage> bandStages_;
  std::vector<KernelStage> fanStages_;
};

// The band filter the bank makes when it is given no factory: the matched design, wrapped so that it
// always designs the band's full response (BankFilter.h).
std::unique_ptr<EQ> makeDefaultBankFilter();

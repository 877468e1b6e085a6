#pragma once
// The factory bank: the twenty programs a new user starts from when there is no default bank yet. They are
// written as settings in units (Hz, dB, Q, dB per octave) and turned into the stored form by the effect
// itself, so the bank follows the effect's tapers and scaling rather than numbers worked out by hand.
#include <string>
#include <vector>

namespace factorybank {

// Band Type values.
enum FactoryBandType : int {
  kPeak = 1,
  kHighPass = 2,
  kLowShelf = 3,
  kHighShelf = 4,
  kLowPass = 5,
  kNotch = 6
};

// Band State values.
enum FactoryBandState : int { kBandOff = 0, kBandBypassed = 1, kBandOn = 2 };

// Band Subtype values (1-based: the first name of each type's list is 1).
inline constexpr int kSubtypeQvn = 1;       // peak, shelves and pass filters
inline constexpr int kPassButterworth = 3;  // high- and low-pass

// Band Groups values: bit 7 is group 1 ... bit 0 group 8. With a stereo pair in mid/side, group 1 is the
// mid channel and group 2 the side channel.
inline constexpr int kAllGroups = 255;
inline constexpr int kGroup1 = 128;
inline constexpr int kGroup2 = 64;

struct FactoryBand {
  int type;
  int subtype;
  float frequency;  // Hz, unshifted
  float gain;       // dB at the program's scale; pass filters and notches take none
  float q;
  float slope;  // dB per octave, 6..48 in steps of 6; only pass filters use it
  int state;
  int groups;
};

// The global settings a program sets, in units; the defaults are the effect's own.
struct FactoryGlobals {
  float gain = 0.0f;    // output gain, dB
  float scale = 18.0f;  // band gains span +-scale dB
  int mode = 0;         // 0 recursive, 1 impulse response
  int irLength = 3;     // impulse length 1024 x 2^irLength
  int irPhase = 4;      // impulse-response phase: 0 linear ... 4 free
  int msState = 8;      // mid/side pairs, stored with the pair bits reversed (8: channels 1 and 2)
};

struct FactoryProgram {
  const char* name;
  FactoryGlobals globals;
  std::vector<FactoryBand> bands;  // bands 1, 2, ... in order; the others stay off
};

// The programs in bank order.
const std::vector<FactoryProgram>& factoryPrograms();

// Authors every program into a new effect (without an editor, whose settings are the user's and not the
// bank's) and answers the bank chunk as plain text with its NUL. Refuses, with a reason in `error`, when
// the new effect did not start from its built-in state (a default or factory bank was found in its
// product folder, so run it with a fresh one) or when a setting does not read back as written (out of its
// range).
bool buildFactoryBank(std::vector<char>& bank, std::string& error);

}  // namespace factorybank

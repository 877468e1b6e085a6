// Mutated chunks (bit flips, cuts, inserted and removed bytes, spliced pieces) fed to the loader a few
// thousand times: nothing may crash, leak or hang (the sanitizer build runs this too), a refused chunk
// changes nothing, and whatever loads leaves a valid state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StateTestDoubles.h"
#include "core/StateChunk.h"

namespace {

// Seeds cut from one randomised plug are damaged round by round and loaded into a second plug,
// whose state is checked after each load. mutate edits a copy of the seed, fuzz takes a snapshot,
// loads the result and compares, and invalidity reads the ranges back through the getters. The six
// runs share the target plug and the generator, so a round starts from whatever earlier rounds
// left behind. Reordering the runs or changing a round count therefore changes the mutations of
// everything after it.
std::vector<char> chunkOf(StatePlug& plug, bool isPreset) {
  void* data = nullptr;
  const std::int32_t size = plug.getChunk(&data, isPreset);
  const char* bytes = static_cast<const char*>(data);
  return std::vector<char>(bytes, bytes + size);
}

// Applies one to four edits, each to the result of the one before. The loop ends early once
// nothing is left, because the edits index into existing bytes; the result can therefore be empty.
std::vector<char> mutate(const std::vector<char>& source, std::mt19937& random) {
  std::vector<char> out = source;
  // Draws an index from 0 to n - 1. For n = 0 the upper bound stays 0, as n - 1 would wrap to the
  // largest size_t.
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n ? n - 1 : 0)(random);
  };
  auto byte = [&] { return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)); };
  const int edits = std::uniform_int_distribution<int>(1, 4)(random);
  for (int e = 0; e < edits && !out.empty(); ++e) {
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
      case 0:  // bit flip
        out[pick(out.size())] ^= static_cast<char>(1 << pick(8));
        break;
      case 1:  // truncation
        out.resize(pick(out.size()));
        break;
      case 2: {  // inserted bytes
        // One more than the size, so that the bytes can also land behind the last one.
        const std::size_t at = pick(out.size() + 1);
        std::vector<char> inserted(1 + pick(16));
        for (char& c : inserted) c = byte();
        out.insert(out.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
        break;
      }
      case 3: {  // removed range
        const std::size_t at = pick(out.size());
        // Between 1 byte and what is left after at: with 10 bytes left, a draw of 40 removes 10.
        const std::size_t n = std::min(out.size() - at, 1 + pick(64));
        out.erase(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + n));
        break;
      }
      case 4: {  // a piece of the chunk copied elsewhere
        const std::size_t from = pick(out.size());
        const std::size_t n = std::min(out.size() - from, 1 + pick(256));
        // The piece needs its own vector: insert must not be given iterators into the vector it is
        // growing.
        std::vector<char> piece(out.begin() + static_cast<long>(from),
                                out.begin() + static_cast<long>(from + n));
        out.insert(out.begin() + static_cast<long>(pick(out.size() + 1)), piece.begin(), piece.end());
        break;
      }
      default:  // a structural character replaced: quotes, brackets, separators, digits
        out[pick(out.size())] = "\"{}[],:-0123456789e."[pick(20)];
        break;
    }
  }
  return out;
}

// What must hold of any state, whatever was loaded.
std::string invalidity(StatePlug& plug) {
  // The range test is negated so that a NaN, for which both comparisons are false, counts as bad.
  // The name needs a NUL within its array, or reading it as a string would run past the end.
  auto badValues = [](const ProgramRecord& r) {
    for (float v : r.values)
      if (!(v >= 0.0f && v <= 1.0f)) return true;
    return std::memchr(r.name, 0, kProgramNameSize) == nullptr;
  };
  for (int i = 0; i < kNumParams; ++i) {
    const float v = plug.getParameter(i);
    if (!(v >= 0.0f && v <= 1.0f)) return "live value " + std::to_string(i);
  }
  for (int p = 0; p < kNumPrograms; ++p) {
    if (badValues(plug.getProgramRecord(p))) return "program " + std::to_string(p);
    for (int b : plug.getBandOrder(p))
      if (b < -1 || b >= kMaxBands) return "band order " + std::to_string(p);
  }
  for (int s = 0; s < kNumABSlots; ++s)
    if (badValues(plug.getABSlotRecord(s))) return "slot " + std::to_string(s);
  for (int g = 0; g < kNumGroups; ++g)
    if (plug.getGroupMask(g) < 0 || plug.getGroupMask(g) > 255) return "group " + std::to_string(g);
  if (plug.getInstanceName().size() > 31) return "instance name";
  // Empty means valid; otherwise the text names the first rule found broken, which the caller's
  // assertion prints.
  return {};
}

void fuzz(StatePlug& plug, const std::vector<char>& seed, bool isPreset, bool recompress, int rounds,
          std::mt19937& random) {
  int loaded = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<char> chunk = mutate(seed, random);
    if (recompress) {
      // The damage then reaches the JSON reader through a sound stream.
      std::vector<char> zipped;
      compressChunk(chunk.data(), chunk.size(), zipped);
      chunk.swap(zipped);
    }
    const StateSnapshot before = StateSnapshot::of(plug);
    // data() of an empty vector may or may not be null, so an empty chunk is passed as a definite
    // null with size 0.
    const std::int32_t answer = plug.setChunk(chunk.empty() ? nullptr : chunk.data(),
                                              static_cast<std::int32_t>(chunk.size()), isPreset);
    if (answer == 0) {
      ASSERT_EQ(StateSnapshot::of(plug).differenceFrom(before), "") << "round " << round;
    } else {
      ASSERT_EQ(answer, static_cast<std::int32_t>(chunk.size()));
      ++loaded;
    }
    ASSERT_EQ(invalidity(plug), "") << "round " << round;
  }
  // The mutations must reach past the first checks some of the time, or this shows nothing.
  if (!isCompressedChunk(seed.data(), seed.size()) || recompress) {
    // Integer division: 1200 rounds need more than 60 loads, 50 rounds more than 2. Compressed
    // seeds that are damaged directly have no minimum.
    EXPECT_GT(loaded, rounds / 20);
  }
}

}  // namespace

TEST(StateFuzz, MutatedChunksNeverBreakTheState) {
  std::mt19937 random(31);
  StatePlug source(nullptr, 4);
  randomiseState(source, random);
  source.setInstanceName("Fuzz");
  const std::vector<char> bankChunk = chunkOf(source, false);
  const std::vector<char> presetChunk = chunkOf(source, true);
  std::vector<char> inflatedPreset, inflatedBank;
  ASSERT_TRUE(inflateChunkData(presetChunk.data(), presetChunk.size(), inflatedPreset));
  ASSERT_TRUE(inflateChunkData(bankChunk.data(), bankChunk.size(), inflatedBank));

  // Filled from the advanced generator, so its content differs from the source's and a partly
  // applied chunk shows up in the comparison.
  StatePlug plug(nullptr, 4);
  randomiseState(plug, random);
  fuzz(plug, bankChunk, false, false, 600, random);
  fuzz(plug, presetChunk, true, false, 600, random);
  fuzz(plug, inflatedPreset, true, false, 1200, random);
  fuzz(plug, inflatedPreset, true, true, 300, random);
  fuzz(plug, inflatedBank, false, false, 150, random);
  fuzz(plug, inflatedBank, false, true, 50, random);
}

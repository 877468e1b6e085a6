// The hand-over slot every audio-side adoption goes through: a scripted table of interleavings (which
// value the audio thread sees, and when a writer is told its value replaced a pending one), then writers
// and the audio thread at full speed, where a torn or stale value would show (and ThreadSanitizer sees
// every access to the slot's storage).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dsp/HandOver.h"

namespace {

// Every word of a value carries its number, so a value made of two writes shows.
struct Value {
  std::array<long, 24> words{};
  void fill(long n) { words.fill(n); }
  bool whole() const {
    for (long w : words) {
      if (w != words[0]) return false;
    }
    return true;
  }
};

struct Interleaving {
  const char* name;
  // Steps in order: "wN" claims, fills N and publishes; "cN" claims and fills N without publishing;
  // "p" publishes the claimed value; "a" is one audio block's adoption.
  std::vector<std::string> steps;
  // What each "a" adopted (0: nothing), and each claim's pending flag, in order.
  std::vector<long> adopted;
  std::vector<bool> wasPending;
};

const Interleaving kInterleavings[] = {
    {"nothing to adopt", {"a"}, {0}, {}},
    {"one value, adopted once", {"w1", "a", "a"}, {1, 0}, {false}},
    {"a newer value replaces a pending one", {"w1", "w2", "a", "a"}, {2, 0}, {false, true}},
    {"adopted values are not pending", {"w1", "a", "w2", "a"}, {1, 2}, {false, false}},
    {"a value being written is skipped until published", {"c1", "a", "p", "a"}, {0, 1}, {false}},
    {"a pending value under rewrite is skipped, then the rewrite arrives",
     {"w1", "c2", "a", "a", "p", "a"},
     {0, 0, 2},
     {false, true}},
    {"the storage keeps the last value for a writer that merges",
     {"w1", "a", "c0", "p", "a"},
     {1, 1},
     {false, false}},
};

}  // namespace

TEST(HandOver, InterleavingsTable) {
  for (const Interleaving& c : kInterleavings) {
    SCOPED_TRACE(c.name);
    HandOver<Value> slot;
    std::vector<long> adopted;
    std::vector<bool> wasPending;
    Value* claimed = nullptr;
    for (const std::string& step : c.steps) {
      if (step == "a") {
        long got = 0;
        slot.adopt([&](const Value& v) {
          EXPECT_TRUE(v.whole());
          got = v.words[0];
        });
        adopted.push_back(got);
      } else if (step == "p") {
        ASSERT_NE(claimed, nullptr);
        slot.publish();
        claimed = nullptr;
      } else {
        bool pending = false;
        Value& v = slot.claim(pending);
        wasPending.push_back(pending);
        const long n = std::stol(step.substr(1));
        // "c0" keeps what the storage holds, as a writer merging with the previous value does.
        if (n != 0) v.fill(n);
        if (step[0] == 'w') {
          slot.publish();
        } else {
          claimed = &v;
        }
      }
    }
    EXPECT_EQ(adopted, c.adopted);
    EXPECT_EQ(wasPending, c.wasPending);
  }
}

namespace {

struct Race {
  const char* name;
  int writers;
  int valuesPerWriter;
  bool audioYields;  // an audio thread that leaves gaps between blocks, or one that spins
};

const Race kRaces[] = {
    {"one writer, busy audio thread", 1, 20000, false},
    {"one writer, idle audio thread", 1, 5000, true},
    {"three writers", 3, 5000, false},
};

}  // namespace

TEST(HandOverConcurrency, ValuesArriveWholeAndInOrder) {
  for (const Race& r : kRaces) {
    SCOPED_TRACE(r.name);
    HandOver<Value> slot;
    std::atomic<int> running{r.writers};
    std::vector<std::thread> writers;
    // Writer w publishes w + 1, w + 1 + writers, ...: each writer's values rise.
    for (int w = 0; w < r.writers; ++w) {
      writers.emplace_back([&, w] {
        for (int i = 0; i < r.valuesPerWriter; ++i) {
          Value& v = slot.claim();
          v.fill(1 + w + static_cast<long>(i) * r.writers);
          slot.publish();
        }
        running.fetch_sub(1);
      });
    }
    std::vector<long> last(static_cast<size_t>(r.writers), 0);
    bool torn = false, backwards = false;
    long adoptions = 0;
    auto take = [&](const Value& v) {
      torn |= !v.whole();
      const long n = v.words[0];
      long& previous = last[static_cast<size_t>((n - 1) % r.writers)];
      backwards |= n <= previous;
      previous = n;
      ++adoptions;
    };
    while (running.load() > 0) {
      slot.adopt(take);
      if (r.audioYields) std::this_thread::yield();
    }
    for (std::thread& t : writers) t.join();
    slot.adopt(take);
    EXPECT_FALSE(torn);
    EXPECT_FALSE(backwards);
    EXPECT_GT(adoptions, 0);
    // Every writer's last value was adopted or replaced by a later one of another writer; the very
    // last publish always arrives.
    const long highest = *std::max_element(last.begin(), last.end());
    EXPECT_GE(highest, static_cast<long>(r.valuesPerWriter - 1) * r.writers + 1);
    EXPECT_FALSE(slot.isPending());
  }
}

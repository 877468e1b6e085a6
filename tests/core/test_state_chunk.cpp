// The byte form of the state: our "ZIP " chunks against an independent zlib reader, streams of other
// writers, piece boundaries of the codec, and chunks that must be refused without touching the state.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StateTestDoubles.h"
#include "core/StateChunk.h"

namespace {

#include "state_zlib_fixture.inc"

std::vector<char> chunkOf(StatePlug& plug, bool isPreset) {
  void* data = nullptr;
  const std::int32_t size = plug.getChunk(&data, isPreset);
  const char* bytes = static_cast<const char*>(data);
  return std::vector<char>(bytes, bytes + size);
}

std::string plainText(StatePlug& plug, bool isPreset) {
  JSONTree tree = plug.buildJSON(isPreset);
  JSONText text(jsonPrintFormatted(tree.get()));
  return std::string(text.get(), std::strlen(text.get()) + 1);  // with its NUL
}

// "ZIP " and the text deflated in one call by zlib's own one-shot writer.
std::vector<char> zipWith(const std::string& text, int level) {
  uLongf size = compressBound(text.size());
  std::vector<char> out(4 + size);
  std::memcpy(out.data(), "ZIP ", 4);
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data() + 4), &size,
                      reinterpret_cast<const Bytef*>(text.data()), text.size(), level),
            Z_OK);
  out.resize(4 + size);
  return out;
}

// Six channels, so that the group names travel too.
constexpr int kChannels = 6;

StatePlug* randomPlug(std::mt19937& random) {
  auto* plug = new StatePlug(nullptr, kChannels);
  randomiseState(*plug, random);
  return plug;
}

}  // namespace

TEST(StateChunk, OwnChunksInflateWithAnIndependentReader) {
  std::mt19937 random(11);
  std::unique_ptr<StatePlug> plug(randomPlug(random));
  for (bool isPreset : {false, true}) {
    SCOPED_TRACE(isPreset ? "preset" : "bank");
    const std::vector<char> chunk = chunkOf(*plug, isPreset);
    ASSERT_GT(chunk.size(), 6u);
    EXPECT_EQ(std::string(chunk.data(), 4), "ZIP ");
    // A zlib header (deflate, 32 KB window, header check) that declares the maximum compression level.
    const unsigned char cmf = static_cast<unsigned char>(chunk[4]),
                        flg = static_cast<unsigned char>(chunk[5]);
    EXPECT_EQ(cmf, 0x78);
    EXPECT_EQ((cmf * 256 + flg) % 31, 0);
    EXPECT_EQ(flg >> 6, 3);

    const std::string expected = plainText(*plug, isPreset);
    std::vector<char> out(expected.size() + 100);
    uLongf outSize = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                         reinterpret_cast<const Bytef*>(chunk.data() + 4), chunk.size() - 4),
              Z_OK);
    ASSERT_EQ(outSize, expected.size());
    EXPECT_EQ(std::string(out.data(), outSize), expected);
    EXPECT_EQ(out[outSize - 1], '\0');
  }
  // A bank is far larger than one piece, so the writer went through many windows.
  EXPECT_GT(plainText(*plug, false).size(), 20 * kChunkPieceSize);
}

TEST(StateChunk, StreamsOfOtherWritersLoad) {
  // Python's zlib, every level, small windows, other strategies, flushed blocks.
  for (const FixtureStream& stream : kFixtureStreams) {
    SCOPED_TRACE(stream.name);
    StatePlug plug;
    std::vector<unsigned char> bytes = stream.bytes;
    ASSERT_EQ(plug.setChunk(bytes.data(), static_cast<std::int32_t>(bytes.size()), true),
              static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(plug.getParameter(kGain), 0.25f);
    EXPECT_EQ(plug.getParameter(kBand1Frequency), 0.75f);
    EXPECT_EQ(plug.getParameter(kBand2Gain), 0.125f);
    EXPECT_STREQ(plug.getProgramRecord(0).name, "Fixture \xC3\xA9");
    const auto order = plug.getBandOrder(0);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)), (std::vector<int>{3, 1, 0, -1, -1}));
    EXPECT_EQ(plug.getGroupMask(0), 3);
  }
  // zlib's one-shot writer at every level, over a whole bank.
  std::mt19937 random(12);
  std::unique_ptr<StatePlug> source(randomPlug(random));
  const std::string text = plainText(*source, false);
  const StateSnapshot expected = StateSnapshot::of(*source);
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE(level);
    StatePlug plug(nullptr, kChannels);
    plug.setGroupNameCount(kChannels);
    std::vector<char> chunk = zipWith(text, level);
    ASSERT_EQ(plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false),
              static_cast<std::int32_t>(chunk.size()));
    EXPECT_EQ(StateSnapshot::of(plug).differenceFrom(expected), "");
  }
}

TEST(StateChunk, CodecRoundTripsAcrossPieceBoundaries) {
  std::mt19937 random(13);
  std::uniform_int_distribution<int> byte(0, 255);
  const std::size_t p = kChunkPieceSize;
  struct Case {
    std::size_t length;
    bool noise;  // incompressible: the output outgrows its first piece at once
  };
  for (Case c : {Case{1, false}, Case{p - 1, false}, Case{p, false}, Case{p + 1, false},
                 Case{3 * p + 5, false}, Case{p, true}, Case{10 * p + 3, true}}) {
    SCOPED_TRACE(c.length);
    std::string plain(c.length, 'a');
    for (std::size_t i = 0; i < c.length; ++i)
      plain[i] = c.noise ? static_cast<char>(byte(random)) : static_cast<char>('a' + i % 7);
    std::vector<char> chunk;
    ASSERT_TRUE(compressChunk(plain.data(), plain.size(), chunk));
    EXPECT_TRUE(isCompressedChunk(chunk.data(), chunk.size()));
    std::vector<char> back;
    ASSERT_TRUE(inflateChunkData(chunk.data(), chunk.size(), back));
    EXPECT_EQ(std::string(back.begin(), back.end()), plain);
  }
}

TEST(StateChunk, InflateChunkHandsOutTheTextAndItsLength) {
  const std::string text = "{\"name\": \"x\"}";
  std::vector<char> chunk = zipWith(text, 6);  // deliberately without a NUL: the length says where it ends
  const char* data = chunk.data();
  std::vector<char> inflated;
  EXPECT_EQ(PlugBaseJSON::inflateChunk(data, static_cast<std::int32_t>(chunk.size()), inflated),
            static_cast<std::int32_t>(text.size()));
  EXPECT_EQ(data, inflated.data());
  EXPECT_EQ(std::string(data, text.size()), text);

  // Plain text and broken streams are handed back as they came.
  for (std::string bytes : {std::string("{\"a\": 1}"), std::string("ZIP \x78\x9c\x01\x02", 8)}) {
    const char* plain = bytes.data();
    EXPECT_EQ(PlugBaseJSON::inflateChunk(plain, static_cast<std::int32_t>(bytes.size()), inflated),
              static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(plain, bytes.data());
    EXPECT_TRUE(inflated.empty());
  }
}

TEST(StateChunk, BrokenChunksAreRefusedAndChangeNothing) {
  std::mt19937 random(14);
  std::unique_ptr<StatePlug> source(randomPlug(random));
  const std::vector<char> good = chunkOf(*source, false);
  const std::string goodText = plainText(*source, false);

  auto cut = [&](std::size_t n) {
    return std::vector<char>(good.begin(), good.begin() + static_cast<long>(n));
  };
  auto flipped = [&](std::size_t at) {
    std::vector<char> c = good;
    c[at] = static_cast<char>(c[at] ^ 0x10);
    return c;
  };
  auto bytes = [](const std::string& s) { return std::vector<char>(s.begin(), s.end()); };
  // A stream that needs a preset dictionary.
  std::vector<char> withDictionary(4 + 256);
  {
    std::memcpy(withDictionary.data(), "ZIP ", 4);
    z_stream s{};
    ASSERT_EQ(deflateInit(&s, 9), Z_OK);
    const char dictionary[] = "parameters";
    deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dictionary), sizeof dictionary - 1);
    const std::string text = "{\"parameters\": {}}";
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size() + 1);
    s.next_out = reinterpret_cast<Bytef*>(withDictionary.data() + 4);
    s.avail_out = 256;
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    withDictionary.resize(4 + s.total_out);
    deflateEnd(&s);
  }
  // More than the cap once inflated (whitespace is valid before the value, so only the cap refuses it).
  const std::vector<char> bomb = zipWith(std::string(kMaxInflatedChunkSize + 1, ' ') + "{}", 9);
  // A raw deflate stream without the zlib wrapper.
  std::vector<char> raw(4 + 256);
  {
    std::memcpy(raw.data(), "ZIP ", 4);
    z_stream s{};
    ASSERT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string text = "{}";
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = 3;
    s.next_out = reinterpret_cast<Bytef*>(raw.data() + 4);
    s.avail_out = 256;
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    raw.resize(4 + s.total_out);
    deflateEnd(&s);
  }

  struct Case {
    const char* name;
    std::vector<char> chunk;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"three bytes of a valid text", bytes(std::string("{}\0", 3))},
      {"magic alone", bytes("ZIP ")},
      {"header only", cut(6)},
      {"stream cut in half", cut(good.size() / 2)},
      {"checksum cut", cut(good.size() - 1)},
      {"byte flipped inside the stream", flipped(good.size() / 3)},
      {"checksum flipped", flipped(good.size() - 2)},
      {"wrong header", flipped(4)},
      {"needs a dictionary", withDictionary},
      {"inflates beyond the cap", bomb},
      {"raw deflate", raw},
      {"plain garbage", bytes("\x01\x02garbage\xff")},
      {"a number", bytes("5 and more")},
      {"an array", bytes("[1, 2, 3]")},
      {"plain text cut", bytes(goodText.substr(0, goodText.size() / 2))},
  };
  for (bool isPreset : {false, true}) {
    // One instance for every case: each refusal must leave it as the case before left it.
    StatePlug plug;
    std::mt19937 again(15);
    randomiseState(plug, again);
    plug.beginEdit(kGain);
    plug.setParameter(kGain, 0.9f);
    plug.endEdit(kGain);  // an undo step, which only a load would clear
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (isPreset ? " (preset)" : " (bank)"));
      const StateSnapshot before = StateSnapshot::of(plug);
      const int updates = plug.updates;
      std::vector<char> chunk = c.chunk;
      EXPECT_EQ(plug.setChunk(chunk.empty() ? nullptr : chunk.data(), static_cast<std::int32_t>(chunk.size()),
                              isPreset),
                0);
      EXPECT_EQ(StateSnapshot::of(plug).differenceFrom(before), "");
      EXPECT_EQ(plug.updates, updates);
      EXPECT_EQ(plug.editorReads, 0);
    }
  }
  StatePlug plug;
  EXPECT_EQ(plug.setChunk(nullptr, 100, false), 0);
  char dummy[8] = "{}";
  EXPECT_EQ(plug.setChunk(dummy, -5, false), 0);
}

// The block frame around the real filter bank, wired as the effect wires it: a flat bank in the
// recursive mode gives mid/side back unchanged; in the linear-phase mode the bypass path keeps to
// the bank's timeline: the bank hears every sample, and bypass hands on the input delayed by the latency
// the bank reports.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "BlockFrameTestRig.h"
#include "core/BlockFrame.h"
#include "dsp/EQBank.h"

namespace {

class BankHost : public BlockFrameHost {
 public:
  explicit BankHost(int channels) {
    bank.setChannels(channels);
    bank.setSampleRate(48000.0f);
    for (int b = 0; b < kBankBandCount; ++b) bank.setBandBypass(1, b, -1);
  }
  bool isBypassed() override { return bypass.load(std::memory_order_relaxed); }
  void processBank(double** channels, int frames, int channelCount) override {
    bank.process(channels, frames, channelCount);
  }
  int handedOverLatency() override { return bank.getLatency(); }
  int playedLatency() override { return bank.getPlayingLatency(); }
  EQBank bank;
  std::atomic<bool> bypass{false};
};

TEST(BlockFrameWithBank, AFlatRecursiveBankGivesMidSideBackUnchanged) {
  BankHost host(2);
  host.bank.setMode(kBankRecursive);
  BlockFrame frame(host);
  frame.prepareBuffers(1024, 2);
  frame.setMidSidePairMask(1);
  const Signal in = noise(2, 6000, 21);
  const Signal out = processStream<float>(frame, in, {2500, 480});
  for (int ch = 0; ch < 2; ++ch)
    for (int t = 0; t < 6000; ++t)
      ASSERT_EQ(out[ch][t], static_cast<double>(static_cast<float>(in[ch][t]))) << t;
}

TEST(BlockFrameWithBank, BypassInTheLinearPhaseModeKeepsTheBanksLatency) {
  BankHost host(2);
  host.bank.setMode(kBankFirLinear);
  const int latency = host.bank.getLatency();
  ASSERT_EQ(latency, 4096);
  BlockFrame frame(host);
  frame.prepareBuffers(1024, 2);
  const std::vector<int> blocks = {1000, 3000, 512};
  const Signal in = noise(2, 60000, 22);
  std::vector<char> bypassed(60000);
  int last = 0;
  bool state = false;
  std::mt19937 random(3);
  const Signal out = processStream<double>(frame, in, blocks, [&](int, int offset) {
    for (int t = last; t < offset; ++t) bypassed[t] = state;
    last = offset;
    state = random() % 2;
    host.bypass = state;
  });
  for (int t = last; t < 60000; ++t) bypassed[t] = state;

  // What the bank alone makes of the whole signal, in the frame's pieces: the processed samples must be
  // exactly that (the bank heard every sample, bypassed or not), the bypassed ones the input delayed by
  // the latency the bank reports.
  BankHost reference(2);
  reference.bank.setMode(kBankFirLinear);
  Signal alone = in;
  for (int offset = 0, block = 0; offset < 60000; ++block) {
    const int n = std::min(blocks[block % blocks.size()], 60000 - offset);
    for (int piece = 0; piece < n; piece += BlockFrame::kMaxPiece) {
      double* channels[] = {alone[0].data() + offset + piece, alone[1].data() + offset + piece};
      reference.processBank(channels, std::min(BlockFrame::kMaxPiece, n - piece), 2);
    }
    offset += n;
  }
  for (int ch = 0; ch < 2; ++ch)
    for (int t = 0; t < 60000; ++t) {
      const double expected = bypassed[t] ? (t >= latency ? in[ch][t - latency] : 0.0) : alone[ch][t];
      ASSERT_EQ(out[ch][t], expected) << ch << " " << t << (bypassed[t] ? " bypassed" : " processed");
    }
}

}  // namespace

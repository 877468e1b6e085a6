// Hosts deliver parameter values on their own threads while the render callback reads them, and effects
// post automation from whichever thread they are on: neither may race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/aax/AAX_CParameter.h"
#include "platform/aax/host/AAXHostServices.h"

namespace {

class NoText final : public AAX_IDisplayDelegate<float> {
 public:
  std::unique_ptr<AAX_IDisplayDelegate<float>> Clone() const override { return std::make_unique<NoText>(); }
  bool ValueToString(float, AAX_CString*) const override { return false; }
  bool ValueToString(float, int32_t, AAX_CString*) const override { return false; }
  bool StringToValue(const AAX_CString&, float*) const override { return false; }
};

}  // namespace

TEST(AAXConcurrency, ValuesReadWhileTheHostDeliversThem) {
  AAX_CParameter<float> gain("gain", AAX_CString("Gain"), 0.0f, AAX_CLinearTaperDelegate<float>(0, 1),
                             NoText(), true);
  AAX_CParameter<bool> bypass("MasterBypassID", AAX_CString("Master Bypass"), false,
                              AAX_CBinaryTaperDelegate<bool>(),
                              AAX_CBinaryDisplayDelegate<bool>("on", "bypass"), true);
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 0; i < 20000; ++i) {
      gain.UpdateNormalizedValue((i % 101) / 100.0);
      bypass.UpdateNormalizedValue(i % 2);
    }
    done = true;
  });
  // The audio side: every value it sees is one the host stored whole.
  int reads = 0;
  while (!done || reads < 100) {
    const float g = gain.GetValue();
    ASSERT_GE(g, 0.0f);
    ASSERT_LE(g, 1.0f);
    bool b = false;
    ASSERT_TRUE(bypass.GetValueAsBool(&b));
    ++reads;
  }
  host.join();
  EXPECT_FLOAT_EQ(gain.GetValue(), (19999 % 101) / 100.0f);
}

TEST(AAXConcurrency, AutomationPostedFromSeveralThreads) {
  aaxhost::AutomationRecorder automation;
  automation.RegisterParameter("a");
  constexpr int kPerThread = 2000;
  std::thread threads[3];
  for (auto& t : threads)
    t = std::thread([&] {
      for (int i = 0; i < kPerThread; ++i) {
        automation.PostTouchRequest("a");
        automation.PostSetValueRequest("a", 0.5);
        automation.PostReleaseRequest("a");
      }
    });
  size_t delivered = 0;
  for (int i = 0; i < 100; ++i) delivered += automation.takePending().size();
  for (auto& t : threads) t.join();
  delivered += automation.takePending().size();
  EXPECT_EQ(delivered, 3u * kPerThread);
  EXPECT_EQ(automation.events().size(), 9u * kPerThread);
  EXPECT_FALSE(automation.isTouched("a"));
}

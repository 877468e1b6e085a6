// Hosts fetch chunks on threads of their own while the user edits: every fetch must hand out a whole,
// loadable bank (the state as it was at some moment of the fetch), whatever the other threads do.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AdapterTestEffect.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "platform/aax/host/AAXHostServices.h"

std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  return std::make_unique<AdapterTestEffect>(host);
}

namespace {

TEST(AdapterChunkConcurrency, EveryFetchIsAWholeBankWhileEditsGoOn) {
  aaxhost::HostController controller(48000.0f, AAX_StemFormat_Stereo, AAX_StemFormat_Stereo);
  auto parameters = aaxhost::UnknownPtr<AAXWrap_Parameters>::adopt(new AAXWrap_Parameters());
  controller.setEffectParameters(parameters.get());
  ASSERT_EQ(parameters->Initialize(&controller), AAX_SUCCESS);

  std::atomic<bool> stop{false};
  std::atomic<int> refused{0}, unloadable{0};
  // Edits change the chunk's length by a few bytes (more digits in a value); the room the hosts make has
  // more to spare than that, so no fetch may be refused.
  std::thread editor([&] {
    for (int i = 0; !stop.load(); ++i)
      parameters->UpdateParameterNormalizedValue(parameters->parameterID(kBand1Gain + (i % 7)).c_str(),
                                                 (i % 2) ? 0.5 : 0.123456789, AAX_EUpdateSource::Parameter);
  });
  std::vector<std::thread> hosts;
  for (int t = 0; t < 3; ++t)
    hosts.emplace_back([&] {
      for (int n = 0; n < 40; ++n) {
        std::uint32_t size = 0;
        parameters->GetChunkSize(kHalvorstineChunkID, &size);
        std::vector<std::uint8_t> room(size + 256);
        AAX_SPlugInChunk chunk;
        chunk.capacity = static_cast<std::uint32_t>(room.size());
        chunk.data = room.data();
        if (parameters->GetChunk(kHalvorstineChunkID, &chunk) != AAX_SUCCESS || chunk.size == 0) {
          ++refused;
          continue;
        }
        // A chunk that reads whole is one the effect would take.
        AdapterTestEffect probe(nullptr);
        if (probe.setChunk(room.data(), static_cast<std::int32_t>(chunk.size), false) !=
            static_cast<std::int32_t>(chunk.size))
          ++unloadable;
      }
    });
  for (std::thread& h : hosts) h.join();
  stop = true;
  editor.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(unloadable.load(), 0);
}

}  // namespace

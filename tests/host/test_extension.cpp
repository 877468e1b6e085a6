// The host extension's contract, checked through the in-process host on each plug-in library that
// exports it, without knowing its parameters: look-ups that agree with the parameter list, texts that
// honour their buffer, refusals that change nothing, and rendered time that never goes back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/host/AAXHostInstance.h"
#include "platform/aax/host/AAXHostLibrary.h"
#include "platform/aax/host/HostExtension.h"
#include "support/TestSupport.h"

namespace {

class HostExtensionContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string error;
    home_ = std::make_unique<testsupport::ScopedTempHome>();
    library_ = aaxhost::Library::load(GetParam(), &error);
    ASSERT_TRUE(library_) << error;
    ASSERT_FALSE(library_->description().effects.empty());
    instance_ = aaxhost::Instance::create(library_, library_->description().effects.front().effectID,
                                          AAX_StemFormat_Stereo, 48000, &error);
    ASSERT_TRUE(instance_) << error;
    void* entry = library_->symbol(HALVORSTINE_HOST_EXTENSION_SYMBOL);
    ASSERT_NE(entry, nullptr);
    calls_ = reinterpret_cast<HalvorstineHostExtensionProc>(entry)();
    ASSERT_NE(calls_, nullptr);
    list_ = instance_->parameterList();
  }
  void* handle() const { return &instance_->parameters(); }
  std::vector<double> values() const {
    std::vector<double> v;
    for (const auto& p : list_) v.push_back(*instance_->parameter(p.id));
    return v;
  }

  // The effect may write its default bank at construction; never into the real home.
  std::unique_ptr<testsupport::ScopedTempHome> home_;
  std::shared_ptr<aaxhost::Library> library_;
  std::unique_ptr<aaxhost::Instance> instance_;
  const HalvorstineHostCalls* calls_ = nullptr;
  std::vector<aaxhost::ParameterInfo> list_;
};

TEST_P(HostExtensionContract, TableAndLookUpsAgreeWithTheParameterList) {
  EXPECT_EQ(calls_->version, uint32_t(HALVORSTINE_HOST_EXTENSION_VERSION));
  EXPECT_GE(calls_->size, sizeof(HalvorstineHostCalls));
  const int32_t count = static_cast<int32_t>(list_.size());
  int tagged = 0;
  for (const aaxhost::ParameterInfo& p : list_) {
    SCOPED_TRACE(p.name);
    char tag[64] = "untouched";
    const int32_t length = calls_->parameterTagName(handle(), p.index, tag, sizeof tag);
    if (length >= 0) {
      ++tagged;
      EXPECT_EQ(length, static_cast<int32_t>(std::string(tag).size()));
      EXPECT_EQ(calls_->parameterIndex(handle(), tag), p.index);
    } else {
      EXPECT_EQ(length, HALVORSTINE_HOST_UNKNOWN);
    }
    const int32_t byName = calls_->parameterIndex(handle(), p.name.c_str());
    EXPECT_TRUE(byName == p.index || byName == HALVORSTINE_HOST_UNKNOWN) << byName;
    EXPECT_GE(calls_->parameterLabel(handle(), p.index, nullptr, 0), 0);
  }
  EXPECT_GT(tagged, 0);
  EXPECT_EQ(calls_->parameterIndex(handle(), "no such parameter"), HALVORSTINE_HOST_UNKNOWN);

  // Bad arguments are refused, never followed.
  char text[16];
  double n = 0;
  EXPECT_EQ(calls_->parameterIndex(nullptr, "x"), HALVORSTINE_HOST_BAD_ARGUMENT);
  EXPECT_EQ(calls_->parameterIndex(handle(), nullptr), HALVORSTINE_HOST_BAD_ARGUMENT);
  for (int32_t index : {-1, count}) {
    EXPECT_EQ(calls_->parameterLabel(handle(), index, text, sizeof text), HALVORSTINE_HOST_BAD_ARGUMENT);
    EXPECT_EQ(calls_->parameterTagName(handle(), index, text, sizeof text), HALVORSTINE_HOST_BAD_ARGUMENT);
    EXPECT_EQ(calls_->valueToNormalised(handle(), index, 0, &n), HALVORSTINE_HOST_BAD_ARGUMENT);
  }
  EXPECT_EQ(calls_->valueToNormalised(handle(), 0, 0, nullptr), HALVORSTINE_HOST_BAD_ARGUMENT);
  EXPECT_EQ(calls_->programCount(nullptr), HALVORSTINE_HOST_BAD_ARGUMENT);
  EXPECT_EQ(calls_->setRenderedTime(nullptr, 0), HALVORSTINE_HOST_BAD_ARGUMENT);
}

TEST_P(HostExtensionContract, TextsHonourTheirBufferAndAnswerTheWholeLength) {
  // The first tag name long enough to be cut.
  int32_t index = -1, length = 0;
  for (const aaxhost::ParameterInfo& p : list_) {
    length = calls_->parameterTagName(handle(), p.index, nullptr, 0);
    if (length >= 3) {
      index = p.index;
      break;
    }
  }
  ASSERT_GE(index, 0);
  char whole[128] = {};
  ASSERT_EQ(calls_->parameterTagName(handle(), index, whole, sizeof whole), length);
  char cut[8];
  std::fill(std::begin(cut), std::end(cut), '#');
  EXPECT_EQ(calls_->parameterTagName(handle(), index, cut, 3), length);
  EXPECT_EQ(std::string(cut), std::string(whole, 2));  // two characters and the NUL
  EXPECT_EQ(cut[3], '#');                              // nothing past the capacity
  std::fill(std::begin(cut), std::end(cut), '#');
  EXPECT_EQ(calls_->parameterTagName(handle(), index, cut, 0), length);
  EXPECT_EQ(cut[0], '#');
}

TEST_P(HostExtensionContract, RefusalsChangeNothing) {
  testsupport::TempDir dir;
  const std::string missing = (dir.path() / "missing.hvp").string();
  const std::string garbage = (dir.path() / "garbage.hvp").string();
  std::ofstream(garbage) << "no state in here";
  const std::vector<double> before = values();
  double n = 0.123;
  EXPECT_EQ(calls_->valueToNormalised(handle(), 0, NAN, &n), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(calls_->loadPresetFile(handle(), missing.c_str()), HALVORSTINE_HOST_UNREADABLE);
  EXPECT_EQ(calls_->loadBankFile(handle(), missing.c_str()), HALVORSTINE_HOST_UNREADABLE);
  EXPECT_EQ(calls_->loadPresetFile(handle(), garbage.c_str()), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(calls_->loadBankFile(handle(), garbage.c_str()), HALVORSTINE_HOST_REFUSED);
  const int32_t programs = calls_->programCount(handle());
  ASSERT_GT(programs, 0);
  EXPECT_EQ(calls_->setProgram(handle(), -1), HALVORSTINE_HOST_UNKNOWN);
  EXPECT_EQ(calls_->setProgram(handle(), programs), HALVORSTINE_HOST_UNKNOWN);
  EXPECT_EQ(calls_->programName(handle(), programs, nullptr, 0), HALVORSTINE_HOST_UNKNOWN);
  // A conversion only answers; the host delivers.
  for (const aaxhost::ParameterInfo& p : list_) calls_->valueToNormalised(handle(), p.index, 1.0, &n);
  instance_->deliverAutomation();
  EXPECT_EQ(values(), before);
  EXPECT_TRUE(instance_->automation().events().empty());
}

TEST_P(HostExtensionContract, ProgramsReachTheHostAsAutomation) {
  const int32_t programs = calls_->programCount(handle());
  ASSERT_GT(programs, 1);
  for (int32_t p = 0; p < programs; ++p) EXPECT_GE(calls_->programName(handle(), p, nullptr, 0), 0);
  ASSERT_EQ(calls_->setProgram(handle(), programs - 1), HALVORSTINE_HOST_OK);
  instance_->deliverAutomation();
  // Every value of the program was reported as a gesture the host can record.
  int sets = 0;
  for (const auto& e : instance_->automation().events())
    sets += e.kind == aaxhost::AutomationEvent::Kind::Set;
  EXPECT_GT(sets, 0);
  EXPECT_TRUE(instance_->automation().takePending().empty());
}

TEST_P(HostExtensionContract, RenderedTimeNeverGoesBack) {
  EXPECT_EQ(calls_->setRenderedTime(handle(), 0), HALVORSTINE_HOST_OK);
  EXPECT_EQ(calls_->setRenderedTime(handle(), 30), HALVORSTINE_HOST_OK);
  EXPECT_EQ(calls_->setRenderedTime(handle(), 30), HALVORSTINE_HOST_OK);
  EXPECT_EQ(calls_->setRenderedTime(handle(), 20), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(calls_->setRenderedTime(handle(), 40), HALVORSTINE_HOST_OK);
}

INSTANTIATE_TEST_SUITE_P(Libraries, HostExtensionContract,
                         ::testing::Values(FAKE_EQ_PLUGIN_PATH, HALVORSTINE_PLUGIN_PATH),
                         [](const auto& info) { return info.index == 0 ? "TestPlugin" : "PluginLibrary"; });

}  // namespace

// The host extension's editor messages on the plug-in library, through the in-process host: refused
// without an open editor, a UI preference set by choice text or index (read back from the saved state), a
// GUI message that reaches the editor's dispatch (the setup window opens, as its button opens it), a
// pointer move, and a table of what is refused with which code.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/host/AAXHostInstance.h"
#include "platform/aax/host/AAXHostLibrary.h"
#include "platform/aax/host/AAXHostServices.h"
#include "platform/aax/host/HostExtension.h"
#include "platform/gui/PlatformWindow.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"

namespace {

// The last picture the headless editor presented.
struct Picture {
  std::vector<uint8_t> bgra;
  int32_t width = 0, height = 0, stride = 0;
  static void receive(void* user, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    auto* self = static_cast<Picture*>(user);
    self->bgra.assign(pixels, pixels + std::size_t(stride) * std::size_t(height));
    self->width = width;
    self->height = height;
    self->stride = stride;
  }
  uint32_t at(int32_t x, int32_t y) const {
    const uint8_t* p = bgra.data() + std::size_t(y) * std::size_t(stride) + 4u * std::size_t(x);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
};

// A state chunk's JSON text, inflated when it is stored compressed.
std::string chunkText(const std::vector<uint8_t>& chunk) {
  if (chunk.size() < 4 || std::memcmp(chunk.data(), "ZIP ", 4) != 0)
    return std::string(chunk.begin(), chunk.end());
  std::string text;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = const_cast<Bytef*>(chunk.data() + 4);
  z.avail_in = static_cast<uInt>(chunk.size() - 4);
  char buffer[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    text.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return text;
}

class EditorMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library_ = aaxhost::Library::load(HALVORSTINE_PLUGIN_PATH, &error);
    ASSERT_TRUE(library_) << error;
    instance_ = aaxhost::Instance::create(library_, library_->description().effects.front().effectID,
                                          AAX_StemFormat_Stereo, 48000, &error);
    ASSERT_TRUE(instance_) << error;
    calls_ =
        reinterpret_cast<HalvorstineHostExtensionProc>(library_->symbol(HALVORSTINE_HOST_EXTENSION_SYMBOL))();
    ASSERT_GE(calls_->version, 3u);
    ASSERT_GE(calls_->size, sizeof(HalvorstineHostCalls));
    ASSERT_NE(calls_->editorMessage, nullptr);
    ASSERT_EQ(calls_->setRenderedTime(handle(), 0), HALVORSTINE_HOST_OK);
    parent_.kind = VSTGUI::PlatformParent::kHeadless;
    parent_.present = &Picture::receive;
    parent_.presentUser = &picture_;
  }
  void TearDown() override {
    if (instance_ && instance_->editor() != nullptr) instance_->destroyEditor();
  }
  void open() {
    ASSERT_EQ(instance_->createEditor(), AAX_SUCCESS);
    container_ = aaxhost::UnknownPtr<aaxhost::HostViewContainer>::adopt(
        new aaxhost::HostViewContainer(AAX_EViewContainerType::NativeWindow, &parent_));
    ASSERT_EQ(instance_->setEditorContainer(container_.get()), AAX_SUCCESS);
    idle(200);
  }
  // The host's idle over `ms` of its clock.
  void idle(uint64_t ms) {
    for (uint64_t t = 0; t < ms; t += 10) {
      now_ += 10;
      calls_->setRenderedTime(handle(), now_);
      instance_->editorIdle();
    }
  }
  int32_t tell(int32_t kind, const char* name, const char* text = "") {
    return calls_->editorMessage(handle(), kind, name, text);
  }
  void* handle() const { return &instance_->parameters(); }
  // The value of a UI preference in the bank-form state.
  int preference(const char* section, const char* name) {
    std::vector<uint8_t> chunk(size_t(calls_->stateChunk(handle(), 0, nullptr, 0)));
    calls_->stateChunk(handle(), 0, chunk.data(), chunk.size());
    const std::string text = chunkText(chunk);
    std::size_t at = text.find("\"uiprefs\"");
    at = text.find("\"" + std::string(section) + "\"", at);
    at = text.find("\"" + std::string(name) + "\"", at);
    at = text.find("\"value\"", at);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + text.find(':', at) + 1);
  }

  // A home with a default bank, so the editor opens on its main page rather than the first-run wizard.
  testsupport::EditorHarness home_{testsupport::EditorHarness::plugEditorOptions()};
  std::shared_ptr<aaxhost::Library> library_;
  std::unique_ptr<aaxhost::Instance> instance_;
  const HalvorstineHostCalls* calls_ = nullptr;
  VSTGUI::PlatformParent parent_;
  Picture picture_;
  aaxhost::UnknownPtr<aaxhost::HostViewContainer> container_;
  uint64_t now_ = 0;
};

TEST_F(EditorMessages, AreRefusedWhileNoEditorIsOpen) {
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Scrollbar", "Off"), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_GUI_MESSAGE, "kGUISetup", "1"), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_POINTER, "1,1"), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(calls_->editorMessage(nullptr, HALVORSTINE_EDITOR_POINTER, "1,1", ""),
            HALVORSTINE_HOST_BAD_ARGUMENT);
}

TEST_F(EditorMessages, AUiPreferenceTakesItsChoiceByTextOrIndex) {
  open();
  ASSERT_EQ(preference("Graph", "Scrollbar"), 1);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Scrollbar", "Off"), HALVORSTINE_HOST_OK);
  EXPECT_EQ(preference("Graph", "Scrollbar"), 0);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_UI_PREFERENCE, "graph/scrollbar", "ON"), HALVORSTINE_HOST_OK);
  EXPECT_EQ(preference("Graph", "Scrollbar"), 1);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Range", "5"), HALVORSTINE_HOST_OK);
  EXPECT_EQ(preference("Graph", "Range"), 5);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Range", "36"), HALVORSTINE_HOST_OK);  // its text
  EXPECT_EQ(preference("Graph", "Range"), 5);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Range", "12"), HALVORSTINE_HOST_OK);
  EXPECT_EQ(preference("Graph", "Range"), 2);
}

TEST_F(EditorMessages, AGuiMessageReachesTheEditorsDispatch) {
  open();
  const auto before = picture_.bgra;
  ASSERT_FALSE(before.empty());
  // Not an action of the tag table: forwarded to the effect, which sends it back to every control with
  // the tag, so the setup window opens over the graph.
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_GUI_MESSAGE, "kGUISetup", "1"), HALVORSTINE_HOST_OK);
  idle(200);
  EXPECT_NE(picture_.bgra, before);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_GUI_MESSAGE, "kGUISetup", "0"), HALVORSTINE_HOST_OK);
  idle(200);
  EXPECT_EQ(picture_.bgra, before);
  // By number too.
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_GUI_MESSAGE, std::to_string(501).c_str(), "0"), HALVORSTINE_HOST_OK);
  EXPECT_EQ(tell(HALVORSTINE_EDITOR_POINTER, "300,200"), HALVORSTINE_HOST_OK);
  idle(50);
}

TEST_F(EditorMessages, RefusalsAnswerTheirCodes) {
  open();
  const struct {
    int32_t kind;
    const char* name;
    const char* text;
    int32_t result;
  } table[] = {
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph", "On", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Nothing", "On", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Nowhere/Scrollbar", "On", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Scrollbar", "Maybe", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Scrollbar", "2", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Scrollbar", "-1", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Scrollbar", "", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_UI_PREFERENCE, "Graph/Scrollbar", nullptr, HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_GUI_MESSAGE, "kNoSuchTag", "1", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_GUI_MESSAGE, "kGain", "1", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_GUI_MESSAGE, "499", "1", HALVORSTINE_HOST_UNKNOWN},
      {HALVORSTINE_EDITOR_GUI_MESSAGE, "kGUISetup", "one", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_GUI_MESSAGE, "kGUISetup", "nan", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_GUI_MESSAGE, "kGUISetup", "1x", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_GUI_MESSAGE, "kGUISetup", nullptr, HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_POINTER, "3", "", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_POINTER, "a,b", "", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_POINTER, "1, 2", "", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_POINTER, "1,99999999999", "", HALVORSTINE_HOST_BAD_ARGUMENT},
      {99, "1,1", "", HALVORSTINE_HOST_BAD_ARGUMENT},
      {HALVORSTINE_EDITOR_POINTER, nullptr, "", HALVORSTINE_HOST_BAD_ARGUMENT},
  };
  const int scrollbar = preference("Graph", "Scrollbar");
  for (const auto& row : table) {
    EXPECT_EQ(tell(row.kind, row.name, row.text), row.result)
        << row.kind << " " << (row.name ? row.name : "(null)") << "=" << (row.text ? row.text : "(null)");
  }
  EXPECT_EQ(preference("Graph", "Scrollbar"), scrollbar) << "a refusal changes nothing";
}

}  // namespace

// halvorstine-host editor: the effect's editor through its GUI procedure, drawn headlessly into a PNG
// file or shown in a window of the host's own.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "AudioFiles.h"
#include "CommandLine.h"
#include "Commands.h"
#include "PluginSession.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/PlatformWindow.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace cli {

namespace {

constexpr uint64_t kTimerStepMs = 10;
// The picture is taken once this much of the effect's clock has passed without a new one (the editor
// refreshes at 30 Hz, so this spans three refreshes).
constexpr uint64_t kSettledMs = 100;
constexpr uint64_t kGiveUpMs = 10000;
constexpr int kWindowFps = 30;

// The last picture a headless frame presented, and how often it changed.
struct Picture {
  std::vector<uint8_t> bgra;
  int32_t width = 0, height = 0, stride = 0;
  int changes = 0;

  static void receive(void* user, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    auto* self = static_cast<Picture*>(user);
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < 4 * width) return;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (width == self->width && height == self->height && stride == self->stride &&
        std::memcmp(self->bgra.data(), pixels, bytes) == 0)
      return;
    self->bgra.assign(pixels, pixels + bytes);
    self->width = width;
    self->height = height;
    self->stride = stride;
    ++self->changes;
  }
};

void openEditor(aaxhost::Instance& instance, AAX_IViewContainer* container) {
  if (instance.createEditor() != AAX_SUCCESS)
    throw UsageError("the plug-in library has no editor (no GUI procedure)");
  if (instance.setEditorContainer(container) != AAX_SUCCESS) throw UsageError("the editor did not open");
}

// What the user asked the open editor to be told, checked before anything loads: a UI preference, a GUI
// message or a pointer move, in the order given.
struct EditorMessage {
  int32_t kind;
  std::string option;  // as typed, for messages
  std::string name;
  std::string text;
};

std::pair<std::string, std::string> splitAssignment(const std::string& value, const std::string& option,
                                                    const char* form) {
  const std::size_t eq = value.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == value.size())
    throw UsageError(option + " wants " + form + ": '" + value + "'");
  return {value.substr(0, eq), value.substr(eq + 1)};
}

std::vector<EditorMessage> editorMessages(const Arguments& args) {
  std::vector<EditorMessage> messages;
  for (const auto& [option, value] : args.options) {
    const std::string typed = option + " " + value;
    if (option == "--ui") {
      auto [path, choice] = splitAssignment(value, option, "SECTION/NAME=CHOICE");
      const std::size_t slash = path.find('/');
      if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        throw UsageError("--ui wants SECTION/NAME=CHOICE: '" + value + "'");
      messages.push_back({HALVORSTINE_EDITOR_UI_PREFERENCE, typed, path, choice});
    } else if (option == "--gui") {
      auto [tag, number] = splitAssignment(value, option, "TAG=VALUE");
      parseNumber(number, "--gui " + tag);
      messages.push_back({HALVORSTINE_EDITOR_GUI_MESSAGE, typed, tag, number});
    } else if (option == "--pointer") {
      const std::size_t comma = value.find(',');
      if (comma == std::string::npos) throw UsageError("--pointer wants X,Y: '" + value + "'");
      const int64_t x = parseInteger(value.substr(0, comma), "--pointer X", -32768, 32767);
      const int64_t y = parseInteger(value.substr(comma + 1), "--pointer Y", -32768, 32767);
      messages.push_back(
          {HALVORSTINE_EDITOR_POINTER, typed, std::to_string(x) + "," + std::to_string(y), ""});
    }
  }
  return messages;
}

// Tells the open editor each message, with an idle after each; UsageError for one the effect refuses.
void sendEditorMessages(const PluginSession& session, EffectControl& control, aaxhost::Instance& instance,
                        const std::vector<EditorMessage>& messages) {
  if (messages.empty()) return;
  const HalvorstineHostCalls* calls = session.extension();
  if (!calls || calls->version < 3 || calls->size < sizeof(HalvorstineHostCalls) || !calls->editorMessage)
    throw UsageError(messages.front().option + ": the plug-in library cannot be told (no editor messages)");
  for (const EditorMessage& m : messages) {
    const int32_t result = calls->editorMessage(control.handle(), m.kind, m.name.c_str(), m.text.c_str());
    if (result == HALVORSTINE_HOST_UNKNOWN)
      throw UsageError(
          m.option + ": " +
          (m.kind == HALVORSTINE_EDITOR_UI_PREFERENCE ? "no such preference or choice" : "no such GUI tag"));
    if (result != HALVORSTINE_HOST_OK) throw UsageError(m.option + ": the editor refused it");
    control.advanceClockTo(control.clock() + kTimerStepMs);
    instance.editorIdle();
  }
}

// Renders the input file through the instance, the editor idling on the rendered time.
int64_t renderInput(SoundReader& reader, aaxhost::Instance& instance) {
  constexpr int64_t kBlock = 480;
  const int channels = reader.channels();
  std::vector<float> interleaved(static_cast<std::size_t>(kBlock) * channels);
  std::vector<std::vector<float>> buffers(channels, std::vector<float>(kBlock, 0.0f));
  std::vector<float*> pointers;
  for (auto& b : buffers) pointers.push_back(b.data());
  int64_t rendered = 0;
  for (int64_t n; (n = reader.read(interleaved.data(), kBlock)) > 0; rendered += n) {
    for (int c = 0; c < channels; ++c)
      for (int64_t i = 0; i < n; ++i) buffers[c][i] = interleaved[i * channels + c];
    instance.render(pointers.data(), pointers.data(), static_cast<int32_t>(n));
    instance.editorIdle();
  }
  return rendered;
}

uint64_t monotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// The host's own top-level window, which the editor's window goes in.
class HostWindow {
 public:
  HostWindow() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw UsageError("cannot open the X display (is DISPLAY set?)");
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 1, 1, 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    XStoreName(display_, window_, "Halvorstine");
    XSelectInput(display_, window_, StructureNotifyMask);
    deleteAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteAtom_, 1);
  }
  ~HostWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  unsigned long id() const { return window_; }
  void resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
      hints->flags = PMinSize | PMaxSize;
      hints->min_width = hints->max_width = width;
      hints->min_height = hints->max_height = height;
      XSetWMNormalHints(display_, window_, hints);
      XFree(hints);
    }
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
  }
  void show() {
    XMapWindow(display_, window_);
    XFlush(display_);
  }
  // Handles what arrived; false once the window manager asked to close the window.
  bool pump() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom_)
        closed_ = true;
      if (event.type == DestroyNotify && event.xdestroywindow.window == window_) closed_ = true;
    }
    return !closed_;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom deleteAtom_ = 0;
  bool closed_ = false;
};

void sizeFromEditor(aaxhost::Instance& instance, HostWindow& window) {
  AAX_Size size;
  if (instance.editor()->GetViewSize(&size) == AAX_SUCCESS)
    window.resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

int drawToPng(const Arguments& args, const std::string& outPath) {
  // Made first, so a file that cannot be written is refused before the library loads.
  std::error_code error;
  if (std::filesystem::is_directory(outPath, error))
    throw UsageError("cannot write " + outPath + ": a folder");
  PendingFile pending(outPath);
  Picture picture;
  VSTGUI::PlatformParent parent;
  parent.kind = VSTGUI::PlatformParent::kHeadless;
  parent.present = &Picture::receive;
  parent.presentUser = &picture;

  const std::vector<EditorMessage> messages = editorMessages(args);
  std::optional<SoundReader> input;
  if (auto path = args.last("--input")) input.emplace(*path);

  PluginSession session(pluginPath(args));
  AAX_EStemFormat stem = inspectionFormat(session, args);
  double rate = 48000;
  if (input) {
    rate = input->sampleRate();
    if (!args.has("--stem")) stem = stemFormatFor(input->channels());
    if (AAX_StemFormatChannelCount(stem) != input->channels())
      throw UsageError(std::string("--stem ") + stemName(stem) + " has " +
                       std::to_string(AAX_StemFormatChannelCount(stem)) + " channels but " +
                       *args.last("--input") + " has " + std::to_string(input->channels()));
  }
  const auto instance = session.createInstance(stem, rate);
  EffectControl control(session, *instance);
  control.applyStateOptions(args);
  control.driveClockFromRenderedTime();
  auto container = aaxhost::UnknownPtr<aaxhost::HostViewContainer>::adopt(
      new aaxhost::HostViewContainer(AAX_EViewContainerType::NativeWindow, &parent));
  openEditor(*instance, container.get());
  const int64_t inputFrames = input ? renderInput(*input, *instance) : -1;
  sendEditorMessages(session, control, *instance, messages);

  const uint64_t start = control.clock();
  uint64_t lastChange = start;
  int seen = 0;
  bool settled = false;
  while (control.clock() - start < kGiveUpMs) {
    control.advanceClockTo(control.clock() + kTimerStepMs);
    instance->editorIdle();
    if (picture.changes != seen) {
      seen = picture.changes;
      lastChange = control.clock();
    } else if (seen > 0 && control.clock() - lastChange >= kSettledMs) {
      settled = true;
      break;
    }
  }
  instance->destroyEditor();
  if (seen == 0) throw UsageError("the editor drew nothing");
  if (!VSTGUI::writePng(pending.path().c_str(), picture.bgra.data(), picture.width, picture.height,
                        picture.stride))
    throw UsageError("cannot write " + outPath);
  pending.commit();
  if (input)
    std::printf("rendered %s first (%lld samples at %d Hz, %s)\n", args.last("--input")->c_str(),
                static_cast<long long>(inputFrames), input->sampleRate(), stemName(stem));
  std::printf("drew the editor of %s (%d x %d) to %s%s\n", session.effect().effectID.c_str(), picture.width,
              picture.height, outPath.c_str(), settled ? "" : " (it was still changing)");
  return 0;
}

int showWindow(const Arguments& args, std::optional<int64_t> frames) {
  HostWindow window;
  VSTGUI::PlatformParent parent;
  parent.kind = VSTGUI::PlatformParent::kX11;
  parent.x11ParentWindow = window.id();

  const std::vector<EditorMessage> messages = editorMessages(args);
  PluginSession session(pluginPath(args));
  const auto instance = session.createInstance(inspectionFormat(session, args), 48000);
  EffectControl control(session, *instance);
  control.applyStateOptions(args);
  const uint64_t start = monotonicMs();
  control.advanceClockTo(0);
  auto container = aaxhost::UnknownPtr<aaxhost::HostViewContainer>::adopt(
      new aaxhost::HostViewContainer(AAX_EViewContainerType::NativeWindow, &parent));
  container->onSize = [&window](const AAX_Size& size) {
    window.resize(static_cast<int>(size.width), static_cast<int>(size.height));
  };
  openEditor(*instance, container.get());
  sendEditorMessages(session, control, *instance, messages);
  sizeFromEditor(*instance, window);
  window.show();
  std::printf("editor window 0x%lx\n", window.id());
  std::fflush(stdout);

  const auto period = std::chrono::microseconds(1000000 / kWindowFps);
  auto next = std::chrono::steady_clock::now();
  int64_t shown = 0;
  while (window.pump() && (!frames || shown < *frames)) {
    control.advanceClockTo(monotonicMs() - start);
    instance->editorIdle();
    ++shown;
    next += period;
    std::this_thread::sleep_until(next);
  }
  instance->destroyEditor();
  std::printf("closed the editor after %lld frames\n", static_cast<long long>(shown));
  return 0;
}

}  // namespace

int editorCommand(const std::vector<std::string>& words) {
  const Arguments args =
      parseArguments(words,
                     {"--plugin", "--stem", "--preset", "--bank", "--program", "--set", "--setn", "--png",
                      "--frames", "--input", "--ui", "--gui", "--pointer"},
                     {"--window", "--bypass"});
  if (!args.positional.empty()) throw UsageError("unexpected argument '" + args.positional.front() + "'");
  const bool png = args.has("--png"), window = args.has("--window");
  if (png == window) throw UsageError("editor needs one of --png OUT.png and --window");
  std::optional<int64_t> frames;
  if (auto f = args.last("--frames")) {
    if (!window) throw UsageError("--frames goes with --window");
    frames = parseInteger(*f, "--frames", 1, 1000000);
  }
  if (args.has("--input") && !png) throw UsageError("--input goes with --png");
  if (args.has("--stem")) stemFormatNamed(*args.last("--stem"));
  return png ? drawToPng(args, *args.last("--png")) : showWindow(args, frames);
}

}  // namespace cli

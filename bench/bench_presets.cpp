// The preset folder scan and the preset menu, as every opening of the editor builds them: 500 presets and
// banks of about 30 KB each (half of them "ZIP " chunks) in five folders, listed into the preset tree and
// a menu with a submenu per folder and bank. Target: at most 100 ms per opening.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "core/JSONValue.h"
#include "core/Parameters.h"
#include "core/StateChunk.h"
#include "core/TagEnumeration.h"
#include "core/TagRegistry.h"
#include "ui/editor/Presets.h"
#include "ui/framework/Menus.h"

namespace {

constexpr int kFiles = 500;
constexpr int kFolders = 5;
constexpr std::size_t kFileBytes = 30 * 1024;

// A preset's object: every parameter by tag name, and numbered extras until it holds `bytes` of text.
std::string presetText(std::mt19937& random, const std::string& name, std::size_t bytes) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string text = "{\n\t\"name\": \"" + name + "\",\n\t\"parameters\": {";
  for (int i = 0; i < kNumParams; ++i)
    text += (i ? ",\n\t\t\"" : "\n\t\t\"") + std::string(tagName(i)) + "\": " + std::to_string(unit(random));
  text += "\n\t}";
  for (int extra = 0; text.size() + 2 < bytes; ++extra)
    text += ",\n\t\"extra" + std::to_string(extra) + "\": " + std::to_string(unit(random));
  return text + "\n}";
}

void write(const std::filesystem::path& path, const std::string& text, bool compressed) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\0');
  if (compressed) {
    std::vector<char> chunk;
    compressChunk(bytes.data(), bytes.size(), chunk);
    bytes.swap(chunk);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The folder, made once per run: even files presets, odd ones banks of three presets; every other pair
// compressed.
const std::string& presetFolder() {
  static bench::TempHome home;
  static const std::string folder = [] {
    const std::filesystem::path root = std::filesystem::path(home.path) / "Presets";
    std::mt19937 random(7);
    for (int i = 0; i < kFiles; ++i) {
      const std::filesystem::path sub = root / ("Folder " + std::to_string(i % kFolders));
      std::filesystem::create_directories(sub);
      const std::string name = std::to_string(i) + " Preset";
      const bool compressed = (i / 2) % 2 == 1;
      if (i % 2 == 0) {
        write(sub / (name + ".hvp"), presetText(random, name, kFileBytes), compressed);
      } else {
        std::string bank = "{\n\"presets\": [";
        for (int item = 0; item < 3; ++item)
          bank += (item ? ", " : "") + presetText(random, name + " " + std::to_string(item), kFileBytes / 3);
        write(sub / (std::to_string(i) + " Bank.hvk"), bank + "]\n}", compressed);
      }
    }
    return root.string();
  }();
  return folder;
}

void BM_ScanPresetFolderAndBuildMenu(benchmark::State& state) {
  const std::string& folder = presetFolder();
  int entries = 0;
  for (auto _ : state) {
    JSONTree tree(jsonNewObject());
    auto* menu = new CJSONMenu(VSTGUI::CRect(0, 0, 0, 0), nullptr, kGUIPresetMenu, tree.get(), nullptr);
    for (int p = 0; p < kNumPrograms; ++p) menu->addEntry(("Program " + std::to_string(p)).c_str());
    menu->addSeparator();
    scanPresetDirectory(tree.get(), menu, nullptr, folder);
    entries = menu->getNbEntries();
    benchmark::DoNotOptimize(tree.get());
    // The editor frees the tree and the menus at its closing, not at its opening.
    state.PauseTiming();
    menu->forget();
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["top entries"] = entries;
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_ScanPresetFolderAndBuildMenu)->Unit(benchmark::kMillisecond);

}  // namespace

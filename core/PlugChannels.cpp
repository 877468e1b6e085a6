// Channels, routing groups, mid/side pairs and pins of the equaliser effect.
#include <cstdio>
#include <cstring>

#include "core/Plug.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Names in processing order, by channel count.
const char* const kLayouts[kMaxChannels][kMaxChannels] = {
    {"Mono"},
    {"Left", "Right"},
    {"Left", "Right", "Center"},
    {"Left", "Right", "Center", "Surr"},
    {"Left", "Right", "Ls", "Rs", "Center"},
    {"Left", "Right", "Ls", "Rs", "Center", "LFE"},
    {"Left", "Right", "Ls", "Rs", "Lsr", "Rsr", "Center"},
    {"Left", "Right", "Ls", "Rs", "Lsr", "Rsr", "Center", "LFE"},
};

// Host channel of each processing channel. Hosts put the centre second in these formats; the processing
// order keeps left, right and the surrounds together and the centre after them.
const std::int32_t kHostMaps[kMaxChannels][kMaxChannels] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 2, 1, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7},
    {0, 2, 3, 4, 1, 5, 6, 7}, {0, 2, 3, 4, 1, 5, 6, 7}, {0, 2, 3, 4, 5, 6, 1, 7}, {0, 2, 3, 4, 5, 6, 1, 7},
};

}  // namespace

// Limits the host's output count to 0..kMaxChannels so that count - 1 can index the tables above.
// Zero remains possible, and callers must handle it before they subtract.
std::int32_t Plug::channelCount() {
  const std::int32_t n = getNumOutputs();
  return n < 0 ? 0 : (n > kMaxChannels ? kMaxChannels : n);
}

std::int32_t Plug::getNumChannels() { return channelCount(); }

const char* Plug::getChannelName(std::int32_t index) {
  const std::int32_t count = channelCount();
  if (index < 0 || count == 0) return nullptr;
  // With two outputs, bit 0 of the pair mask decides the names. syncMidSidePairs may update
  // pairMask_ and the group names, so merely asking for a channel name can change state.
  if (count == 2 && (syncMidSidePairs() & 1)) return index == 0 ? "Mid" : "Side";
  // Places a layout doesn't fill are null, so index 3 with two channels answers null.
  return kLayouts[count - 1][index % kMaxChannels];
}

void Plug::updateChannelNames() {
  Guard guard(effectLock());
  const std::int32_t count = channelCount();
  for (int g = 0; g < kMaxChannels; ++g) {
    std::string name;
    if (g < count) {
      if (count == 1)
        name = "Mono";
      else if (count == 2)
        name = (pairMask_ & 1) ? (g == 0 ? "Mid" : "Side") : (g == 0 ? "Left" : "Right");
      else
        name = std::to_string(g + 1);
    }
    // Groups past the channel count get an empty name, so none survives from a larger layout. Six
    // outputs give "1" to "6" and then blanks.
    setGroupName(g, name.c_str());
    if (g < count) setParameter(kGUIGroupNamesChanged, 1.0f);
  }
  setGroupNameCount(count);
}

void Plug::setMidSidePairs(std::int32_t mask) {
  Guard guard(effectLock());
  // The pair mask keeps the mask's own bit order; only kMsState holds the reversed form.
  const std::int32_t pairs = mask & 15;
  // Returning here keeps an unchanged mask from being reported to the host as an edit.
  if (pairs == pairMask_) return;
  // Pair 0 is bit 0 in the mask but bit 3 in the parameter: a mask of 1 is stored as the value 8.
  const float stored = valueToNormalised(kMsState, static_cast<float>(reversePairBits(pairs)));
  beginEdit(kMsState);
  setParameterAutomated(kMsState, stored);
  endEdit(kMsState);
  pairMask_ = pairs;
  if (getNumOutputs() == 2) updateChannelNames();
}

std::int32_t Plug::syncMidSidePairs() {
  Guard guard(effectLock());
  // kMsState can change without passing through setMidSidePairs, so the cached mask is compared
  // with it on each call. A value of 8 reverses to 1, which is pair 0.
  const std::int32_t pairs = reversePairBits(static_cast<std::int32_t>(getParameterValue(kMsState)));
  if (pairs != pairMask_) {
    pairMask_ = pairs;
    // Only the two-channel names depend on the pairs; larger layouts are numbered.
    if (getNumOutputs() == 2) updateChannelNames();
  }
  return pairMask_;
}

void Plug::setHostChannelMap() {
  const std::int32_t count = channelCount();
  // With six channels, processing channel 4 ("Center") maps to host channel 1, and channel 1
  // ("Right") to host channel 2. Zero channels have no table row, so the map is then the identity.
  for (int c = 0; c < kMaxChannels; ++c)
    hostChannels_[static_cast<std::size_t>(c)] = count == 0 ? c : kHostMaps[count - 1][c];
  frame_.setHostChannelMap(hostChannels_.data(), kMaxChannels);
}

std::int32_t Plug::getHostChannel(std::int32_t channel) {
  Guard guard(effectLock());
  // Indices past the current channel count still answer their table entry; only those outside the
  // table give -1.
  return channel >= 0 && channel < kMaxChannels ? hostChannels_[static_cast<std::size_t>(channel)] : -1;
}

bool Plug::getInputProperties(std::int32_t index, PinProperties* properties) {
  if (!properties || index < 0 || index >= getNumInputs()) return false;
  std::snprintf(properties->label, sizeof properties->label, "Input %d", index + 1);
  properties->flags = kPinIsActive | kPinUseSpeaker;
  if (getNumOutputs() == 2) properties->flags |= kPinIsStereo;
  // This host takes speaker use on inputs as a request for a surround arrangement.
  char product[kHostStringSize] = {};
  if (getHostProductString(product) && std::strcmp(product, "Ableton") == 0)
    properties->flags &= ~kPinUseSpeaker;
  return true;
}

bool Plug::getOutputProperties(std::int32_t index, PinProperties* properties) {
  if (!properties || index < 0 || index >= getNumOutputs()) return false;
  std::snprintf(properties->label, sizeof properties->label, "Output %d", index + 1);
  properties->flags = kPinIsActive | kPinUseSpeaker;
  if (getNumOutputs() == 2) properties->flags |= kPinIsStereo;
  return true;
}

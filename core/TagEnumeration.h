/*
 * Expands one macro list twice, into the constants of an unscoped enum and into a string literal
 * built at compile time, by passing in a different set of three small macros each time. An entry's
 * position sets its number, so the order of the list is data: the parameters run from 0 to 365
 * without a gap, kNumParams lands on 366 as their count, and the GUI tags restart at 500. An entry
 * put in the middle renumbers every constant after it up to the next NUMBERED one. The entry count
 * at the end stands apart from both expansions.
 */
#pragma once
// The names and numbers of every parameter and GUI tag, written down once. The same list is the C++
// enumeration below and the text the tag registry reads at run time, so the two cannot drift apart.
// Entries: the parameters in index order (their names are the keys of saved parameters), kNumParams, the
// GUI tags from 500 (the "tag" values of the layout), kNumPrograms.
//
// HALVORSTINE_TAGS(FIRST, NEXT, NUMBERED): FIRST(name, number) is the first entry, NEXT(name) one more
// than the entry before it, NUMBERED(name, number) an entry with its own number.
// clang-format off
#define HALVORSTINE_TAGS(FIRST, NEXT, NUMBERED) \
  FIRST(kBypass, 0) NEXT(kGain) NEXT(kScale) NEXT(kFShift) NEXT(kMode) NEXT(kParallel) NEXT(kABBank) \
  NEXT(kIRLength) NEXT(kIRWindow) NEXT(kIRWindowParam) NEXT(kIRPhase) NEXT(kIRPad) NEXT(kDPlusLen) \
  NEXT(kMsState) NEXT(kChannel1Level) NEXT(kChannel1Phase) NEXT(kChannel1Mute) NEXT(kChannel1Solo) \
  NEXT(kChannel2Level) NEXT(kChannel2Phase) NEXT(kChannel2Mute) NEXT(kChannel2Solo) NEXT(kChannel3Level) \
  NEXT(kChannel3Phase) NEXT(kChannel3Mute) NEXT(kChannel3Solo) NEXT(kChannel4Level) NEXT(kChannel4Phase) \
  NEXT(kChannel4Mute) NEXT(kChannel4Solo) NEXT(kChannel5Level) NEXT(kChannel5Phase) NEXT(kChannel5Mute) \
  NEXT(kChannel5Solo) NEXT(kChannel6Level) NEXT(kChannel6Phase) NEXT(kChannel6Mute) NEXT(kChannel6Solo) \
  NEXT(kChannel7Level) NEXT(kChannel7Phase) NEXT(kChannel7Mute) NEXT(kChannel7Solo) NEXT(kChannel8Level) \
  NEXT(kChannel8Phase) NEXT(kChannel8Mute) NEXT(kChannel8Solo) NEXT(kBand1State) NEXT(kBand1Groups) \
  NEXT(kBand1Type) NEXT(kBand1Subtype) NEXT(kBand1Gain) NEXT(kBand1Frequency) NEXT(kBand1Q) \
  NEXT(kBand1Shift) NEXT(kBand1Slope) NEXT(kBand1Phase) NEXT(kBand2State) NEXT(kBand2Groups) \
  NEXT(kBand2Type) NEXT(kBand2Subtype) NEXT(kBand2Gain) NEXT(kBand2Frequency) NEXT(kBand2Q) \
  NEXT(kBand2Shift) NEXT(kBand2Slope) NEXT(kBand2Phase) NEXT(kBand3State) NEXT(kBand3Groups) \
  NEXT(kBand3Type) NEXT(kBand3Subtype) NEXT(kBand3Gain) NEXT(kBand3Frequency) NEXT(kBand3Q) \
  NEXT(kBand3Shift) NEXT(kBand3Slope) NEXT(kBand3Phase) NEXT(kBand4State) NEXT(kBand4Groups) \
  NEXT(kBand4Type) NEXT(kBand4Subtype) NEXT(kBand4Gain) NEXT(kBand4Frequency) NEXT(kBand4Q) \
  NEXT(kBand4Shift) NEXT(kBand4Slope) NEXT(kBand4Phase) NEXT(kBand5State) NEXT(kBand5Groups) \
  NEXT(kBand5Type) NEXT(kBand5Subtype) NEXT(kBand5Gain) NEXT(kBand5Frequency) NEXT(kBand5Q) \
  NEXT(kBand5Shift) NEXT(kBand5Slope) NEXT(kBand5Phase) NEXT(kBand6State) NEXT(kBand6Groups) \
  NEXT(kBand6Type) NEXT(kBand6Subtype) NEXT(kBand6Gain) NEXT(kBand6Frequency) NEXT(kBand6Q) \
  NEXT(kBand6Shift) NEXT(kBand6Slope) NEXT(kBand6Phase) NEXT(kBand7State) NEXT(kBand7Groups) \
  NEXT(kBand7Type) NEXT(kBand7Subtype) NEXT(kBand7Gain) NEXT(kBand7Frequency) NEXT(kBand7Q) \
  NEXT(kBand7Shift) NEXT(kBand7Slope) NEXT(kBand7Phase) NEXT(kBand8State) NEXT(kBand8Groups) \
  NEXT(kBand8Type) NEXT(kBand8Subtype) NEXT(kBand8Gain) NEXT(kBand8Frequency) NEXT(kBand8Q) \
  NEXT(kBand8Shift) NEXT(kBand8Slope) NEXT(kBand8Phase) NEXT(kBand9State) NEXT(kBand9Groups) \
  NEXT(kBand9Type) NEXT(kBand9Subtype) NEXT(kBand9Gain) NEXT(kBand9Frequency) NEXT(kBand9Q) \
  NEXT(kBand9Shift) NEXT(kBand9Slope) NEXT(kBand9Phase) NEXT(kBand10State) NEXT(kBand10Groups) \
  NEXT(kBand10Type) NEXT(kBand10Subtype) NEXT(kBand10Gain) NEXT(kBand10Frequency) NEXT(kBand10Q) \
  NEXT(kBand10Shift) NEXT(kBand10Slope) NEXT(kBand10Phase) NEXT(kBand11State) NEXT(kBand11Groups) \
  NEXT(kBand11Type) NEXT(kBand11Subtype) NEXT(kBand11Gain) NEXT(kBand11Frequency) NEXT(kBand11Q) \
  NEXT(kBand11Shift) NEXT(kBand11Slope) NEXT(kBand11Phase) NEXT(kBand12State) NEXT(kBand12Groups) \
  NEXT(kBand12Type) NEXT(kBand12Subtype) NEXT(kBand12Gain) NEXT(kBand12Frequency) NEXT(kBand12Q) \
  NEXT(kBand12Shift) NEXT(kBand12Slope) NEXT(kBand12Phase) NEXT(kBand13State) NEXT(kBand13Groups) \
  NEXT(kBand13Type) NEXT(kBand13Subtype) NEXT(kBand13Gain) NEXT(kBand13Frequency) NEXT(kBand13Q) \
  NEXT(kBand13Shift) NEXT(kBand13Slope) NEXT(kBand13Phase) NEXT(kBand14State) NEXT(kBand14Groups) \
  NEXT(kBand14Type) NEXT(kBand14Subtype) NEXT(kBand14Gain) NEXT(kBand14Frequency) NEXT(kBand14Q) \
  NEXT(kBand14Shift) NEXT(kBand14Slope) NEXT(kBand14Phase) NEXT(kBand15State) NEXT(kBand15Groups) \
  NEXT(kBand15Type) NEXT(kBand15Subtype) NEXT(kBand15Gain) NEXT(kBand15Frequency) NEXT(kBand15Q) \
  NEXT(kBand15Shift) NEXT(kBand15Slope) NEXT(kBand15Phase) NEXT(kBand16State) NEXT(kBand16Groups) \
  NEXT(kBand16Type) NEXT(kBand16Subtype) NEXT(kBand16Gain) NEXT(kBand16Frequency) NEXT(kBand16Q) \
  NEXT(kBand16Shift) NEXT(kBand16Slope) NEXT(kBand16Phase) NEXT(kBand17State) NEXT(kBand17Groups) \
  NEXT(kBand17Type) NEXT(kBand17Subtype) NEXT(kBand17Gain) NEXT(kBand17Frequency) NEXT(kBand17Q) \
  NEXT(kBand17Shift) NEXT(kBand17Slope) NEXT(kBand17Phase) NEXT(kBand18State) NEXT(kBand18Groups) \
  NEXT(kBand18Type) NEXT(kBand18Subtype) NEXT(kBand18Gain) NEXT(kBand18Frequency) NEXT(kBand18Q) \
  NEXT(kBand18Shift) NEXT(kBand18Slope) NEXT(kBand18Phase) NEXT(kBand19State) NEXT(kBand19Groups) \
  NEXT(kBand19Type) NEXT(kBand19Subtype) NEXT(kBand19Gain) NEXT(kBand19Frequency) NEXT(kBand19Q) \
  NEXT(kBand19Shift) NEXT(kBand19Slope) NEXT(kBand19Phase) NEXT(kBand20State) NEXT(kBand20Groups) \
  NEXT(kBand20Type) NEXT(kBand20Subtype) NEXT(kBand20Gain) NEXT(kBand20Frequency) NEXT(kBand20Q) \
  NEXT(kBand20Shift) NEXT(kBand20Slope) NEXT(kBand20Phase) NEXT(kBand21State) NEXT(kBand21Groups) \
  NEXT(kBand21Type) NEXT(kBand21Subtype) NEXT(kBand21Gain) NEXT(kBand21Frequency) NEXT(kBand21Q) \
  NEXT(kBand21Shift) NEXT(kBand21Slope) NEXT(kBand21Phase) NEXT(kBand22State) NEXT(kBand22Groups) \
  NEXT(kBand22Type) NEXT(kBand22Subtype) NEXT(kBand22Gain) NEXT(kBand22Frequency) NEXT(kBand22Q) \
  NEXT(kBand22Shift) NEXT(kBand22Slope) NEXT(kBand22Phase) NEXT(kBand23State) NEXT(kBand23Groups) \
  NEXT(kBand23Type) NEXT(kBand23Subtype) NEXT(kBand23Gain) NEXT(kBand23Frequency) NEXT(kBand23Q) \
  NEXT(kBand23Shift) NEXT(kBand23Slope) NEXT(kBand23Phase) NEXT(kBand24State) NEXT(kBand24Groups) \
  NEXT(kBand24Type) NEXT(kBand24Subtype) NEXT(kBand24Gain) NEXT(kBand24Frequency) NEXT(kBand24Q) \
  NEXT(kBand24Shift) NEXT(kBand24Slope) NEXT(kBand24Phase) NEXT(kBand25State) NEXT(kBand25Groups) \
  NEXT(kBand25Type) NEXT(kBand25Subtype) NEXT(kBand25Gain) NEXT(kBand25Frequency) NEXT(kBand25Q) \
  NEXT(kBand25Shift) NEXT(kBand25Slope) NEXT(kBand25Phase) NEXT(kBand26State) NEXT(kBand26Groups) \
  NEXT(kBand26Type) NEXT(kBand26Subtype) NEXT(kBand26Gain) NEXT(kBand26Frequency) NEXT(kBand26Q) \
  NEXT(kBand26Shift) NEXT(kBand26Slope) NEXT(kBand26Phase) NEXT(kBand27State) NEXT(kBand27Groups) \
  NEXT(kBand27Type) NEXT(kBand27Subtype) NEXT(kBand27Gain) NEXT(kBand27Frequency) NEXT(kBand27Q) \
  NEXT(kBand27Shift) NEXT(kBand27Slope) NEXT(kBand27Phase) NEXT(kBand28State) NEXT(kBand28Groups) \
  NEXT(kBand28Type) NEXT(kBand28Subtype) NEXT(kBand28Gain) NEXT(kBand28Frequency) NEXT(kBand28Q) \
  NEXT(kBand28Shift) NEXT(kBand28Slope) NEXT(kBand28Phase) NEXT(kBand29State) NEXT(kBand29Groups) \
  NEXT(kBand29Type) NEXT(kBand29Subtype) NEXT(kBand29Gain) NEXT(kBand29Frequency) NEXT(kBand29Q) \
  NEXT(kBand29Shift) NEXT(kBand29Slope) NEXT(kBand29Phase) NEXT(kBand30State) NEXT(kBand30Groups) \
  NEXT(kBand30Type) NEXT(kBand30Subtype) NEXT(kBand30Gain) NEXT(kBand30Frequency) NEXT(kBand30Q) \
  NEXT(kBand30Shift) NEXT(kBand30Slope) NEXT(kBand30Phase) NEXT(kBand31State) NEXT(kBand31Groups) \
  NEXT(kBand31Type) NEXT(kBand31Subtype) NEXT(kBand31Gain) NEXT(kBand31Frequency) NEXT(kBand31Q) \
  NEXT(kBand31Shift) NEXT(kBand31Slope) NEXT(kBand31Phase) NEXT(kBand32State) NEXT(kBand32Groups) \
  NEXT(kBand32Type) NEXT(kBand32Subtype) NEXT(kBand32Gain) NEXT(kBand32Frequency) NEXT(kBand32Q) \
  NEXT(kBand32Shift) NEXT(kBand32Slope) NEXT(kBand32Phase) NEXT(kNumParams) NUMBERED(kGUIEQGraph, 500) \
  NEXT(kGUIPresetMenu) NEXT(kGUIProcessMode) NEXT(kGUIStereoMode) NEXT(kGUIAnalyser) NEXT(kGUIConsole) \
  NEXT(kGUIVU) NEXT(kGUISetup) NEXT(kGUIPageChange) NEXT(kGUIPresetPage) NEXT(kGUISave) NEXT(kGUILoad) \
  NEXT(kGUIUndo) NEXT(kGUIRedo) NEXT(kGUIPresetPrev) NEXT(kGUIPresetNext) NEXT(kGUIPresetName) \
  NEXT(kGUIABMenu) NEXT(kGUIABMenuAlt) NEXT(kGUICopyTo) NEXT(kGUIMeterPrePost) NEXT(kGUIFlat) \
  NEXT(kGUIPrefsChange) NEXT(kGUIClip) NEXT(kGUIMeterReadout) NUMBERED(kGUIBox1, 526) NEXT(kGUIBox2) \
  NEXT(kGUIBox3) NEXT(kGUIBox4) NEXT(kGUIPresetBox) NEXT(kGUIAbout) NEXT(kGUISetupPage) \
  NEXT(kGUIStripsChanged) NEXT(kGUIPhaseGraph) NEXT(kGUIIRGraph) NEXT(kGUIChannelCount) NEXT(kGUISurround) \
  NEXT(kGUIMeterSection) NEXT(kGUIUIPrefsChange) NEXT(kGUISelectOnly) NEXT(kGUIMasterMeter1) \
  NEXT(kGUIMasterMeter2) NEXT(kGUIGroupNamesChanged) NEXT(kGUIUseMS1) NEXT(kGUIBox5) NEXT(kGUIStereoMode2) \
  NEXT(kGUIInstancesChanged) NEXT(kGUIInstanceName) NEXT(kGUIKeyboard) NEXT(kGUIScaleTray) \
  NEXT(kGUIOpenScaleTray) NEXT(kGUIAnalyserUpdated) NEXT(kGUIMeterFade) NEXT(kGUILoadPreset) \
  NEXT(kGUISavePreset) NEXT(kGUIPresetEQ) NEXT(kGUIPresetDSP) NEXT(kGUIPresetUI) NEXT(kGUIPresetBank) \
  NEXT(kGUIPleaseRebuildStrips) NEXT(kGUIWizardOpen) NEXT(kGUIWizardCompleted) NEXT(kGUIReloadFreqDefault) \
  NEXT(kGUISelectToggle) NEXT(kGUIChannel12Link) NEXT(kGUIChannel34Link) NEXT(kGUIChannel56Link) \
  NEXT(kGUIChannel78Link) NEXT(kGUIChannel1Meter) NEXT(kGUIChannel2Meter) NEXT(kGUIChannel3Meter) \
  NEXT(kGUIChannel4Meter) NEXT(kGUIChannel5Meter) NEXT(kGUIChannel6Meter) NEXT(kGUIChannel7Meter) \
  NEXT(kGUIChannel8Meter) NUMBERED(kGUISelectedBand, 700) NUMBERED(kNumPrograms, 20)
// clang-format on

#define HALVORSTINE_TAG_ENUM_FIRST(name, number) name = number,
// Without an initialiser the constant is one more than the one before it. From kBypass at 0 that
// puts kChannel1Level at 14 and, with four entries to a channel, kBand1State at 46. Each band
// takes ten, so a field of band n sits 10 * (n - 1) past the same field of band 1: kBand3Gain is
// 50 + 20 = 70. This holds only while every band lists the same ten fields in the same order.
#define HALVORSTINE_TAG_ENUM_NEXT(name) name,
// An explicit number ends the run before it and starts a new one. kGUIEQGraph restarts at 500
// although kNumParams is 366, which leaves room for 133 more parameters before kNumParams itself
// would reach the tags. kGUIBox1 at 526 skips 525, since the run before it ends with
// kGUIMeterReadout at 524. A number may also go back: kNumPrograms is 20, so a NEXT entry placed
// after it would be 21, not 701.
#define HALVORSTINE_TAG_ENUM_NUMBERED(name, number) name = number,

// Numbers repeat (20 is a channel parameter and kNumPrograms), so this is a plain enumeration of
// constants, not a type to switch over.
enum TagNumber : int {
  // Each piece of the expansion ends in a comma, the last one too, which an enumerator list
  // allows. Being unscoped, the names need no qualifier and convert to int by themselves, which is
  // what lets kFShift serve directly as an array index. A name listed twice fails to compile here,
  // but a repeated number passes silently: kChannel2Mute and kNumPrograms are both 20, so a number
  // alone does not always identify one entry.
  HALVORSTINE_TAGS(HALVORSTINE_TAG_ENUM_FIRST, HALVORSTINE_TAG_ENUM_NEXT, HALVORSTINE_TAG_ENUM_NUMBERED)
};

// The # operator takes its argument as spelled and does not evaluate it, so the numbers in the
// list have to stay plain literals: 499 + 1 would give the right constant but put the sum itself
// into the text. This piece has no separator in front; the later ones bring their own, so the text
// starts with a name and not with a comma.
#define HALVORSTINE_TAG_TEXT_FIRST(name, number) #name "=" #number
// Only the name goes into the text, so its reader has to count on from the last number given, just
// as the compiler does for the enumeration: kGUIBox2 after kGUIBox1=526 means 527. The pieces are
// separate string literals that the compiler joins because they are adjacent, which is why the
// comma and space sit inside the quotes.
#define HALVORSTINE_TAG_TEXT_NEXT(name) ", " #name
// The written number is where a reader's count jumps. Around the first use the text runs
// kBand32Phase, kNumParams, kGUIEQGraph=500, kGUIPresetMenu. Without the =500 the graph would be
// counted as 367, and the tags up to kGUIMeterReadout would all come out 133 too low.
#define HALVORSTINE_TAG_TEXT_NUMBERED(name, number) ", " #name "=" #number

// "kBypass=0, kGain, kScale, ..." as the registry parses it.
inline constexpr const char kTagEnumerationText[] =
    HALVORSTINE_TAGS(HALVORSTINE_TAG_TEXT_FIRST, HALVORSTINE_TAG_TEXT_NEXT, HALVORSTINE_TAG_TEXT_NUMBERED);

// Written by hand, so adding or removing an entry means changing it as well. It counts entries:
// 366 parameters, kNumParams, 25 tags from 500 to 524, 51 from 526 to 576, kGUISelectedBand and
// kNumPrograms make 445. It is no bound on the numbers, which go up to 700, and no count of
// distinct ones, since 20 occurs twice.
inline constexpr int kTagEntryCount = 445;

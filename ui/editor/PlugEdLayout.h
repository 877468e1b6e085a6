#pragma once
// The arithmetic of the editor's layout engine, apart from the views: the editor size and the section
// sizes for a LayoutFlags word and "UI Size", the scale tray's height, and the band hues. PlugEd's
// computeEditorSize and layoutEditor (PlugEdLayout.cpp) place the views with these numbers.
//
// Pure functions; any thread.
#include <cstdint>

// The editor's width at a "UI Size" (0 Tiny .. 4 Huge) before the meters are added; sizes outside
// 0..4 are held to the nearest.
int32_t baseEditorWidth(int32_t uiSize);

// What the layout is computed from.
struct EditorLayoutInput {
  uint32_t layoutFlags = 0;
  int32_t uiSize = 2;
  // The meter section's width (meterSectionWidth), 0 without a meter section.
  int32_t meterWidth = 0;
  bool wizardOpen = false;
  bool setupOpen = false;
};

// The sizes of the layout, in pixels.
struct EditorLayoutMetrics {
  int32_t width = 0;          // W: the editor
  int32_t height = 0;         // H
  int32_t stripsHeight = 0;   // S: the band strips, 0 when hidden
  int32_t stripArea = 0;      // A: the room at the bottom the strips and the meters beside them take
  int32_t meterWidth = 0;     // M
  int32_t keyboard = 0;       // K: the keyboard's height, 0 when hidden or without room
  int32_t graphWidth = 0;     // gw, 0 without the graph
  int32_t graphHeight = 0;    // gh, 0 without the graph
  int32_t stripsWidth = 0;    // sw
  int32_t keyboardWidth = 0;  // kw
  // Where the meter section goes: beside the graph (and keyboard) rather than beside the strips.
  bool metersByGraph = false;
};

EditorLayoutMetrics editorLayoutMetrics(const EditorLayoutInput& input);

// The scale tray's top for a tray `trayHeight` high: centred in the graph below the top bar (less the
// graph's own margins, and its scroll bar when shown), or in the strip area without a graph.
int32_t scaleTrayTopFor(const EditorLayoutMetrics& metrics, bool graphShown, bool graphScrollBar,
                        int32_t trayHeight);

// A band's hue in degrees: 45 per band by number, else by its frequency on the log scale from 10 Hz to
// half the sample rate, both turned by 270 and taken modulo 360. Not finite for a sample rate of 20 Hz
// or less (hsvToRgb takes that as 0).
double bandHue(int32_t band, bool byNumber, double frequency, double sampleRate);

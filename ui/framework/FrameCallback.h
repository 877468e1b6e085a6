#pragma once
// How an editor talks to the object that hosts it: the frame offers a mouse-down on a parameter control to
// the host first (which may take it for its own shortcuts), and the editor reports a new size. The editor
// implements it for its frame; the host adapter implements it for the editor. User-interface thread only.
#include <cstdint>

// Events of frameCallback.
enum FrameCallbackEvent : int32_t {
  kFrameEventMouseDown = 0,   // value: the tag of the control the click landed on; nonzero: taken
  kFrameEventSizeChanged = 1  // value 0; the result is ignored
};

class iVSTFrameCallbackInterface {
 public:
  virtual ~iVSTFrameCallbackInterface() = default;
  // The tag of the parameter control under a point in frame coordinates; this base writes -1.
  virtual void getTagAt(int32_t x, int32_t y, int32_t& tag) {
    (void)x;
    (void)y;
    tag = -1;
  }
  virtual int32_t frameCallback(int32_t event, int32_t value) = 0;
};

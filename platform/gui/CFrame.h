#pragma once
// The top of a view tree: owns the drawing surface and the window back end, routes the mouse (capture,
// fall-through, hover, focus and modal views), the wheel and the keys, and redraws what is dirty at idle.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/CViewContainer.h"
#include "platform/gui/PlatformWindow.h"
#include "platform/gui/VSTGUIEditorInterface.h"

namespace VSTGUI {

class CFrame : public CViewContainer {
 public:
  // `systemWindow` is a PlatformParent (null: headless). The editor may be null.
  CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
  ~CFrame() override;
  CFrame(const CFrame&) = delete;
  CFrame& operator=(const CFrame&) = delete;

  // Event handlers (frame coordinates). A modal view alone gets the mouse (moves too, while no view holds
  // the mouse) and the wheel while it is open. A mouse-down outside the focus view takes the focus away
  // first, unless it lands on a modal view that lies outside the focus view (one the focus view opened,
  // such as a menu's pop-up).
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  // The focus view first, then the modal view; -1 when neither takes the key.
  int32_t onKeyDown(CKeyCode& key) override;
  int32_t onKeyUp(CKeyCode& key) override;

  // Entry points of the window back ends: they record where the pointer is and which buttons are held,
  // call the handlers above and keep the hover view (entered / exited) up to date.
  CMouseEventResult platformMouseDown(const CPoint& where, CButtonState buttons);
  CMouseEventResult platformMouseMoved(const CPoint& where, CButtonState buttons);
  CMouseEventResult platformMouseUp(const CPoint& where, CButtonState buttons);
  bool platformWheel(const CPoint& where, CMouseWheelAxis axis, float distance, CButtonState buttons);
  void platformMouseExited();  // the pointer left the window
  // A wheel message as the window system delivers it to the frame's window (see MouseHook.h): modifiers
  // from the keyboard state, the screen point in frame coordinates, the delta in whole notches (a
  // remainder below one notch moves nothing), then the frame's wheel handler.
  bool platformWheelMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // The frame's window became active or inactive; the frame windows' observer hears of it.
  void platformActivate(bool active);
  int32_t platformKeyDown(const CKeyCode& key);
  int32_t platformKeyUp(const CKeyCode& key);

  bool getCurrentLocation(CPoint& where) const {
    where = mouseLocation_;
    return true;
  }
  CButtonState getCurrentMouseButtons() const { return mouseButtons_; }
  CView* getHoverView() const { return hoverView_; }

  VSTGUIEditorInterface* getEditor() const { return editor_; }
  void beginEdit(int32_t index);
  void endEdit(int32_t index);

  // Focus: the old focus view is forgotten before its looseFocus runs, so a looseFocus that clears the
  // focus again ends the chain.
  bool setFocusView(CView* view);
  CView* getFocusView() const { return focusView_; }
  // A modal view is added on top and gets the mouse alone until it is cleared (then removed, not released).
  bool setModalView(CView* view);
  CView* getModalView() const { return modalView_; }

  bool setSize(CCoord width, CCoord height);
  // The frame's rectangle always starts at (0, 0): a new view size is a new size of the surface.
  void setViewSize(const CRect& rect, bool invalidate = true) override;
  bool getSize(CRect* rect) const;
  bool getSize(CRect& rect) const { return getSize(&rect); }

  // Redraws every dirty view and invalid rectangle and shows the result; input is pumped first.
  void idle();
  bool isInsideIdle() const { return insideIdle_; }
  // One pass of idle for a nested loop (a kit prompt waiting for its answer), which may run while an
  // outer idle is handing input to the views.
  void nestedIdle();
  // Marks a rectangle of the frame for the next idle.
  void invalidate(const CRect& rect) { invalidRect(rect); }
  void invalidRect(const CRect& rect) override;
  void invalid() override;
  void setDirty(bool state = true) override;
  // Draws the whole frame at once (no idle needed).
  void drawAll();

  // The drawing surface: BGRA, premultiplied, rows top-down.
  uint8_t* getSurface() { return surface_.empty() ? nullptr : surface_.data(); }
  const uint8_t* getSurface() const { return surface_.empty() ? nullptr : surface_.data(); }
  int32_t getSurfaceStride() const { return 4 * size.width(); }
  // The pixel at a frame point as 0xAARRGGBB, 0 outside.
  uint32_t getPixel(CCoord x, CCoord y) const;

  void* getSystemWindow() const { return systemWindow_; }
  PlatformWindow* getPlatformWindow() const { return window_.get(); }
  // The frame's window as the window system names it (frameOfWindow answers the frame for it).
  WindowHandle getWindowHandle() const { return windowHandle_; }

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return nullptr; }

  // Called by containers before a view leaves the tree.
  void onViewRemoved(CView* view);

 private:
  CView* findHoverTarget(const CPoint& where) const;
  void updateHover(const CPoint& where, CButtonState buttons);
  void drawRegion(const CRect& rect);
  bool captureActive() const;

  VSTGUIEditorInterface* editor_;
  void* systemWindow_;
  std::unique_ptr<PlatformWindow> window_;
  WindowHandle windowHandle_ = 0;
  std::vector<uint8_t> surface_;
  std::vector<CRect> invalidRects_;
  CView* focusView_ = nullptr;
  CView* modalView_ = nullptr;
  CView* hoverView_ = nullptr;
  CPoint mouseLocation_;
  CButtonState mouseButtons_ = 0;
  bool insideIdle_ = false;
};

}  // namespace VSTGUI

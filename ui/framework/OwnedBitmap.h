#pragma once
// Ownership of a kit bitmap through its reference count: the owner holds one reference and drops it with
// forget(), so a view that still shows the bitmap as its background (holding a reference of its own) never
// sees it freed underneath. User-interface thread only.
#include <memory>

#include "ui/framework/CDIB.h"

struct ForgetBitmap {
  void operator()(VSTGUI::CBitmap* bitmap) const {
    if (bitmap != nullptr) bitmap->forget();
  }
};

using OwnedDIB = std::unique_ptr<CDIB, ForgetBitmap>;

// A work surface of that size (alpha flag off), or null when it gets no pixels (a side not positive or too
// large): callers skip the drawing steps of a missing bitmap.
inline OwnedDIB makeWorkSurface(int32_t width, int32_t height) {
  OwnedDIB dib(new CDIB(width, height, 0));
  if (dib->pixels() == nullptr) dib.reset();
  return dib;
}

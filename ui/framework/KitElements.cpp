/*
 * Turns the name of a layout element into a new control. findKitElement looks the name up in one
 * static table, and the caller then runs the entry's build function with a filled
 * KitElementInputs. The builder takes rectangle, tag, listener and offsets from there and reads
 * the remaining attributes through the editor. For controls drawn from an image strip, the plain
 * names derive the image size from the rectangle, while the names ending in "2" read it from the
 * layout. The builders keep no state and hold on to nothing they create.
 */
#include "ui/framework/KitElements.h"

#include <strings.h>

#include <algorithm>

#include "platform/gui/CButtons.h"
#include "platform/gui/CDisplays.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSlider.h"
#include "platform/gui/CSwitches.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/CTextLabel.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/Containers.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;

namespace {

// This and the next three helpers shorten attribute reads for the builders. All of them go through
// in.editor, which is null by default and so must be set before a builder runs. The bitmap may be
// null, so builders that measure it check first.
CDIB* bitmap(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeBitmap(in.attributes, name);
}
int32_t number(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeInt(in.attributes, name);
}
const char* text(const KitElementInputs& in, const char* name) {
  return in.editor->getAttribute(in.attributes, name);
}
bool flag(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeBool(in.attributes, name);
}

// A container takes the frame in place of a listener and tag.
CView* buildGViewContainer(const KitElementInputs& in) {
  return new CGViewContainer(in.rect, in.frame, bitmap(in, "background"), flag(in, "hide"));
}

CView* buildOnOffButton(const KitElementInputs& in) {
  return new COnOffButton(in.rect, in.listener, in.tag, bitmap(in, "background"), number(in, "style"));
}

CView* buildTextLabel(const KitElementInputs& in) {
  return new CTextLabel(in.rect, text(in, "txt"), bitmap(in, "background"), number(in, "style"));
}

CView* buildTextEdit(const KitElementInputs& in) {
  return new CTextEdit(in.rect, in.listener, in.tag, text(in, "txt"), bitmap(in, "background"),
                       number(in, "style"));
}

CView* buildOptionMenu(const KitElementInputs& in) {
  return new COptionMenu(in.rect, in.listener, in.tag, bitmap(in, "background"), bitmap(in, "bgclicked"),
                         number(in, "style"));
}

// One image is as high as the control itself; buildKickButton2 reads that height from the layout
// instead, for strips whose images differ in height from the rectangle.
CView* buildKickButton(const KitElementInputs& in) {
  return new CKickButton(in.rect, in.listener, in.tag, in.rect.height(), bitmap(in, "background"), in.offset);
}

CView* buildKickButton2(const KitElementInputs& in) {
  return new CKickButton(in.rect, in.listener, in.tag, number(in, "heightofoneimage"),
                         bitmap(in, "background"), in.offset);
}

CView* buildMovieButton(const KitElementInputs& in) {
  return new CMovieButton(in.rect, in.listener, in.tag, in.rect.height(), bitmap(in, "background"),
                          in.offset);
}

CView* buildMovieButton2(const KitElementInputs& in) {
  return new CMovieButton(in.rect, in.listener, in.tag, number(in, "heightofoneimage"),
                          bitmap(in, "background"), in.offset);
}

// Images of a strip the size of the rectangle along it. A zero divisor or a missing background is no valid
// layout; it reads as no images at all.
int32_t imagesAlong(const CBitmap* background, CCoord backgroundSide, CCoord imageSide) {
  // The division drops a partial last image: a background 320 high with images 50 high gives 6,
  // the same as one 300 high.
  if (background == nullptr || imageSide <= 0) return 0;
  return backgroundSide / imageSide;
}

// Sub-images of a vertical strip whose images are as high as the rectangle.
int32_t imagesDown(const KitElementInputs& in, const CBitmap* background) {
  // The height is read before imagesAlong can test the pointer, so the null check is needed here
  // as well.
  return imagesAlong(background, background != nullptr ? background->getHeight() : 0, in.rect.height());
}

CView* buildKnob(const KitElementInputs& in) {
  return new CKnob(in.rect, in.listener, in.tag, bitmap(in, "background"), bitmap(in, "handle"), in.offset);
}

CView* buildAnimKnob(const KitElementInputs& in) {
  // Kept in a local because the strip is both measured for its image count and handed to the knob.
  CDIB* background = bitmap(in, "background");
  auto* knob = new CAnimKnob(in.rect, in.listener, in.tag, imagesDown(in, background), in.rect.height(),
                             background, in.offset);
  knob->setInverseBitmap(false);
  return knob;
}

CView* buildAnimKnob2(const KitElementInputs& in) {
  CDIB* background = bitmap(in, "background");
  const CCoord image = number(in, "heightofoneimage");
  int32_t images = number(in, "subpixmaps");
  // A count measured from the background wins over "subpixmaps": 640 high with images 64 high
  // gives 10 even if the layout says 12. The attribute counts only when there is no background or
  // the image height is 0, which also keeps the division from a zero divisor.
  if (background != nullptr && image != 0) images = background->getHeight() / image;
  auto* knob = new CAnimKnob(in.rect, in.listener, in.tag, images, image, background, in.offset);
  knob->setInverseBitmap(false);
  return knob;
}

// The image count is passed twice, as the number of images and as the number of positions, so each
// image in the strip stands for one position.
CView* buildVerticalSwitch(const KitElementInputs& in) {
  CDIB* background = bitmap(in, "background");
  const int32_t images = imagesDown(in, background);
  return new CVerticalSwitch(in.rect, in.listener, in.tag, images, in.rect.height(), images, background,
                             in.offset);
}

// Here images and positions are separate attributes and may differ. Both are passed on as the
// layout gives them, without measuring the background.
CView* buildVerticalSwitch2(const KitElementInputs& in) {
  return new CVerticalSwitch(in.rect, in.listener, in.tag, number(in, "subpixmaps"),
                             number(in, "heightofoneimage"), number(in, "maxpositions"),
                             bitmap(in, "background"), in.offset);
}

CView* buildHorizontalSwitch(const KitElementInputs& in) {
  CDIB* background = bitmap(in, "background");
  // This strip runs sideways, so the rectangle's width is the image size: a background 240 wide
  // with a control 40 wide gives 6 images and 6 positions.
  const CCoord image = in.rect.width();
  const int32_t images = imagesAlong(background, background != nullptr ? background->getWidth() : 0, image);
  return new CHorizontalSwitch(in.rect, in.listener, in.tag, images, image, images, background, in.offset);
}

// "heightofoneimage" fills the argument where buildHorizontalSwitch passes the rectangle's width,
// so for this element it is the image size along the strip.
CView* buildHorizontalSwitch2(const KitElementInputs& in) {
  return new CHorizontalSwitch(in.rect, in.listener, in.tag, number(in, "subpixmaps"),
                               number(in, "heightofoneimage"), number(in, "maxpositions"),
                               bitmap(in, "background"), in.offset);
}

// Unlike the vertical and horizontal switches, this one gets no image or position count, only the
// image height and a "style".
CView* buildRockerSwitch(const KitElementInputs& in) {
  return new CRockerSwitch(in.rect, in.listener, in.tag, in.rect.height(), bitmap(in, "background"),
                           in.offset, number(in, "style"));
}

CView* buildRockerSwitch2(const KitElementInputs& in) {
  return new CRockerSwitch(in.rect, in.listener, in.tag, number(in, "heightofoneimage"),
                           bitmap(in, "background"), in.offset, number(in, "style"));
}

// Needs an image count but no position count; a missing background gives a count of 0.
CView* buildMovieBitmap(const KitElementInputs& in) {
  CDIB* background = bitmap(in, "background");
  return new CMovieBitmap(in.rect, in.listener, in.tag, imagesDown(in, background), in.rect.height(),
                          background, in.offset);
}

CView* buildMovieBitmap2(const KitElementInputs& in) {
  return new CMovieBitmap(in.rect, in.listener, in.tag, number(in, "subpixmaps"),
                          number(in, "heightofoneimage"), bitmap(in, "background"), in.offset);
}

// The animation's range is its image height times its sub-images; it starts stopped.
CView* buildAutoAnimation(const KitElementInputs& in) {
  CDIB* background = bitmap(in, "background");
  return new CAutoAnimation(in.rect, in.listener, in.tag, imagesDown(in, background), in.rect.height(),
                            background, in.offset);
}

// The same range rule applies, with both factors taken from the layout instead of the background
// and rectangle.
CView* buildAutoAnimation2(const KitElementInputs& in) {
  return new CAutoAnimation(in.rect, in.listener, in.tag, number(in, "subpixmaps"),
                            number(in, "heightofoneimage"), bitmap(in, "background"), in.offset);
}

// Takes no listener or tag, and its text does not come from an attribute as a label's does.
CView* buildParamDisplay(const KitElementInputs& in) {
  return new CParamDisplay(in.rect, bitmap(in, "background"), number(in, "style"));
}

CView* buildSplashScreen(const KitElementInputs& in) {
  const int32_t l = number(in, "dleft"), t = number(in, "dtop"), r = number(in, "dright"),
                b = number(in, "dbottom");
  // The four edges may be given in either order. With "dleft" 200 and "dright" 50 the rectangle
  // still runs from 50 to 200, so its width and height are never negative. It is separate from
  // in.rect, which is the control's own place.
  const CRect shown(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
  return new CSplashScreen(in.rect, in.listener, in.tag, bitmap(in, "background"), shown, in.offset);
}

// Uses two bitmaps, "on" and "off", rather than a "background"; "nbled" is passed on unchanged.
CView* buildVuMeter(const KitElementInputs& in) {
  return new CVuMeter(in.rect, bitmap(in, "on"), bitmap(in, "off"), number(in, "nbled"), number(in, "style"));
}

// The sliders: the "minpos" / "maxpos" form, or with "2" the handle offset and "rangehandle" form; the
// vertical and horizontal kinds add their direction bit to "style".
template <class Slider>
CView* buildSliderOf(const KitElementInputs& in, int32_t directionBit) {
  // The direction bit is OR-ed in, so a vertical or horizontal element has its direction set even
  // when "style" is absent and reads as 0. Other style bits from the layout are kept.
  return new Slider(in.rect, in.listener, in.tag, number(in, "minpos"), number(in, "maxpos"),
                    bitmap(in, "handle"), bitmap(in, "background"), in.offset,
                    number(in, "style") | directionBit);
}
template <class Slider>
CView* buildSlider2Of(const KitElementInputs& in, int32_t directionBit) {
  // secondOffset takes the place of "minpos", and "rangehandle" that of "maxpos"; the remaining
  // arguments match buildSliderOf.
  return new Slider(in.rect, in.listener, in.tag, in.secondOffset, number(in, "rangehandle"),
                    bitmap(in, "handle"), bitmap(in, "background"), in.offset,
                    number(in, "style") | directionBit);
}
// The plain slider adds no bit, so its direction comes from "style" alone.
CView* buildSlider(const KitElementInputs& in) { return buildSliderOf<CSlider>(in, 0); }
CView* buildSlider2(const KitElementInputs& in) { return buildSlider2Of<CSlider>(in, 0); }
CView* buildVerticalSlider(const KitElementInputs& in) {
  return buildSliderOf<CVerticalSlider>(in, kVertical);
}
CView* buildVerticalSlider2(const KitElementInputs& in) {
  return buildSlider2Of<CVerticalSlider>(in, kVertical);
}
CView* buildHorizontalSlider(const KitElementInputs& in) {
  return buildSliderOf<CHorizontalSlider>(in, kHorizontal);
}
CView* buildHorizontalSlider2(const KitElementInputs& in) {
  return buildSlider2Of<CHorizontalSlider>(in, kHorizontal);
}

// Adding an element takes a builder above and a row here. Lookup returns the first match and
// ignores case, so two names differing only in case would hide the later one. The null row must
// stay last, because the search stops on it and not on a count.
const KitElement kElements[] = {
    {"CGViewContainer", buildGViewContainer},
    {"COnOffButton", buildOnOffButton},
    {"CParamDisplay", buildParamDisplay},
    {"CTextLabel", buildTextLabel},
    {"CTextEdit", buildTextEdit},
    {"COptionMenu", buildOptionMenu},
    {"CKnob", buildKnob},
    {"CAnimKnob", buildAnimKnob},
    {"CAnimKnob2", buildAnimKnob2},
    {"CVerticalSwitch", buildVerticalSwitch},
    {"CVerticalSwitch2", buildVerticalSwitch2},
    {"CHorizontalSwitch", buildHorizontalSwitch},
    {"CHorizontalSwitch2", buildHorizontalSwitch2},
    {"CRockerSwitch", buildRockerSwitch},
    {"CRockerSwitch2", buildRockerSwitch2},
    {"CMovieBitmap", buildMovieBitmap},
    {"CMovieBitmap2", buildMovieBitmap2},
    {"CMovieButton", buildMovieButton},
    {"CMovieButton2", buildMovieButton2},
    {"CKickButton", buildKickButton},
    {"CAutoAnimation", buildAutoAnimation},
    {"CAutoAnimation2", buildAutoAnimation2},
    {"CSlider", buildSlider},
    {"CSlider2", buildSlider2},
    {"CVerticalSlider", buildVerticalSlider},
    {"CVerticalSlider2", buildVerticalSlider2},
    {"CHorizontalSlider", buildHorizontalSlider},
    {"CHorizontalSlider2", buildHorizontalSlider2},
    {"CKickButton2", buildKickButton2},
    {"CSplashScreen", buildSplashScreen},
    {"CVuMeter", buildVuMeter},
    {nullptr, nullptr},
};

}  // namespace

// Points at the static table, which lives as long as the program; callers must not free it.
const KitElement* kitElements() { return kElements; }

const KitElement* findKitElement(const char* name) {
  // strcasecmp may not be given a null pointer, so a null name is answered here, with the same
  // result as an unknown one.
  if (name == nullptr) return nullptr;
  // Whole names are compared, so "cslider" finds CSlider and never CSlider2, whatever the row
  // order.
  for (const KitElement* e = kElements; e->name != nullptr; ++e)
    if (strcasecmp(e->name, name) == 0) return e;
  return nullptr;
}

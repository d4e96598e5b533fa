// Window definitions: the frame each draws around its content, its parts and
// how they look. One deterministic look, the same on every backend: a black
// 1-pixel frame, a grey title bar, square close and zoom boxes, a black drop
// shadow to the right and below titled windows.
#include "platform/okt_windows_internal.h"

#include <cstring>

#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"

namespace {

// In a titled style the top margin has to equal the frame line, the title bar and the separator
// line together: 1 + 18 + 1 = 20 for documents, 1 + 11 + 1 = 13 for palettes. The bottom and right
// margins hold the frame line plus the shadow, 1 + 1 = 2. Changing one number alone leaves a gap
// above the content or lets the title bar run into it.
constexpr FrameStyle kPlainBox{1, 1, 1, 1, 0, 0, 0, 0, 0, false, false, 0, 0};
constexpr FrameStyle kPopUp{};
constexpr FrameStyle kDocument{20, 1, 2, 2, 1, 18, 11, 3, 7, true, true, 0, 12};
constexpr FrameStyle kMovableDialog{20, 1, 2, 2, 1, 18, 0, 0, 0, false, false, 0, 12};
constexpr FrameStyle kPalette{13, 1, 2, 2, 1, 11, 9, 1, 2, true, false, 1, 9};

// Space kept clear between the title text and the boxes.
constexpr int16_t kTitleGap = 8;
// The grow box: the bottom-right square of a document window's content.
constexpr int16_t kGrowSide = 15;

constexpr OktRGBColor kFrameColor{0, 0, 0};
constexpr OktRGBColor kActiveTitleColor{0xC8C8, 0xC8C8, 0xC8C8};
constexpr OktRGBColor kInactiveTitleColor{0xEEEE, 0xEEEE, 0xEEEE};
constexpr OktRGBColor kBoxColor{0xFFFF, 0xFFFF, 0xFFFF};

// The frame line's rectangle: the structure less the shadow.
OktRect frame_rect(const OktWindowRecord* w)
{
    const OktRect s = structure_rect(w);
    const int16_t shadow = frame_style(w->procID).shadow;
    return OktRect{s.top, s.left, int16_t(s.bottom - shadow), int16_t(s.right - shadow)};
}

// The title bar inside the frame line, above the separator line.
OktRect title_rect(const OktWindowRecord* w)
{
    const FrameStyle& s = frame_style(w->procID);
    const OktRect f = frame_rect(w);
    // With a document's content starting at row 100, the frame starts at 80, the bar covers rows
    // 81 to 98, and row 99 is left for the separator.
    return OktRect{int16_t(f.top + 1), int16_t(f.left + 1), int16_t(f.top + 1 + s.titleHeight),
                   int16_t(f.right - 1)};
}

OktRect grow_rect(const OktWindowRecord* w)
{
    if (!frame_style(w->procID).growBox)
        return {};
    // A content smaller than the box is all grow box.
    const OktRect c = content_rect(w);
    OktRect box{int16_t(c.bottom - kGrowSide), int16_t(c.right - kGrowSide), c.bottom, c.right};
    // For a content 10 rows high the box would start 5 rows above it; the intersection leaves it
    // 10 high and 15 wide.
    OktSectRect(&box, &c, &box);
    return box;
}

// The zoomed state is not stored but found by comparison, so moving or sizing a zoomed window by
// one pixel makes its next zoom click a zoom out again.
bool is_zoomed(const OktWindowRecord* w)
{
    return content_rect(w) == w->stdState;
}

// Drawing through the chrome port, clipped to `clip`: the port and its clip
// are set for the drawing and the caller's port comes back afterwards.
class ChromeDrawing {
  public:
    // The destructor puts back the current port only. The chrome port keeps this clip and the last
    // colour afterwards, so each drawing has to set its own.
    explicit ChromeDrawing(const OktRegion* clip)
    {
        OktGetPort(&saved_);
        OktSetPort(chrome_port());
        OktCopyRgn(clip, chrome_port()->clipRgn);
    }
    ~ChromeDrawing() { OktSetPort(saved_); }
    ChromeDrawing(const ChromeDrawing&) = delete;
    ChromeDrawing& operator=(const ChromeDrawing&) = delete;

    // This draws into whatever port is current, so a ChromeDrawing must be alive in a calling
    // scope; otherwise the paint lands in the caller's port.
    static void paint(OktRect r, OktRGBColor color)
    {
        OktRGBForeColor(&color);
        OktPaintRect(&r);
    }
    static void frame(OktRect r, OktRGBColor color)
    {
        OktRGBForeColor(&color);
        OktFrameRect(&r);
    }

  private:
    OktPort* saved_ = nullptr;
};

// Both looks cover the whole box, so either can be drawn straight over the other while the mouse
// moves in and out.
void draw_box_at(const OktRect& box, int16_t part, bool pressed)
{
    if (pressed) {
        ChromeDrawing::paint(box, kFrameColor);
        return;
    }
    ChromeDrawing::paint(box, kBoxColor);
    ChromeDrawing::frame(box, kFrameColor);
    // An 11-pixel box gets a 6-pixel inner square (11 / 2 + 1) that shares its top and left edges.
    if (part != kOktInGoAway) // the zoom box shows a smaller window in its corner
        ChromeDrawing::frame(OktRect{box.top, box.left, int16_t(box.top + (box.bottom - box.top) / 2 + 1),
                                     int16_t(box.left + (box.right - box.left) / 2 + 1)},
                             kFrameColor);
}

// The title, centred in the title bar between the boxes' places, shortened
// with an ellipsis when it does not fit.
void draw_title(const OktWindowRecord* w, const OktRect& bar)
{
    if (w->titleText[0] == 0)
        return;
    const FrameStyle& s = frame_style(w->procID);
    // The room is reserved on both sides even when a box is absent, which keeps the title centred.
    // A document loses 2 * (7 + 11 + 8) = 52 pixels, so a bar 200 wide leaves 148 for text.
    const int16_t room = int16_t(bar.right - bar.left - 2 * (s.boxEnd + s.boxSide + kTitleGap));
    if (room <= 0)
        return;
    // Truncation works on a copy, so the window keeps its full title for a wider frame later. The
    // buffer holds the length byte and up to 255 characters.
    uint8_t text[256];
    std::memcpy(text, w->titleText, size_t(w->titleText[0]) + 1);
    OktTextFont(s.titleFont);
    OktTextSize(s.titleSize);
    OktTruncString(room, text, kOktTruncEnd);
    OktFontInfo font;
    OktGetFontInfo(&font);
    const int16_t width = OktStringWidth(text);
    OktRGBForeColor(&kFrameColor);
    OktMoveTo(int16_t(bar.left + (bar.right - bar.left - width) / 2),
              int16_t(bar.top + (bar.bottom - bar.top + font.ascent - font.descent) / 2));
    OktDrawString(text);
}

void draw_grow_box(const OktWindowRecord* w)
{
    const OktRect g = grow_rect(w);
    ChromeDrawing::paint(g, kBoxColor);
    ChromeDrawing::frame(g, kFrameColor);
    // A box cut down by a small content has no room for the inner squares and stays blank, as does
    // that of an unhighlighted window.
    const bool whole = g.bottom - g.top == kGrowSide && g.right - g.left == kGrowSide;
    if (w->hilited && whole) { // two overlapping squares, as a window growing
        ChromeDrawing::frame(
            OktRect{int16_t(g.top + 3), int16_t(g.left + 3), int16_t(g.top + 10), int16_t(g.left + 10)},
            kFrameColor);
        ChromeDrawing::frame(
            OktRect{int16_t(g.top + 5), int16_t(g.left + 5), int16_t(g.bottom - 3), int16_t(g.right - 3)},
            kFrameColor);
    }
}

} // namespace

const FrameStyle& frame_style(int16_t definition)
{
    switch (definition) {
    case kOktPopUpProc:
        return kPopUp;
    case kOktDocumentProc:
        return kDocument;
    case kOktMovableDialogProc:
        return kMovableDialog;
    case kOktFloatingProc:
    case kOktDockedPaletteProc:
        return kPalette;
    default: // the plain box, and any definition the layer does not know
        return kPlainBox;
    }
}

OktRect content_rect(const OktWindowRecord* w)
{
    return w->contentRect;
}

OktRect structure_rect(const OktWindowRecord* w)
{
    // A document content of top 100, left 50, bottom 300, right 400 gives a structure of 80, 49,
    // 302, 402.
    const FrameStyle& s = frame_style(w->procID);
    const OktRect c = content_rect(w);
    return OktRect{int16_t(c.top - s.top), int16_t(c.left - s.left), int16_t(c.bottom + s.bottom),
                   int16_t(c.right + s.right)};
}

void set_window_regions(OktWindowRecord* w, const OktRect& content)
{
    // The rectangle is stored first because frame_rect derives from it. Only the shapes change
    // here; the caller recomputes visibility and redraws through a Rearrangement.
    w->contentRect = content;
    OktRectRgn(w->contRgn, &content);
    const OktRect f = frame_rect(w);
    OktRectRgn(w->strucRgn, &f);
    const int16_t shadow = frame_style(w->procID).shadow;
    if (shadow > 0) {
        // Uniting the frame with its shifted copy leaves the top-right and bottom-left corners out
        // of the structure, so what lies behind shows there and takes the clicks.
        OktRegion dropped;
        OktRectRgn(&dropped, &f);
        OktOffsetRgn(&dropped, shadow, shadow);
        OktUnionRgn(w->strucRgn, &dropped, w->strucRgn);
    }
}

void window_decor(const OktWindowRecord* w, OktRegion* out)
{
    OktDiffRgn(w->strucRgn, w->contRgn, out);
    // The grow box lies inside the content, so the difference above removed it and it has to be
    // added back. It is thereby drawn with the frame and kept out of the program's update region.
    const OktRect g = grow_rect(w);
    if (OktEmptyRect(&g))
        return;
    OktRegion grow;
    OktRectRgn(&grow, &g);
    OktUnionRgn(out, &grow, out);
}

OktRect part_box(const OktWindowRecord* w, int16_t part)
{
    const FrameStyle& s = frame_style(w->procID);
    // Any part other than the close box is taken as the zoom box, so zooming in and out share one
    // place. An empty rectangle means the window has no such box.
    const bool has = s.boxSide > 0 && (part == kOktInGoAway ? w->goAwayFlag && s.titleHeight > 0 : s.zoomBox);
    if (!has)
        return {};
    const OktRect t = title_rect(w);
    const int16_t top = int16_t(t.top + s.boxInset);
    const int16_t left =
        part == kOktInGoAway ? int16_t(t.left + s.boxEnd) : int16_t(t.right - s.boxEnd - s.boxSide);
    return OktRect{top, left, int16_t(top + s.boxSide), int16_t(left + s.boxSide)};
}

int16_t window_part(const OktWindowRecord* w, OktPoint global)
{
    // The order of the tests matters: a negative kind answers for the whole window before any
    // geometry is looked at.
    if (w->windowKind < 0)
        return kOktInSysWindow;
    if (OktPtInRgn(global, w->contRgn)) {
        const OktRect g = grow_rect(w);
        // An unhighlighted window reports its grow box as content, and below its close and zoom
        // boxes as drag area.
        return w->hilited && OktPtInRect(global, &g) ? kOktInGrow : kOktInContent;
    }
    const FrameStyle& s = frame_style(w->procID);
    const OktRect f = frame_rect(w);
    // This bar includes the frame line above the title and the separator below it. The side and
    // bottom lines and the shadow fall outside and answer kOktInDesk, although OktFindWindow still
    // hands out the window.
    const OktRect bar{f.top, f.left, content_rect(w).top, f.right};
    if (s.titleHeight == 0 || !OktPtInRect(global, &bar))
        return kOktInDesk;
    if (w->hilited) {
        const OktRect close = part_box(w, kOktInGoAway);
        if (OktPtInRect(global, &close))
            return kOktInGoAway;
        const OktRect zoom = part_box(w, kOktInZoomOut);
        if (OktPtInRect(global, &zoom))
            return is_zoomed(w) ? kOktInZoomIn : kOktInZoomOut;
    }
    return kOktInDrag;
}

// The whole frame is drawn each time and the clip alone limits what changes, so callers must pass
// a region already cut to the window's visible part.
void draw_decor(const OktWindowRecord* w, const OktRegion* clip)
{
    if (OktEmptyRgn(clip))
        return;
    ChromeDrawing drawing(clip);
    const FrameStyle& s = frame_style(w->procID);
    const OktRect f = frame_rect(w);
    const OktRect c = content_rect(w);
    if (f != c)
        ChromeDrawing::frame(f, kFrameColor);
    if (s.shadow > 0) {
        // The strips start one shadow width down and one to the right, matching the corners that
        // set_window_regions leaves out.
        ChromeDrawing::paint(OktRect{int16_t(f.top + s.shadow), f.right, int16_t(f.bottom + s.shadow),
                                     int16_t(f.right + s.shadow)},
                             kFrameColor);
        ChromeDrawing::paint(OktRect{f.bottom, int16_t(f.left + s.shadow), int16_t(f.bottom + s.shadow),
                                     int16_t(f.right + s.shadow)},
                             kFrameColor);
    }
    if (s.titleHeight > 0) {
        const OktRect t = title_rect(w);
        // The bar is painted before the title and boxes, which also wipes the boxes away when the
        // window loses its highlight.
        ChromeDrawing::paint(t, w->hilited ? kActiveTitleColor : kInactiveTitleColor);
        ChromeDrawing::paint(OktRect{t.bottom, t.left, int16_t(t.bottom + 1), t.right}, kFrameColor);
        draw_title(w, t);
        if (w->hilited) {
            for (int16_t part : {kOktInGoAway, kOktInZoomOut}) {
                const OktRect box = part_box(w, part);
                if (!OktEmptyRect(&box))
                    draw_box_at(box, part, false);
            }
        }
    }
    if (s.growBox)
        draw_grow_box(w);
}

void draw_part_box(const OktWindowRecord* w, int16_t part, bool pressed)
{
    const OktRect box = part_box(w, part);
    if (OktEmptyRect(&box))
        return;
    OktRegion clip;
    OktRectRgn(&clip, &box);
    // Cutting the box to the visible structure keeps a press from drawing over a window in front.
    OktSectRgn(&clip, w->visStruc, &clip);
    if (OktEmptyRgn(&clip))
        return;
    ChromeDrawing drawing(&clip);
    draw_box_at(box, part, pressed);
}

void paint_screen_region(const OktRegion* rgn, OktRGBColor color)
{
    if (OktEmptyRgn(rgn))
        return;
    ChromeDrawing drawing(rgn);
    // The fill covers the bounding rectangle; the clip set above gives it the region's shape.
    ChromeDrawing::paint(rgn->bounds, color);
}

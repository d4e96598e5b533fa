/*
 * Draws a fixed set of windows on request of their update events and records the input that
 * reaches them. Each step changes the windows or posts input, then runs pump, which hands every
 * event it gets to handle; that sends updates to the drawing functions and mouse and key events to
 * the input record. A press in the canvas adds to the stored marks and invalidates their area, so
 * the pixels change only when the resulting update is answered. The steps share the window array
 * that open fills, so open comes first.
 */
#include "tests/support/scene_windows.h"

#include <vector>

#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_pen.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"

namespace scene {

namespace {

// One tick of sleep a round; the rounds bound a step to about five seconds
// of waiting for input that never comes.
constexpr uint32_t kSleepTicks = 1;
constexpr int kMaxRounds = 300;
// What play_input posts arrives as six events: the button's down and up,
// and command down, S down, S up, command up.
constexpr size_t kPlayedEvents = 6;
// Only these events are recorded, so they alone count towards the total that pump waits for.
constexpr uint16_t kInputMask =
    kOktMouseDownMask | kOktMouseUpMask | kOktKeyDownMask | kOktKeyUpMask | kOktAutoKeyMask;

// Counted strings: the length byte first.
const uint8_t kCanvasTitle[] = "\006Canvas";
// The length is octal: 027 is 23, the number of characters that follow. Change the text and the
// length must change with it.
const uint8_t kCanvasText[] = "\027Scene: covered, exposed";
const uint8_t kCoverText[] = "\005Cover";
const uint8_t kPaletteText[] = "\007Palette";

void fore(uint32_t color)
{
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0xE0 becomes
    // 0xE0E0, and 0xFF reaches the full 0xFFFF.
    const OktRGBColor c{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                        uint16_t((color & 0xFF) * 257)};
    OktRGBForeColor(&c);
}

void draw_text(OktPoint at, uint32_t color, const uint8_t* text)
{
    fore(color);
    OktMoveTo(at.h, at.v);
    OktDrawString(text);
}

OktRect mark_rect(OktPoint local)
{
    // The right and bottom edges are exclusive, hence the extra 1: a mark at v 250, h 60 gives 248
    // to 253 by 58 to 63, five pixels each way.
    return OktRect{int16_t(local.v - kMarkRadius), int16_t(local.h - kMarkRadius),
                   int16_t(local.v + kMarkRadius + 1), int16_t(local.h + kMarkRadius + 1)};
}

// The copy's source: a pixel map of the caller's pixels, as a program keeps
// a tile.
void draw_copy(OktPort* port)
{
    // The pixel map only points at this buffer, so the buffer has to live until the copy below has
    // been made.
    std::vector<uint32_t> pixels(size_t(kCopySide) * size_t(kCopySide));
    for (int v = 0; v < kCopySide; ++v)
        for (int h = 0; h < kCopySide; ++h)
            pixels[size_t(v) * size_t(kCopySide) + size_t(h)] = copy_source_pixel(h, v);
    OktPixMap source;
    source.baseAddr = pixels.data();
    // A row is 16 pixels of 4 bytes, 64 bytes; the flag bit shares the field and marks the record
    // as a pixel map.
    source.rowBytes = int16_t(kOktPixMapFlag | (kCopySide * 4));
    source.bounds = OktRect{0, 0, kCopySide, kCopySide};
    OktCopyBits(&source, OktGetPortPixMap(port), &source.bounds, &kCopyTarget, kOktSrcCopy, nullptr);
}

void draw_canvas(OktPort* port, const std::vector<OktPoint>& marks)
{
    for (const Band& band : kBands) {
        fore(band.color);
        OktPaintRect(&band.rect);
    }
    // Exclusive-or inverts what is already there, so the bands must be repainted first in the same
    // pass. Without that, a second update would turn the inverted pixels back.
    OktPenPat(&kOktGrayPat);
    OktPenMode(kOktPatXor);
    OktPaintRect(&kXorBand);
    OktPenNormal();

    fore(kOvalColor);
    OktPenSize(kOvalPen, kOvalPen);
    OktFrameOval(&kOval);
    fore(kLineColor);
    OktPenSize(kLinePen.h, kLinePen.v);
    OktMoveTo(kLineFrom.h, kLineFrom.v);
    OktLineTo(kLineTo.h, kLineTo.v);
    OktPenNormal();

    draw_copy(port);
    draw_text(kTextAt, kBlack, kCanvasText);
    fore(kBlack);
    // Every stored mark is painted again on each update, so marks survive being covered and
    // exposed.
    for (const OktPoint& mark : marks) {
        const OktRect r = mark_rect(mark);
        OktPaintRect(&r);
    }
}

void draw_cover(const OktRect& port)
{
    fore(kCoverColor);
    OktPaintRect(&port);
    fore(kBlue);
    OktPenSize(2, 2);
    const OktRect oval{40, 40, 200, 300};
    OktFrameOval(&oval);
    OktPenNormal();
    draw_text(OktPoint{250, 60}, kBlack, kCoverText);
}

void draw_palette(const OktRect& port)
{
    fore(kPaletteColor);
    OktPaintRect(&port);
    fore(kWhite);
    OktRect inset = port;
    OktInsetRect(&inset, 4, 4);
    OktFrameRect(&inset);
    draw_text(OktPoint{60, 10}, kWhite, kPaletteText);
}

uint16_t modifier_bit(uint8_t keycode)
{
    switch (keycode) {
    case kOktKeyCommand:
    case kOktKeyRightCommand:
        return kOktCmdKey;
    case kOktKeyShift:
    case kOktKeyRightShift:
        return kOktShiftKey;
    case kOktKeyOption:
    case kOktKeyRightOption:
        return kOktOptionKey;
    default:
        return 0;
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const InputEvent& e)
{
    // The stream goes back to decimal before the coordinates, which also keeps later output on it
    // decimal.
    return out << "{what " << e.what << ", message 0x" << std::hex << e.message << ", modifiers 0x"
               << e.modifiers << std::dec << ", at h " << e.where.h << " v " << e.where.v << "}";
}

// The position is kept because button takes none: a button call before any move would post at 0,
// 0.
bool HeadlessUser::move(OktPoint where)
{
    pointer_ = where;
    return OktHeadlessPostMove(where.h, where.v);
}

bool HeadlessUser::button(bool down)
{
    return OktHeadlessPostMouse(pointer_.h, pointer_.v, 1, down);
}

bool HeadlessUser::key(uint8_t keycode, uint8_t character, bool down)
{
    // A keyboard reports a modifier key's own bit with its press, not with
    // its release.
    const uint16_t bit = modifier_bit(keycode);
    // The bits change before the post, so command down already carries the command bit, S down and
    // up carry it too, and command up does not.
    held_ = down ? uint16_t(held_ | bit) : uint16_t(held_ & ~bit);
    return OktHeadlessPostKey(keycode, character, held_, down);
}

WindowScene::WindowScene()
{
    OktHeadlessResetEvents();
    OktHeadlessResetWindows();
    OktSetPort(nullptr);
}

WindowScene::~WindowScene()
{
    for (OktWindowRecord* w : windows_)
        OktDisposeWindow(w);
    OktHeadlessResetEvents();
    OktSetPort(nullptr);
}

bool WindowScene::open()
{
    const struct {
        OktRect content;
        int16_t definition;
        const uint8_t* title;
    } kOpen[kWindowCount] = {
        {kCanvasContent, kOktDocumentProc, kCanvasTitle},
        {kCoverContent, kOktDocumentProc, kCoverText},
        {kPaletteContent, kOktFloatingProc, kPaletteText},
    };
    // The table is in the order of Which, as its index becomes the window's index. Each window
    // opens in front of the earlier ones, which leaves the palette on top.
    for (size_t i = 0; i < kWindowCount; ++i) {
        windows_[i] = OktNewCWindow(nullptr, &kOpen[i].content, kOpen[i].title, true, kOpen[i].definition,
                                    kOktInFront, true, 0);
        if (!windows_[i])
            return false;
    }
    // No new input is expected here, so the current count is passed and the loop ends once nothing
    // is pending.
    return pump(input_.size());
}

bool WindowScene::cover()
{
    OktMoveWindow(windows_[kCover], kCoverOverCanvas.h, kCoverOverCanvas.v, false);
    return pump(input_.size());
}

bool WindowScene::uncover()
{
    OktMoveWindow(windows_[kCover], kCoverContent.left, kCoverContent.top, false);
    return pump(input_.size());
}

bool WindowScene::play_input(SceneUser& user)
{
    // Counted before posting, on top of what earlier calls recorded. The move adds nothing to the
    // count, and the first refused post stops the rest.
    const size_t expected = input_.size() + kPlayedEvents;
    const bool posted = user.move(kClick) && user.button(true) && user.button(false) &&
                        user.key(kOktKeyCommand, 0, true) && user.key(kOktKeyS, 's', true) &&
                        user.key(kOktKeyS, 's', false) && user.key(kOktKeyCommand, 0, false);
    return posted && pump(expected);
}

bool WindowScene::run(SceneUser& user)
{
    return open() && cover() && uncover() && play_input(user);
}

// Returns true only on a round that brings no event while at least `inputs` are recorded. Handled
// events use up rounds as well, so a window that kept asking for updates would end in false.
bool WindowScene::pump(size_t inputs)
{
    for (int round = 0; round < kMaxRounds; ++round) {
        OktEventRecord e;
        if (OktWaitNextEvent(kOktEveryEvent, &e, kSleepTicks, nullptr))
            handle(e);
        else if (input_.size() >= inputs)
            return true; // nothing pending, the update events included
    }
    return false;
}

void WindowScene::handle(const OktEventRecord& e)
{
    if (e.what == kOktUpdateEvt) {
        update(OktWindowFromHWND(e.message));
        return;
    }
    // The range test comes first because shifting by a negative or too large count is undefined.
    if (e.what < 0 || e.what > 15 || !(kInputMask & (1u << e.what)))
        return; // activation and the operating system's events change no pixel here
    input_.push_back(InputEvent{e.what, e.message, e.where, e.modifiers});
    if (e.what == kOktMouseDown)
        click(e);
}

void WindowScene::update(OktWindowRecord* w)
{
    if (!w)
        return; // its window is gone
    // A window that is not the scene's leaves the index at kWindowCount, which selects the default
    // case and skips the per-window count.
    size_t which = 0;
    while (which < kWindowCount && windows_[which] != w)
        ++which;
    // The begin and end pair runs for strays too: it takes the update off the window, which would
    // otherwise stay pending and keep pump from settling.
    OktBeginUpdate(w);
    OktSetPort(w);
    switch (which) {
    case kCanvas:
        draw_canvas(w, marks_);
        break;
    case kCover:
        draw_cover(w->portRect);
        break;
    case kPalette:
        draw_palette(w->portRect);
        break;
    default:
        ++strays_; // not the scene's: its update is only taken
        break;
    }
    OktSetPort(nullptr);
    OktEndUpdate(w);
    if (which < kWindowCount)
        ++updates_[which];
}

// A click in the canvas's content leaves a mark there, drawn by the update
// it asks for.
void WindowScene::click(const OktEventRecord& e)
{
    OktWindowRecord* w = nullptr;
    if (OktFindWindow(e.where, &w) != kOktInContent || w != windows_[kCanvas])
        return;
    // The conversion and the invalidation both work on the current port, so the canvas has to be
    // set first. kClick at v 350, h 140 becomes local v 250, h 60, as the content starts at 100,
    // 80.
    OktSetPort(w);
    OktPoint local = e.where;
    OktGlobalToLocal(&local);
    marks_.push_back(local);
    const OktRect r = mark_rect(local);
    OktInvalRect(&r);
    OktSetPort(nullptr);
}

} // namespace scene

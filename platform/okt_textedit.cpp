#include "platform/okt_textedit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/okt_clicks.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_scrap.h"
#include "platform/okt_sound.h"
#include "platform/okt_textedit_internal.h"
#include "platform/okt_time.h"

namespace {

constexpr uint8_t kLineFeed = 10;
// How far the second click of a double click may land from the first.
constexpr int kDoubleClickSlop = 2;

// After the selection or the text changed: the caret shows afresh, the
// moving end is scrolled into view, and the view is drawn again.
void refresh(OktEditRecord& te)
{
    te.caretShown = true;
    te.caretTime = OktTickCount();
    okt_te::scroll_into_view(te);
    okt_te::redraw(te);
}

// Text from outside (the caller's, the clipboard's) with its line breaks in
// the record's form: CR LF and LF become Return, and a one-line record takes
// spaces for them.
std::vector<uint8_t> with_record_breaks(const void* text, int32_t length, const OktEditRecord& te)
{
    const auto* bytes = static_cast<const uint8_t*>(text);
    std::vector<uint8_t> out;
    out.reserve(size_t(std::max(0, length)));
    for (int32_t i = 0; i < length; ++i) {
        uint8_t c = bytes[i];
        if (c == okt_te::kReturn && i + 1 < length && bytes[i + 1] == kLineFeed)
            ++i;
        if (c == kLineFeed)
            c = okt_te::kReturn;
        out.push_back(te.oneLine && c == okt_te::kReturn ? uint8_t(' ') : c);
    }
    return out;
}

// Replaces [from, to) by `count` bytes, keeping the text within maxLength:
// bytes beyond it are dropped with a beep, and when none fits nothing
// changes. The caret goes after the new bytes. False when nothing changed
// for want of room or memory.
bool replace(OktEditRecord& te, int32_t from, int32_t to, const uint8_t* bytes, int32_t count)
{
    if (!te.hText)
        return false;
    if (from == to && count == 0)
        return true; // nothing to change (and an empty text may have no block to move)
    const int32_t kept = te.teLength - (to - from);
    const int32_t room = std::max(0, te.maxLength - kept);
    if (count > room) {
        OktSysBeep(1);
        if (room == 0)
            return false;
        count = room;
    }
    const int32_t length = kept + count;
    if (length > te.teLength) {
        OktSetHandleSize(te.hText, length);
        if (OktMemError() != kOktNoErr)
            return false;
    }
    char* s = *te.hText;
    std::memmove(s + from + count, s + to, size_t(te.teLength - to));
    if (count > 0)
        std::memcpy(s + from, bytes, size_t(count));
    // Shrinking keeps the bytes that count; should it fail, the handle only
    // keeps spare bytes past teLength.
    if (length < te.teLength)
        OktSetHandleSize(te.hText, length);
    te.teLength = int16_t(length);
    okt_te::layout(te);
    okt_te::select_to(te, from + count, from + count);
    refresh(te);
    return true;
}

void remove_selection_or(OktEditRecord& te, int32_t step)
{
    if (te.selStart != te.selEnd) {
        replace(te, te.selStart, te.selEnd, nullptr, 0);
        return;
    }
    const int32_t other = te.selStart + step;
    if (other < 0 || other > te.teLength)
        return;
    replace(te, std::min<int32_t>(other, te.selStart), std::max<int32_t>(other, te.selStart), nullptr, 0);
}

int16_t clamp16(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The offset a line up (dir -1) or down (+1) from `from`, at the same
// distance from the left; the start or the end of the text beyond the first
// or the last line.
int32_t vertical(const OktEditRecord& te, int32_t from, int dir)
{
    const int16_t line = okt_te::line_of(te, from);
    const int32_t target = line + dir;
    if (target < 0)
        return 0;
    if (target >= te.nLines)
        return te.teLength;
    const int32_t x = okt_te::x_in_line(te, line, from);
    return okt_te::offset_at(te, OktPoint{clamp16(okt_te::line_top(te, int16_t(target))), clamp16(x)});
}

void arrow(OktEditRecord& te, uint8_t ch, bool extend)
{
    const bool back = ch == kOktCharLeft || ch == kOktCharUp;
    const bool sideways = ch == kOktCharLeft || ch == kOktCharRight;
    const int32_t from = extend ? okt_te::moving_end(te) : back ? te.selStart : te.selEnd;
    int32_t to = from;
    // Without shift a sideways arrow first only collapses a selection to its end.
    if (extend || !sideways || te.selStart == te.selEnd)
        to = sideways ? from + (back ? -1 : 1) : vertical(te, from, back ? -1 : 1);
    okt_te::select_to(te, extend ? te.anchor : to, to);
    refresh(te);
}

void select_and_show(OktEditRecord& te, int32_t anchor, int32_t to)
{
    const int16_t start = te.selStart, end = te.selEnd;
    okt_te::select_to(te, anchor, to);
    if (te.selStart != start || te.selEnd != end)
        refresh(te);
}

// Follows the mouse while the button stays down: the selection runs from the
// anchor, or from the double-clicked word, to the mouse. Outside the view the
// selection (and with it the scroll) moves on at most once a tick.
void track_drag(OktEditRecord& te, bool words, int16_t word_from, int16_t word_to)
{
    okt_te::PortScope scope(te); // OktGetMouse answers in the record's port
    const int16_t anchor = te.anchor;
    uint32_t last_outside = OktTickCount() - 1;
    while (OktStillDown()) {
        OktPoint mouse;
        OktGetMouse(&mouse);
        if (!OktPtInRect(mouse, &te.viewRect)) {
            const uint32_t now = OktTickCount();
            if (now == last_outside)
                continue;
            last_outside = now;
        }
        const int16_t at = okt_te::offset_at(te, mouse);
        if (!words)
            select_and_show(te, anchor, at);
        else if (at < word_from)
            select_and_show(te, word_to, at);
        else
            select_and_show(te, word_from, std::max(at, word_to));
    }
}

} // namespace

OktEditRecord* OktTENew(const OktRect* destRect, const OktRect* viewRect, OktTELines lines)
{
    auto* te = new (std::nothrow) OktEditRecord;
    if (!te)
        return nullptr;
    te->hText = OktNewHandle(0);
    if (!te->hText) {
        delete te;
        return nullptr;
    }
    OktPort* port = nullptr;
    OktGetPort(&port);
    te->inPort = port;
    te->txFont = port->txFont;
    te->txSize = port->txSize;
    te->txFace = port->txFace;
    te->destRect = *destRect;
    te->viewRect = *viewRect;
    te->oneLine = lines == kOktTEOneLine;
    OktTECalText(te);
    return te;
}

void OktTEDispose(OktEditRecord* te)
{
    if (!te)
        return;
    OktDisposeHandle(te->hText);
    delete te;
}

bool OktTESetText(const void* text, int32_t length, OktEditRecord* te)
{
    std::vector<uint8_t> bytes = with_record_breaks(text, length, *te);
    bytes.resize(std::min(bytes.size(), size_t(te->maxLength)));
    const int32_t n = int32_t(bytes.size());
    if (!te->hText) {
        te->hText = OktNewHandle(n);
        if (!te->hText)
            return false;
    } else {
        OktSetHandleSize(te->hText, n);
        if (OktMemError() != kOktNoErr)
            return false;
    }
    if (n > 0)
        std::memcpy(*te->hText, bytes.data(), size_t(n));
    te->teLength = int16_t(n);
    te->scrollH = te->scrollV = 0;
    okt_te::layout(*te);
    okt_te::select_to(*te, n, n);
    return true;
}

void OktTECalText(OktEditRecord* te)
{
    int32_t length = te->hText ? OktGetHandleSize(te->hText) : 0;
    if (length > kOktTEMaxText) {
        OktSetHandleSize(te->hText, kOktTEMaxText);
        length = kOktTEMaxText;
    }
    te->teLength = int16_t(length);
    {
        okt_te::PortScope scope(*te);
        okt_te::measure(*te);
    }
    okt_te::layout(*te);
    okt_te::select_to(*te, te->anchor, okt_te::moving_end(*te));
    okt_te::scroll_into_view(*te);
}

void OktTESetMaxLength(int16_t maxLength, OktEditRecord* te)
{
    te->maxLength = std::clamp<int16_t>(maxLength, 0, kOktTEMaxText);
}

void OktTESetAlignment(int16_t just, OktEditRecord* te)
{
    te->just = just == kOktTEJustCenter || just == kOktTEJustRight ? just : int16_t(kOktTEJustLeft);
}

void OktTEAutoView(bool on, OktEditRecord* te)
{
    te->autoView = on;
}

void OktTESetSelect(int32_t start, int32_t end, OktEditRecord* te)
{
    okt_te::select_to(*te, start, end);
    te->caretShown = true;
    te->caretTime = OktTickCount();
    if (te->active)
        okt_te::redraw(*te);
}

void OktTEActivate(OktEditRecord* te)
{
    if (te->active)
        return;
    te->active = true;
    te->caretShown = true;
    te->caretTime = OktTickCount();
    okt_te::redraw(*te);
}

void OktTEDeactivate(OktEditRecord* te)
{
    if (!te->active)
        return;
    te->active = false;
    okt_te::redraw(*te);
}

void OktTEIdle(OktEditRecord* te)
{
    if (!te->active || te->selStart != te->selEnd)
        return;
    const uint32_t now = OktTickCount();
    if (now - te->caretTime < kOktCaretTicks)
        return;
    okt_te::invert_caret(*te);
    te->caretShown = !te->caretShown;
    te->caretTime = now;
}

void OktTEUpdate(const OktRect* r, OktEditRecord* te)
{
    okt_te::draw(*te, *r);
}

void OktTEClick(OktPoint pt, bool extend, OktEditRecord* te)
{
    const uint32_t now = OktTickCount();
    const bool twice = !extend && te->clickValid && now - te->clickTime <= OktGetDblTime() &&
                       std::abs(pt.h - te->clickLoc.h) <= kDoubleClickSlop &&
                       std::abs(pt.v - te->clickLoc.v) <= kDoubleClickSlop;
    // A third click starts a new series rather than making another double click.
    te->clickValid = !twice;
    te->clickTime = now;
    te->clickLoc = pt;
    int16_t word_from = 0, word_to = 0;
    if (twice) {
        okt_te::word_at(*te, pt, &word_from, &word_to);
        okt_te::select_to(*te, word_from, word_to);
    } else {
        const int16_t at = okt_te::offset_at(*te, pt);
        okt_te::select_to(*te, extend ? te->anchor : at, at);
    }
    refresh(*te);
    track_drag(*te, twice, word_from, word_to);
}

void OktTEKey(uint8_t ch, uint16_t modifiers, OktEditRecord* te)
{
    if (modifiers & kOktCmdKey)
        return;
    switch (ch) {
    case kOktCharBackspace:
        remove_selection_or(*te, -1);
        return;
    case kOktCharDelete:
        remove_selection_or(*te, 1);
        return;
    case kOktCharLeft:
    case kOktCharRight:
    case kOktCharUp:
    case kOktCharDown:
        arrow(*te, ch, (modifiers & kOktShiftKey) != 0);
        return;
    case kOktCharReturn:
        if (!te->oneLine)
            replace(*te, te->selStart, te->selEnd, &ch, 1);
        return;
    default:
        if (ch >= ' ')
            replace(*te, te->selStart, te->selEnd, &ch, 1);
        return;
    }
}

bool OktTECopy(OktEditRecord* te)
{
    if (te->selStart == te->selEnd)
        return true;
    return OktSystemClipboardPutText(*te->hText + te->selStart, size_t(te->selEnd - te->selStart));
}

bool OktTECut(OktEditRecord* te)
{
    if (!OktTECopy(te))
        return false;
    if (te->selStart != te->selEnd)
        replace(*te, te->selStart, te->selEnd, nullptr, 0);
    return true;
}

bool OktTEPaste(OktEditRecord* te)
{
    const OktHandle clip = OktSystemClipboardGetText();
    if (!clip)
        return false;
    const std::vector<uint8_t> bytes = with_record_breaks(*clip, OktGetHandleSize(clip), *te);
    OktDisposeHandle(clip);
    return replace(*te, te->selStart, te->selEnd, bytes.data(), int32_t(bytes.size()));
}

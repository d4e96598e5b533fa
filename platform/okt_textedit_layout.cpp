// Edit records: measurement, line layout and the way between offsets and
// points. Text advances are whole pixels and add up (okt_fonts.h), so one
// table of the 256 byte widths measures any run exactly as drawing places it.
#include "platform/okt_textedit_internal.h"

#include <algorithm>

#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"

namespace okt_te {

namespace {

constexpr uint8_t kSpace = ' ';

int32_t width_of(const OktEditRecord& te, int32_t from, int32_t to)
{
    const uint8_t* s = text_of(te);
    int32_t w = 0;
    for (int32_t i = from; i < to; ++i)
        w += te.widths[s[i]];
    return w;
}

// Where the line that starts at `start` ends: after a Return; at `width`,
// after the last space that fits (spaces may hang past the edge), or inside
// a word wider than the line; at the end of the text.
int32_t wrap_end(const OktEditRecord& te, int32_t start, int32_t width)
{
    const uint8_t* s = text_of(te);
    int32_t x = 0;
    int32_t after_space = -1;
    for (int32_t i = start; i < te.teLength; ++i) {
        const uint8_t c = s[i];
        if (c == kReturn)
            return i + 1;
        const int32_t w = te.widths[c];
        if (c == kSpace) {
            x += w;
            after_space = i + 1;
            continue;
        }
        if (x + w > width && i > start)
            return after_space > 0 ? after_space : i;
        x += w;
    }
    return te.teLength;
}

int32_t line_end(const OktEditRecord& te, int16_t line)
{
    return te.lineStarts[size_t(line) + 1];
}

// The end of the line's characters a click or an arrow can reach: before a
// closing Return, and before the space a wrapped line ends with, so that the
// caret stays on the line.
int32_t reachable_end(const OktEditRecord& te, int16_t line)
{
    const int32_t end = line_end(te, line);
    if (line + 1 >= te.nLines || end == te.lineStarts[size_t(line)])
        return end;
    const uint8_t last = text_of(te)[end - 1];
    return last == kReturn || last == kSpace ? end - 1 : end;
}

int32_t line_width(const OktEditRecord& te, int16_t line)
{
    return width_of(te, te.lineStarts[size_t(line)], line_end(te, line));
}

int32_t line_left(const OktEditRecord& te, int16_t line)
{
    const int32_t base = te.destRect.left - te.scrollH;
    const int32_t room = te.destRect.right - te.destRect.left;
    const int32_t w = line_width(te, line);
    if (w >= room || te.just == kOktTEJustLeft)
        return base;
    return te.just == kOktTEJustCenter ? base + (room - w) / 2 : base + room - w;
}

int16_t line_at(const OktEditRecord& te, int32_t v)
{
    const int32_t dy = v - (te.destRect.top - te.scrollV);
    if (dy < 0)
        return 0;
    return int16_t(std::min<int32_t>(dy / te.lineHeight, te.nLines - 1));
}

enum class CharClass : uint8_t { kWord, kSpace, kOther };

// Letters and digits of the system set (Windows-1252) make words.
CharClass class_of(uint8_t c)
{
    if (c == kSpace || c == '\t')
        return CharClass::kSpace;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return CharClass::kWord;
    switch (c) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
        return CharClass::kWord;
    default:
        return c >= 0xC0 && c != 0xD7 && c != 0xF7 ? CharClass::kWord : CharClass::kOther;
    }
}

} // namespace

PortScope::PortScope(const OktEditRecord& te)
{
    OktGetPort(&saved_port_);
    port_ = te.inPort ? te.inPort : saved_port_;
    OktSetPort(port_);
    font_ = port_->txFont;
    size_ = port_->txSize;
    face_ = port_->txFace;
    pen_ = port_->pnLoc;
    port_->txFont = te.txFont;
    port_->txSize = te.txSize;
    port_->txFace = te.txFace;
}

PortScope::~PortScope()
{
    if (clipped_)
        OktSetClip(&clip_);
    port_->txFont = font_;
    port_->txSize = size_;
    port_->txFace = face_;
    port_->pnLoc = pen_;
    OktSetPort(saved_port_);
}

bool PortScope::clip_to(const OktEditRecord& te, const OktRect& r)
{
    OktRect area;
    if (!OktSectRect(&te.viewRect, &r, &area))
        return false;
    if (!clipped_) {
        OktGetClip(&clip_);
        clipped_ = true;
    }
    OktRegion narrowed;
    OktRectRgn(&narrowed, &area);
    OktSectRgn(&narrowed, &clip_, &narrowed);
    OktSetClip(&narrowed);
    return !OktEmptyRgn(&narrowed);
}

const uint8_t* text_of(const OktEditRecord& te)
{
    return te.hText && te.teLength > 0 ? reinterpret_cast<const uint8_t*>(*te.hText) : nullptr;
}

void measure(OktEditRecord& te)
{
    te.widths.assign(256, 0);
    for (int c = 0; c < 256; ++c)
        te.widths[size_t(c)] = OktCharWidth(int16_t(c));
    te.widths[kReturn] = 0; // a line break takes no room
    OktFontInfo info;
    OktGetFontInfo(&info);
    te.fontAscent = info.ascent;
    // A machine without fonts measures 0; one pixel a line keeps the
    // arithmetic on lines defined.
    te.lineHeight = int16_t(std::max(1, info.ascent + info.descent + info.leading));
}

void layout(OktEditRecord& te)
{
    te.lineStarts.assign(1, 0);
    if (te.oneLine) {
        te.lineStarts.push_back(te.teLength);
    } else {
        const int32_t width = std::max(0, te.destRect.right - te.destRect.left);
        for (int32_t start = 0; start < te.teLength;) {
            start = wrap_end(te, start, width);
            te.lineStarts.push_back(int16_t(start));
        }
        // An empty text, and a text that ends with a Return, end on an empty line.
        if (te.teLength == 0 || text_of(te)[te.teLength - 1] == kReturn)
            te.lineStarts.push_back(te.teLength);
    }
    te.nLines = int16_t(te.lineStarts.size() - 1);
}

int16_t line_of(const OktEditRecord& te, int32_t offset)
{
    const auto after = std::upper_bound(te.lineStarts.begin() + 1, te.lineStarts.end() - 1, offset);
    return int16_t(after - te.lineStarts.begin() - 1);
}

int32_t line_top(const OktEditRecord& te, int16_t line)
{
    return te.destRect.top - te.scrollV + int32_t(line) * te.lineHeight;
}

int32_t x_in_line(const OktEditRecord& te, int16_t line, int32_t offset)
{
    return line_left(te, line) + width_of(te, te.lineStarts[size_t(line)], offset);
}

int16_t offset_at(const OktEditRecord& te, OktPoint pt)
{
    const int16_t line = line_at(te, pt.v);
    const uint8_t* s = text_of(te);
    const int32_t end = reachable_end(te, line);
    int32_t x = line_left(te, line);
    int32_t i = te.lineStarts[size_t(line)];
    for (; i < end; ++i) {
        const int32_t w = te.widths[s[i]];
        if (pt.h < x + (w + 1) / 2)
            break;
        x += w;
    }
    return int16_t(i);
}

void word_at(const OktEditRecord& te, OktPoint pt, int16_t* from, int16_t* to)
{
    const int16_t line = line_at(te, pt.v);
    const uint8_t* s = text_of(te);
    const int32_t start = te.lineStarts[size_t(line)];
    const int32_t end = reachable_end(te, line);
    int32_t x = line_left(te, line);
    int32_t i = start;
    while (i < end && pt.h >= x + te.widths[s[i]])
        x += te.widths[s[i++]];
    if (i >= end) { // past the line's characters: its last one
        if (i == start) {
            *from = *to = int16_t(i);
            return;
        }
        i = end - 1;
    }
    const CharClass cls = class_of(s[i]);
    int32_t a = i, b = i + 1;
    if (cls != CharClass::kOther) {
        while (a > 0 && class_of(s[a - 1]) == cls)
            --a;
        while (b < te.teLength && class_of(s[b]) == cls)
            ++b;
    }
    *from = int16_t(a);
    *to = int16_t(b);
}

int16_t moving_end(const OktEditRecord& te)
{
    return te.anchor == te.selEnd ? te.selStart : te.selEnd;
}

void select_to(OktEditRecord& te, int32_t anchor, int32_t to)
{
    anchor = std::clamp<int32_t>(anchor, 0, te.teLength);
    to = std::clamp<int32_t>(to, 0, te.teLength);
    te.anchor = int16_t(anchor);
    te.selStart = int16_t(std::min(anchor, to));
    te.selEnd = int16_t(std::max(anchor, to));
}

bool scroll_into_view(OktEditRecord& te)
{
    const int16_t old_h = te.scrollH, old_v = te.scrollV;
    if (te.autoView) {
        const int16_t end = moving_end(te);
        const int16_t line = line_of(te, end);
        const int32_t x = x_in_line(te, line, end);
        const int32_t top = line_top(te, line);
        int32_t h = te.scrollH, v = te.scrollV;
        if (x < te.viewRect.left)
            h -= te.viewRect.left - x;
        else if (x >= te.viewRect.right)
            h += x - (te.viewRect.right - 1);
        if (top < te.viewRect.top || te.lineHeight > te.viewRect.bottom - te.viewRect.top)
            v += top - te.viewRect.top;
        else if (top + te.lineHeight > te.viewRect.bottom)
            v += top + te.lineHeight - te.viewRect.bottom;
        te.scrollH = int16_t(std::clamp<int32_t>(h, INT16_MIN, INT16_MAX));
        te.scrollV = int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    }
    // Never scrolled past the text: the widest line (with its caret) and the
    // last line end where the view does at the farthest.
    int32_t widest = 0;
    for (int16_t line = 0; line < te.nLines; ++line)
        widest = std::max(widest, line_width(te, line));
    const int32_t max_h = std::max(0, te.destRect.left + widest + 1 - te.viewRect.right);
    const int32_t max_v =
        std::max(0, te.destRect.top + int32_t(te.nLines) * te.lineHeight - te.viewRect.bottom);
    te.scrollH = int16_t(std::clamp<int32_t>(te.scrollH, 0, max_h));
    te.scrollV = int16_t(std::clamp<int32_t>(te.scrollV, 0, max_v));
    return te.scrollH != old_h || te.scrollV != old_v;
}

} // namespace okt_te

// Edit records: drawing the text, its selection and the caret. The
// selection and the caret are inverted over the drawn text, so that turning
// the caret off is the same inversion again.
#include "platform/okt_textedit_internal.h"

#include <algorithm>

#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"

namespace okt_te {

namespace {

int16_t clamp16(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

OktRect band(const OktEditRecord& te, int16_t line, int32_t left, int32_t right)
{
    const int32_t top = line_top(te, line);
    return OktRect{clamp16(top), clamp16(left), clamp16(top + te.lineHeight), clamp16(right)};
}

OktRect caret_rect(const OktEditRecord& te)
{
    const int16_t line = line_of(te, te.selStart);
    const int32_t x = x_in_line(te, line, te.selStart);
    return band(te, line, x, x + 1);
}

void draw_lines(const OktEditRecord& te, const OktRect& area)
{
    const uint8_t* s = text_of(te);
    if (!s)
        return;
    for (int16_t line = 0; line < te.nLines; ++line) {
        const int32_t top = line_top(te, line);
        if (top >= area.bottom)
            break;
        if (top + te.lineHeight <= area.top)
            continue;
        const int32_t start = te.lineStarts[size_t(line)];
        int32_t end = te.lineStarts[size_t(line) + 1];
        if (end > start && s[end - 1] == kReturn)
            --end;
        OktMoveTo(clamp16(x_in_line(te, line, start)), clamp16(top + te.fontAscent));
        OktDrawText(s, int16_t(start), int16_t(end - start));
    }
}

// Each line the selection covers is inverted from its start to its end, or
// to the destination's right edge where the selection goes on to the next line.
void invert_selection(const OktEditRecord& te)
{
    const int16_t first = line_of(te, te.selStart);
    const int16_t last = line_of(te, te.selEnd);
    for (int16_t line = first; line <= last; ++line) {
        const int32_t a = std::max<int32_t>(te.selStart, te.lineStarts[size_t(line)]);
        const int32_t b = std::min<int32_t>(te.selEnd, te.lineStarts[size_t(line) + 1]);
        const int32_t left = x_in_line(te, line, a);
        const int32_t right =
            line < last ? std::max<int32_t>(left, te.destRect.right - te.scrollH) : x_in_line(te, line, b);
        if (right > left) {
            const OktRect r = band(te, line, left, right);
            OktInvertRect(&r);
        }
    }
}

} // namespace

void draw(const OktEditRecord& te, const OktRect& r)
{
    PortScope scope(te);
    OktRect area;
    if (!OktSectRect(&te.viewRect, &r, &area) || !scope.clip_to(te, area))
        return;
    OktEraseRect(&area);
    draw_lines(te, area);
    if (!te.active)
        return;
    if (te.selStart != te.selEnd) {
        invert_selection(te);
    } else if (te.caretShown) {
        const OktRect caret = caret_rect(te);
        OktInvertRect(&caret);
    }
}

void redraw(const OktEditRecord& te)
{
    draw(te, te.viewRect);
}

void invert_caret(const OktEditRecord& te)
{
    PortScope scope(te);
    if (!scope.clip_to(te, te.viewRect))
        return;
    const OktRect caret = caret_rect(te);
    OktInvertRect(&caret);
}

} // namespace okt_te

// palettes/rule_objects.cpp: the dividers and rails, four rules drawn as
// one-pixel lines straight into the host's port.
#include "palettes/horiz_divider_object.h"
#include "palettes/horizontal_rail_object.h"
#include "palettes/vertical_divider_object.h"
#include "palettes/vertical_rail_object.h"

#include <initializer_list>

#include "palettes/palette_area_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_drawing.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "toolkit/system_services.h"

namespace {

constexpr uint32_t kRuleWhite = 0xFFFFFF;
constexpr uint32_t kRuleGrey = 0x808080;
constexpr uint32_t kRuleBlack = 0x000000;

// One line, both end points drawn.
struct RuleLine {
    // Pen positions in port coordinates, each point given as horizontal, then vertical.
    int16_t h0, v0, h1, v1;
    uint32_t color;
};

// Lines are drawn in list order, so a later one covers an earlier one where they share a pixel.
// The pen position and fore color stay as the last line left them.
void draw_rule(std::initializer_list<RuleLine> lines)
{
    for (const RuleLine& line : lines) {
        set_fore_color_rgb(line.color);
        OktMoveTo(line.h0, line.v0);
        OktLineTo(line.h1, line.v1);
    }
}

// The sum is an int, which a braced RuleLine will not narrow to int16_t by itself, so shifted
// coordinates go through this cast.
int16_t rule_at(int16_t base, int offset)
{
    return int16_t(base + offset);
}

} // namespace

bool horiz_divider_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& /*clip*/, int16_t pass)
{
    if (pass != kPassWindow)
        return false;
    const OktRect& b = bounds;
    // With a top of 40, the dark line lies on row 40 and the white one on row 41.
    draw_rule({{b.left, b.top, b.right, b.top, kPaletteDarkShadowColor},
               {b.left, rule_at(b.top, 1), b.right, rule_at(b.top, 1), kRuleWhite}});
    return true;
}

bool vertical_divider_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    if (pass != kPassWindow || !palette_rects_meet(draw_rect, clip))
        return false;
    const OktRect& b = bounds;
    draw_rule({{b.left, b.top, b.left, b.bottom, kPaletteDarkShadowColor},
               {rule_at(b.left, 1), b.top, rule_at(b.left, 1), b.bottom, kRuleWhite}});
    return true;
}

// Two pixels wide to match the columns Draw paints, left and left + 1. draw_rect has to follow
// bounds, because Draw tests it against the clip.
void vertical_divider_object::FitToContent()
{
    bounds.right = rule_at(bounds.left, 2);
    bounds.bottom = rule_at(bounds.top, 28);
    draw_rect = bounds;
}

bool horizontal_rail_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& /*clip*/, int16_t pass)
{
    if (pass != kPassWindow)
        return false;
    const OktRect& b = bounds;
    // Each row starts one pixel further left and ends one further right than the row above. For
    // left 10 and right 100 the rows run 13 to 97, 12 to 98, 11 to 99 and 10 to 100.
    draw_rule({{rule_at(b.left, 3), b.top, rule_at(b.right, -3), b.top, kRuleGrey},
               {rule_at(b.left, 2), rule_at(b.top, 1), rule_at(b.right, -2), rule_at(b.top, 1), kRuleWhite},
               {rule_at(b.left, 1), rule_at(b.top, 2), rule_at(b.right, -1), rule_at(b.top, 2), kRuleGrey},
               {b.left, rule_at(b.top, 3), b.right, rule_at(b.top, 3), kRuleBlack}});
    return true;
}

bool vertical_rail_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    if (pass != kPassWindow || !palette_rects_meet(draw_rect, clip))
        return false;
    const OktRect& b = bounds;
    // Both end points are drawn, so the columns stop one row short of the bottom: bounds from 0 to
    // 28 paint rows 0 to 27.
    const int16_t last = rule_at(b.bottom, -1);
    draw_rule({{b.left, b.top, b.left, last, kRuleGrey},
               {rule_at(b.left, 1), b.top, rule_at(b.left, 1), last, kRuleWhite},
               {rule_at(b.left, 2), b.top, rule_at(b.left, 2), last, kRuleGrey},
               {rule_at(b.left, 3), b.top, rule_at(b.left, 3), last, kRuleBlack}});
    return true;
}

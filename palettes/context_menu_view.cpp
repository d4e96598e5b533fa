// palettes/context_menu_view.cpp: the menus of the view tools: the
// magnifier, the grabber, the dropper and the rotation tool.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "palettes/context_menu.h"
#include "palettes/context_menu_internal.h"
#include "palettes/palette_content_port.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/grabber.h"
#include "shell/view_navigation.h"
#include "shell/view_presets.h"
#include "shell/view_scale.h"

namespace {

// The view items the three view menus share, numbered as the grabber's:
// 1 centre, 2 fit then centre, 3 actual size then centre.
void run_view_item(int16_t item)
{
    switch (item) {
    case 1:
        center_front_view();
        return;
    case 2:
        zoom_to_fit_and_center();
        return;
    case 3:
        zoom_actual_size_and_center();
        return;
    default:
        return;
    }
}

OktFixed fixed_rounded(double value)
{
    return OktFixed(std::lround(value * 65536.0)); // half away from zero
}

// The angle in radians and its matrix taken from the exact angle, not from
// the stored one: a quarter turn gets a matrix of 0 and +-1.
void set_rotation(DocumentRecord* document, double radians)
{
    document->rotation_angle = rotation_angle_fixed(radians);
    const OktFixed c = fixed_rounded(std::cos(radians));
    const OktFixed s = fixed_rounded(std::sin(radians));
    const OktFixed matrix[4] = {c, s, -s, c};
    std::copy(std::begin(matrix), std::end(matrix), document->rotation);
    update_view_transform(document);
    update_rotation_display(true);
}

} // namespace

double rotation_quarter_turn(OktFixed angle, bool next)
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    constexpr double kQuarter = std::numbers::pi / 2.0;
    double a = angle / 65536.0;
    if (a < 0)
        a += kTwoPi;
    else if (a >= kTwoPi)
        a -= kTwoPi;
    const double turns = a / kQuarter;
    return (next ? std::ceil(turns + 0.01) : std::floor(turns - 0.01)) * kQuarter;
}

OktFixed rotation_angle_fixed(double radians)
{
    return OktFixed(std::trunc(65536.0 * radians + 0.5));
}

void CMagnifierContextMenu::Execute(const OktEventRecord* event, int16_t item)
{
    DocumentRecord* document = front_document_with_window();
    PalettePortScope port(document != nullptr ? document->window : nullptr);
    if (item == 1 || item == 2)
        zoom_tool_track(event, item == 1);
    else
        run_view_item(int16_t(item - 2));
}

void CGrabberContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    run_view_item(item);
}

void CDropperContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    run_view_item(item);
}

void CRotateContextMenu::Prepare(OktMenuHandle menu)
{
    const DocumentRecord* document = front_document();
    enable_menu_item(menu, 1, document != nullptr && document->rotation_angle != 0);
}

void CRotateContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    if (item == 1 && document->rotation_angle != 0)
        reset_view_rotation(document);
    else if (item == 2 || item == 3)
        set_rotation(document, rotation_quarter_turn(document->rotation_angle, item == 3));
}

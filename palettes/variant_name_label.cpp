// palettes/variant_name_label.cpp: the two-line label of the current brush
// category (above) and variant (below).
#include "palettes/drop_down_list.h"

#include "palettes/drop_down_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/value_field.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/label_drawing.h"

#include <cstring>
#include <new>

namespace {

VariantNameLabel* g_variant_name_label = nullptr;

void copy_counted(uint8_t* to, const uint8_t* from)
{
    if (from == nullptr) {
        to[0] = 0;
        return;
    }
    // Copies the length byte and the characters, so `to` may need up to 256 bytes.
    std::memcpy(to, from, size_t(from[0]) + 1);
}

} // namespace

VariantNameLabel* VariantNameLabel::Get()
{
    // A failed allocation leaves the pointer null, so the caller gets null and the next call tries
    // again.
    if (g_variant_name_label == nullptr)
        g_variant_name_label = new (std::nothrow) VariantNameLabel();
    return g_variant_name_label;
}

void VariantNameLabel::Delete()
{
    delete g_variant_name_label;
    // Reset so that a later Get makes a new label instead of returning the deleted one.
    g_variant_name_label = nullptr;
}

void VariantNameLabel::SetRect(OktWindowRecord* port, const OktRect& rect)
{
    // Only stores the place; nothing is drawn until Draw, which does nothing while the port is
    // null.
    port_ = port;
    rect_ = rect;
}

void VariantNameLabel::SetFirstText(const uint8_t* text)
{
    copy_counted(first_, text);
}

void VariantNameLabel::SetSecondText(const uint8_t* text)
{
    copy_counted(second_, text);
}

void VariantNameLabel::Draw(bool erase) const
{
    if (port_ == nullptr)
        return;
    PalettePortScope scope(port_);
    reset_port_colors();
    if (erase)
        OktEraseRect(&rect_);
    // An odd height gives the lower line the extra pixel: top 10 and bottom 41 put the middle at
    // 25.
    const auto middle = int16_t(rect_.top + (rect_.bottom - rect_.top) / 2);
    draw_label_text(first_, OktRect{rect_.top, rect_.left, middle, rect_.right}, kSelectorLabelKind,
                    kLabelAlignLeft, false);
    draw_label_text(second_, OktRect{middle, rect_.left, rect_.bottom, rect_.right}, kSelectorLabelKind,
                    kLabelAlignLeft, false);
    // The rule is drawn after both texts, so it stays on top. The colours are reset afterwards so
    // that its black does not carry over into later drawing.
    set_field_colors(0x000000);
    OktMoveTo(rect_.left, middle);
    OktLineTo(int16_t(rect_.right - 1), middle);
    reset_port_colors();
}

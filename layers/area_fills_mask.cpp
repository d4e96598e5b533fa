// layers/area_fills_mask.cpp: a mask filled from the grey of the source:
// the current mask channel's own plane, or else the target's top bytes.
#include "layers/area_fills.h"

#include <algorithm>

#include "layers/area_fills_internal.h"
#include "layers/channel_list.h"
#include "layers/fill_engine.h"
#include "layers/mask_records.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"

using namespace area_fills_detail;

namespace {

// How a layer's new mask value comes from the grey g and the old top byte m.
enum class MaskRule : uint8_t {
    kReplace,  // g
    kMultiply, // (g x m) / 255
    kScreen,   // 255 - ((255 - g) x (255 - m)) / 255
};

MaskRule mask_rule_of(const FloaterRecord* target, bool on_canvas)
{
    if (on_canvas)
        return MaskRule::kReplace;
    // The margin planes are the ones made to cover the document.
    const bool doc_aligned = target->has_margin != 0;
    const bool masking = target->mask_in_use != 0, inverted = target->mask_inverted != 0;
    if (!doc_aligned || (masking && inverted))
        return MaskRule::kMultiply;
    return masking ? MaskRule::kScreen : MaskRule::kReplace;
}

MaskRecord* mask_channel_of(const DocumentRecord* document)
{
    const ChannelNode* channel = get_current_channel(document);
    if (channel == nullptr || channel->mask == nullptr)
        return nullptr;
    switch (channel->kind) {
    case kChannelKindDocumentMask:
    case kChannelKindFloaterMask:
    case kChannelKindLayerMask:
        return static_cast<MaskRecord*>(channel->mask);
    default:
        return nullptr;
    }
}

// Step 3: the new values from the source's grey, in place of the source.
void new_mask_values(const uint32_t* old, uint32_t* source, int16_t count, MaskRule rule, bool channel)
{
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t g = fill_pixel_grey(source[i]);
        const uint32_t m = old[i] >> 24;
        switch (rule) {
        case MaskRule::kReplace:
            source[i] = channel ? (old[i] & 0xFFFFFF00) | g : (old[i] & 0x00FFFFFF) | g << 24;
            break;
        case MaskRule::kMultiply:
            source[i] = (old[i] & 0x00FFFFFF) | ((g * m) / 255) << 24;
            break;
        case MaskRule::kScreen:
            source[i] = (old[i] & 0x00FFFFFF) | (255 - ((255 - g) * (255 - m)) / 255) << 24;
            break;
        }
    }
}

// Step 4: the new values weighed against the old ones by the opacity.
void weigh_mask_values(const uint32_t* old, uint32_t* values, int16_t count, uint32_t weight, bool channel)
{
    const bool full = weight >= kFullWeight;
    for (int16_t i = 0; i < count; ++i) {
        if (channel) {
            if (!full)
                values[i] = (values[i] & 0xFF000000) | mix_colors_dithered(old[i], values[i], weight);
        } else {
            const uint32_t top = full ? values[i] : mix_pixels_dithered(old[i], values[i], weight);
            values[i] = (old[i] & 0x00FFFFFF) | (top & 0xFF000000);
        }
    }
}

} // namespace

bool fill_mask_with_source(FloaterRecord* target, OktRect area, double opacity, uint8_t preview,
                           int16_t label, uint8_t blend)
{
    uint32_t weight = 0;
    if (target == nullptr || !opacity_weight(opacity, &weight))
        return false;
    DocumentRecord* document = document_of(target);
    MaskRecord* channel = mask_channel_of(document);
    // Only the clone source lies over the document here.
    AreaFillFrame frame(document, target, fill_source_bit(kFillSourceClone), preview);
    const AreaFillFrame::Start start = frame.begin(area, 3, &open_mask_area_step, label);
    if (start != AreaFillFrame::Start::kReady)
        return start == AreaFillFrame::Start::kEmpty;
    const MaskRule rule = mask_rule_of(target, frame.on_canvas());
    uint32_t* values = frame.buffer(0);
    uint32_t* old = frame.buffer(1);
    uint32_t* backup = frame.buffer(2);
    const OktRect& r = frame.area();
    const int16_t width = frame.width();
    for (int16_t y = r.top; y < r.bottom; ++y) {
        // The mask row: a channel's values in byte 0 (over the target's
        // pixels when blending), else the target's own top bytes.
        if (channel != nullptr && !blend)
            std::fill_n(old, width, 0u);
        else
            frame.old_row(y, r.left, width, old);
        if (channel != nullptr)
            (void)tile_grid_get_byte_row_to_lane(&channel->mask_pixels, y, r.left, width, old, 0, 0);
        if (blend)
            std::copy_n(old, width, backup);
        frame.source_row(y, r.left, width, values);
        new_mask_values(old, values, width, rule, channel != nullptr);
        weigh_mask_values(old, values, width, weight, channel != nullptr);
        if (blend)
            (void)layer_blend_row_with_canvas(target, y, r.left, width, values, backup, 1);
        if (frame.previewing()) {
            for (int16_t i = 0; i < width; ++i) {
                const uint32_t v = channel != nullptr ? values[i] & 0xFF : values[i] >> 24;
                values[i] = v * 0x010101;
            }
            frame.put_row(y, r.left, width, values);
        } else if (channel != nullptr) {
            mask_write_row_from_lane(channel, y, r.left, width, values, 0);
        } else {
            frame.put_row(y, r.left, width, values);
        }
    }
    return true;
}

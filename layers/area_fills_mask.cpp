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

// A channel's value is replaced whatever the target: the multiplying rules
// weigh a layer's own top byte, which a channel has none of (with them a
// fill on a channel would change nothing).
MaskRule mask_rule_of(const FloaterRecord* target, bool on_canvas, bool channel)
{
    if (on_canvas || channel)
        return MaskRule::kReplace;
    // The margin planes are the ones made to cover the document.
    const bool doc_aligned = target->has_margin != 0;
    const bool masking = target->mask_in_use != 0, inverted = target->mask_inverted != 0;
    if (!doc_aligned || (masking && inverted))
        return MaskRule::kMultiply;
    return masking ? MaskRule::kScreen : MaskRule::kReplace;
}

// The current mask channel: its mask, and where its plane holds the value
// of a target position. User masks lie on their owner, which is the
// target; a layer mask covers its own rectangle of the picture.
struct MaskChannel {
    MaskRecord* mask = nullptr;
    int32_t dh = 0, dv = 0; // plane position = target position + (dh, dv)
    int32_t width = 0, height = 0;
};

MaskChannel mask_channel_of(const DocumentRecord* document, const FloaterRecord* target)
{
    MaskChannel found;
    const ChannelNode* channel = get_current_channel(document);
    if (channel == nullptr || channel->mask == nullptr)
        return found;
    switch (channel->kind) {
    case kChannelKindDocumentMask:
    case kChannelKindFloaterMask:
        found.mask = static_cast<MaskRecord*>(channel->mask);
        found.width = target->width;
        found.height = target->height;
        return found;
    case kChannelKindLayerMask: {
        const auto* mask = static_cast<const LayerMaskRecord*>(channel->mask);
        const OktRect bounds = mask->GetBounds();
        const bool layer = target != document;
        found.mask = static_cast<MaskRecord*>(channel->mask);
        found.dh = (layer ? target->h : 0) - int32_t(bounds.left);
        found.dv = (layer ? target->v : 0) - int32_t(bounds.top);
        found.width = int32_t(bounds.right) - bounds.left;
        found.height = int32_t(bounds.bottom) - bounds.top;
        return found;
    }
    default:
        return found;
    }
}

// The part of target row y, columns [x, x + count), that the channel's
// plane holds: `skip` pixels of the row are left out in front, `count` taken.
struct PlaneRun {
    int16_t y = 0, x = 0, skip = 0, count = 0;
};

PlaneRun plane_run(const MaskChannel& channel, int16_t y, int16_t x, int16_t count)
{
    const int32_t py = y + channel.dv, px = x + channel.dh;
    if (py < 0 || py >= channel.height)
        return {};
    const int32_t left = std::max<int32_t>(px, 0), right = std::min<int32_t>(px + count, channel.width);
    if (right <= left)
        return {};
    return {int16_t(py), int16_t(left), int16_t(left - px), int16_t(right - left)};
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
    const MaskChannel plane = mask_channel_of(document, target);
    MaskRecord* channel = plane.mask;
    // Only the clone source lies over the document here.
    AreaFillFrame frame(document, target, fill_source_bit(kFillSourceClone), preview);
    const AreaFillFrame::Start start = frame.begin(area, 3, &open_mask_area_step, label);
    if (start != AreaFillFrame::Start::kReady)
        return start == AreaFillFrame::Start::kEmpty;
    const MaskRule rule = mask_rule_of(target, frame.on_canvas(), channel != nullptr);
    uint32_t* values = frame.buffer(0);
    uint32_t* old = frame.buffer(1);
    uint32_t* backup = frame.buffer(2);
    const OktRect& r = frame.area();
    const int16_t width = frame.width();
    for (int16_t y = r.top; y < r.bottom; ++y) {
        // The mask row: a channel's values in byte 0 (over the target's
        // pixels when blending), else the target's own top bytes.
        const PlaneRun run = channel != nullptr ? plane_run(plane, y, r.left, width) : PlaneRun{};
        if (channel != nullptr && !blend)
            std::fill_n(old, width, 0u);
        else
            frame.old_row(y, r.left, width, old);
        if (run.count > 0)
            (void)tile_grid_get_byte_row_to_lane(&channel->mask_pixels, run.y, run.x, run.count,
                                                 old + run.skip, 0, 0);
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
            if (run.count > 0)
                mask_write_row_from_lane(channel, run.y, run.x, run.count, values + run.skip, 0);
        } else {
            frame.put_row(y, r.left, width, values);
        }
    }
    return true;
}

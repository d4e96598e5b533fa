// The strength sources shared by the effects with a "using" choice.
#include "raster/strength_source.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "materials/paper_grain.h"
#include "mosaic/clone_rows.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"

namespace {

constexpr int16_t kStrengthNoMemory = 11;         // message of string list 1
constexpr int32_t kStrengthLayerMaskWindow = 960; // columns of one LayerMaskRecord::GetRow window

// A layer mask's values over document row `y` from column `x`: the mask
// where it covers them, its fill elsewhere.
void strength_layer_mask_row(LayerMaskRecord* mask, int32_t y, int32_t x, int32_t count, uint8_t* out)
{
    // Copies in pieces of at most one window, so 2000 columns go as 960, 960 and 80.
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min(count - done, kStrengthLayerMaskWindow);
        std::memcpy(out + done, mask->GetRow(y, x + done), size_t(n));
        done += n;
    }
}

} // namespace

void strength_luminance_row(const uint32_t* pixels, int32_t count, uint8_t* out)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t p = pixels[x];
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The weights add up to 100, so white gives 255 and the result fits a byte. The division
        // rounds down: pure red gives 7650 / 100 = 76.
        out[x] = uint8_t((g * 59 + r * 30 + b * 11) / 100);
    }
}

ChannelNode* strength_source_channel(int16_t using_source)
{
    if (using_source < kStrengthFirstChannel)
        return nullptr;
    // Channel numbers start at 1 here: using value 6 asks for channel 1.
    return get_channel_by_index(int16_t(using_source - kStrengthNothing), false).node;
}

bool strength_channel_usable(const ChannelNode* channel)
{
    // The range test relies on the numeric order of the kinds. The first kind passes without a
    // mask because its strengths come from the pixels' top bytes.
    return channel != nullptr && channel->kind >= kChannelKindUnused &&
           channel->kind <= kChannelKindLayerMask &&
           (channel->kind == kChannelKindUnused || channel->mask != nullptr);
}

bool strength_source_usable(int16_t using_source)
{
    if (using_source >= kStrengthUniform && using_source <= kStrengthCloneLuminance)
        return true;
    // Value 5 fails both this test and the one above, so it is never usable.
    if (using_source < kStrengthFirstChannel)
        return false;
    return strength_channel_usable(strength_source_channel(using_source));
}

bool strength_source_fill(const StrengthSource& source, int32_t y, int32_t x, int32_t count,
                          const uint32_t* pixels, uint8_t* coverage, uint32_t* scratch)
{
    // Layer coordinates become document coordinates by adding the layer's origin: row 10 of a
    // layer whose v is 200 is document row 210. The layer must be set even for a uniform source.
    const int32_t doc_y = y + source.layer->v, doc_x = x + source.layer->h;
    switch (source.using_source) {
    case kStrengthUniform:
        return false;
    case kStrengthPaperGrain:
        get_paper_grain_row(int16_t(doc_y), int16_t(doc_x), int16_t(count), coverage);
        return true;
    case kStrengthImageLuminance:
        strength_luminance_row(pixels, count, coverage);
        return true;
    case kStrengthCloneLuminance:
        // The clone pixels go to scratch, so the row being changed stays untouched while its
        // strengths are worked out.
        read_clone_source_row_clear(int16_t(doc_y), int16_t(doc_x), int16_t(count), scratch);
        strength_luminance_row(scratch, count, coverage);
        return true;
    default:
        break;
    }
    // Using values outside 1 to 4 get here, and the channel is dereferenced unchecked, so the
    // caller must have resolved a usable one first.
    ChannelNode* channel = source.channel;
    switch (channel->kind) {
    case kChannelKindUnused:
        for (int32_t i = 0; i < count; ++i)
            coverage[i] = uint8_t(pixels[i] >> 24);
        return true;
    case kChannelKindDocumentMask:
        mask_read_row(static_cast<MaskRecord*>(channel->mask), int16_t(doc_y), int16_t(doc_x), int16_t(count),
                      coverage);
        return true;
    case kChannelKindFloaterMask:
        // Read at layer coordinates, unlike the document and layer masks, which take the shifted
        // position.
        mask_read_row(static_cast<MaskRecord*>(channel->mask), int16_t(y), int16_t(x), int16_t(count),
                      coverage);
        return true;
    case kChannelKindLayerMask:
        strength_layer_mask_row(static_cast<LayerMaskRecord*>(channel->mask), doc_y, doc_x, count, coverage);
        return true;
    default:
        return true;
    }
}

bool strength_preview_rows(StrengthSource source, StrengthRowOperation operation, void* context)
{
    uint32_t* pixels = effect_preview_load_source();
    if (pixels == nullptr)
        return false;
    FloaterRecord* layer = nullptr;
    OktRect visible{};
    effect_preview_visible_rect(&layer, &visible);
    // The source was passed by value, so this replacement does not reach the caller. The caller's
    // own layer serves when the preview names none.
    if (layer != nullptr)
        source.layer = layer;
    if (source.layer == nullptr)
        return false;
    const int32_t width = visible.right - visible.left;
    // At least one element, since a negative width would turn into a huge size_t.
    const size_t room = size_t(std::max<int32_t>(width, 1));
    const std::unique_ptr<uint8_t[]> strengths(new (std::nothrow) uint8_t[room]);
    const std::unique_ptr<uint32_t[]> scratch(new (std::nothrow) uint32_t[room]);
    if (!strengths || !scratch) {
        alert_message(kStrengthNoMemory);
        return false;
    }
    uint32_t* row = pixels;
    int32_t filled = 0;
    for (int32_t y = visible.top; y < visible.bottom; ++y, ++filled) {
        // Strengths are taken before the operation runs, because image luminance and the top bytes
        // come from the same row it is about to change.
        const bool varied =
            strength_source_fill(source, y, visible.left, width, row, strengths.get(), scratch.get());
        operation(context, row, varied ? strengths.get() : nullptr, width);
        // The step is what effect_preview_finish_row returns, not the width, so after the loop the
        // pointer lies past the last finished row. That end position and the row count go to
        // effect_preview_compose.
        row += effect_preview_finish_row(row, width);
    }
    effect_preview_compose(row, filled);
    return true;
}

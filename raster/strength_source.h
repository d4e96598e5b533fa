// raster/strength_source.h: the per-pixel strength bytes of the effects that
// let a source vary how strongly they act ("using": Colour Overlay, Adjust
// Colors, Adjust Selected Colors).
//
// Using values: 1 uniform (no bytes), 2 the paper grain, 3 the image's
// luminance, 4 the clone source's luminance, 5 names nothing, 6 and above
// channel (using - 5) of the front document's channel list: the layer-mask
// lane (the pixels' top bytes), a document or floater user mask, or a layer
// mask. User-interface thread only.
#pragma once
#include <cstdint>

struct ChannelNode;
struct FloaterRecord;

constexpr int16_t kStrengthUniform = 1;
constexpr int16_t kStrengthPaperGrain = 2;
constexpr int16_t kStrengthImageLuminance = 3;
constexpr int16_t kStrengthCloneLuminance = 4;
constexpr int16_t kStrengthNothing = 5;
constexpr int16_t kStrengthFirstChannel = 6;

// (G x 59 + R x 30 + B x 11) / 100 of each pixel.
void strength_luminance_row(const uint32_t* pixels, int32_t count, uint8_t* out);

// The channel a using value of 6 or more names, or null.
ChannelNode* strength_source_channel(int16_t using_source);
// Whether a channel can give strengths: the layer-mask lane, or a mask
// channel that holds its mask.
bool strength_channel_usable(const ChannelNode* channel);
// Whether the source exists and can give strengths (1 to 4, or a usable
// channel).
bool strength_source_usable(int16_t using_source);

// What one run reads its strengths from; `channel` is the node of a channel
// source (null otherwise), `layer` the record whose pixels change (its
// origin places document-wide sources).
struct StrengthSource {
    int16_t using_source = kStrengthUniform;
    ChannelNode* channel = nullptr;
    FloaterRecord* layer = nullptr;
};

// The strengths of `count` pixels at layer row `y`, column `x` (whose pixels
// are `pixels`) into `coverage`; `scratch` holds `count` pixels for the clone
// source. False when the source is uniform and nothing was written.
bool strength_source_fill(const StrengthSource& source, int32_t y, int32_t x, int32_t count,
                          const uint32_t* pixels, uint8_t* coverage, uint32_t* scratch);

// One row of an effect with its strengths: `strengths` null means uniform.
using StrengthRowOperation = void (*)(void* context, uint32_t* row, const uint8_t* strengths, int32_t count);

// The effect preview's source rows (shell/effect_preview.h), each with its
// strengths from `source` (whose layer the preview's replaces), changed by
// `operation`, finished and composed into the pane. False without a
// preview, or with no memory for the strengths (message 11 of string list 1).
bool strength_preview_rows(StrengthSource source, StrengthRowOperation operation, void* context);

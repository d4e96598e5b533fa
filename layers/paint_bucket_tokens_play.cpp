// layers/paint_bucket_tokens_play.cpp: the paint bucket's tokens played: the
// settings they carry, the limit, the clicks, and the old rectangle fill.
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "layers/paint_bucket.h"
#include "layers/paint_bucket_tokens_internal.h"
#include "layers/selection_floating.h"
#include "materials/gradation.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"

namespace {

// Null means the token's coordinates are used as they stand. Otherwise the pointer leads into the
// player's own mapping, so it is good only as long as the player is.
const FixedMapping* bucket_token_mapping(const ScriptPlayer* player)
{
    return player != nullptr && player->map_to_selection ? &player->mapping : nullptr;
}

OktPoint mapped_point(int16_t x, int16_t y, const ScriptPlayer* player)
{
    // OktPoint holds v before h, so the token's x, y pair is swapped here; MapMacPoint then
    // changes the point in place.
    OktPoint point{y, x};
    if (const FixedMapping* mapping = bucket_token_mapping(player))
        mapping->MapMacPoint(point);
    return point;
}

} // namespace

// Codes 0 to 2 keep the present what_to_fill, 4 switches it to the mask threshold, and any other
// code, 3 included, means the whole target filled by colour.
void apply_old_bucket_options(int16_t what, int16_t with, int16_t direction)
{
    BucketAreaKind kind = kBucketWholeTarget;
    int16_t what_next = what_to_fill;
    switch (what) {
    case 0:
        kind = kBucketColorRegion;
        break;
    case 1:
        kind = kBucketRectSelection;
        break;
    case 2:
        kind = kBucketSelection;
        break;
    case 4:
        kind = kBucketMaskThreshold;
        what_next = kWhatToFillMaskThreshold;
        break;
    default:
        what_next = kWhatToFillColor;
        break;
    }
    // Only 2 and 3 select the gradation and the clone source; every other code falls back to the
    // colour.
    const int16_t source = with == 2 ? kFillSourceGradation : with == 3 ? kFillSourceClone : kFillSourceColor;
    // The range test also guards the table index: direction 0 gives 0x19220, a quarter turn, and 6
    // gives 0, while 8 or a negative value leaves the angle alone.
    if (direction >= 0 && direction < kBucketDirectionKeep) {
        set_current_gradation_angle(kBucketDirectionAngles[direction]);
        mark_gradation_ramp_changed();
    }
    // The tool is switched only when the kind or the mode really changes; a token that repeats the
    // present settings leaves the current tool selected.
    if (kind != bucket_area_kind || what_next != what_to_fill) {
        bucket_area_kind = kind;
        set_paint_bucket_mode(what_next); // stores it and broadcasts state 170
        set_tool(kBucketToolNumber);
    }
    if (source != get_fill_source())
        set_fill_source(source); // broadcasts state 171, redraws the fill preview
    if (source == kFillSourceGradation) {
        // The two-colour gradation of the current colours, type 0 and order
        // 0; stored without the gradation options being recorded.
        make_two_color_gradation();
        store_gradation_type(0);
        store_gradation_order(0);
        mark_gradation_ramp_changed();
        refresh_gradation_controls();
    }
    // A limit holds only until the next options token, so token 88 has to follow the options and
    // precede the click it is meant for.
    script_limit_set = 0;
    record_paint_bucket_options(what, with, direction);
}

bool play_paint_bucket_options(const int16_t* words, const ScriptPlayer*)
{
    apply_old_bucket_options(words[0], words[1], words[2]);
    return true;
}

// Having no document, or a target of another type, counts as played: the result is true, but
// nothing is filled or recorded.
bool play_paint_bucket_click(const int16_t* words, const ScriptPlayer* player)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    const OktPoint point = mapped_point(words[0], words[1], player);
    // With no current floater the document record itself is the target, which is how the canvas
    // gets filled.
    FloaterRecord* target = document->current_floater != nullptr ? document->current_floater : document;
    // Only an image layer or the canvas can be filled; the old click
    // converts nothing.
    if (target->type != kFloaterImage)
        return true;
    fill_state.fill_document = document;
    fill_state.fill_target = target;
    const OktRect whole{0, 0, target->height, target->width};
    // For a target 100 wide and 100 high, a limit of top -10, left 20, bottom 50, right 200
    // becomes 0, 20, 50, 100.
    if (!script_limit_set) {
        fill_state.fill_limit = whole;
    } else {
        // Token 88's limit may lie anywhere: the fill keeps to the target.
        OktRect inside{};
        (void)OktSectRect(&fill_state.fill_limit, &whole, &inside);
        fill_state.fill_limit = inside;
    }
    // Token 52 carries no such settings, so values left by an earlier options token must not reach
    // this fill.
    fill_state.tolerance = 0;
    fill_state.feather = 0;
    fill_state.anti_alias = 0;
    (void)bucket_fill_at(point.h, point.v, 0);
    // The recorded point is the mapped one, so the new token holds the place actually clicked, not
    // the script's original numbers.
    record_paint_bucket_click(point.h, point.v);
    return true;
}

bool play_paint_bucket_limit_rect(const int16_t* words, const ScriptPlayer* player)
{
    OktRect limit{words[0], words[1], words[2], words[3]};
    if (const FixedMapping* mapping = bucket_token_mapping(player))
        mapping->MapMacRect(limit);
    // Kept as played; a scripted click clips it to its target.
    fill_state.fill_limit = limit;
    record_paint_bucket_limit_rect(limit);
    script_limit_set = 1;
    return true;
}

bool play_paint_bucket_options_3(const int16_t* words, const ScriptPlayer*)
{
    // The old form's source 1 fills with the colour, not the gradation.
    const int16_t source = words[1] == kFillSourceGradation ? kFillSourceColor : words[1];
    set_paint_bucket_mode(words[0]);
    set_fill_source(source);
    script_limit_set = 0;
    // The integers only: the sliders' 16.16 copies stay.
    fill_state.tolerance = 0;
    fill_state.feather = 0;
    fill_state.anti_alias = 0;
    // What is recorded is read back from the settings, so a replaced source is written in its
    // replaced form.
    record_paint_bucket_options_3(what_to_fill, get_fill_source());
    return true;
}

bool play_paint_bucket_click_3(const int16_t* words, const ScriptPlayer* player)
{
    (void)paint_bucket_click(mapped_point(words[0], words[1], player), 1);
    return true;
}

bool play_paint_bucket_options_5(const int16_t* words, const ScriptPlayer*)
{
    set_paint_bucket_mode(words[0]);
    set_fill_source(words[1]);
    // The payload has whole numbers and the setters take 16.16: a feather of 5 is passed as
    // 0x50000. Tolerance is word 2 and feather word 3, though feather is set first.
    set_bucket_color_feather(OktFixed(int32_t(words[3]) << 16));
    set_bucket_tolerance(OktFixed(int32_t(words[2]) << 16));
    toggle_bucket_antialias(uint8_t(words[4]));
    script_limit_set = 0;
    record_paint_bucket_options_5(what_to_fill, get_fill_source(), fill_state.tolerance, fill_state.feather,
                                  fill_state.anti_alias);
    return true;
}

bool play_fill_rect_token(uint32_t value, OktRect rect, bool clear, const ScriptPlayer* player)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    // Mapping comes before clipping, because the canvas bounds are in document coordinates.
    if (const FixedMapping* mapping = bucket_token_mapping(player))
        mapping->MapMacRect(rect);
    // The rectangle comes from the script: only its part inside the
    // document is touched.
    const OktRect canvas{0, 0, document->height, document->width};
    OktRect inside{};
    if (!OktSectRect(&rect, &canvas, &inside))
        return true;
    // The undo step is opened on the clipped area before any pixel changes; if it can't be opened,
    // the canvas stays untouched and the token reports failure.
    if (!undo_begin_canvas_area(document, &inside, kTokenFillRect))
        return false;
    if (clear)
        clear_canvas_area(document, inside, value, 0, 1);
    else
        layer_fill_rect(document, inside, value, 0, 1);
    undo_close_step();
    picture_invalidate_rect(document, inside);
    return true;
}

void play_mask_threshold(int32_t value)
{
    // The full 16.16 value is kept and recorded, while the fill gets a 0 to 255 step: 0x10000 /
    // 257 gives 255 and 0x8000 gives 127.
    mask_threshold_16 = value;
    fill_state.mask_threshold = int16_t(value / 257);
    record_param32(kExtendedMaskThreshold, value);
}

// color/dropper.cpp: picking the colour under the mouse in a document window.
#include "color/dropper.h"

#include "color/color_tokens.h"
#include "color/current_colors.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "materials/gradation.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/raster_sampling.h"
#include "raster/view_mapping.h"

// Follows a mouse drag that picks colours from a document. The press fills g_dropper and takes the
// first sample, dropper_track repeats it as the mouse moves, and the release clears the state and
// records the result. A sample goes straight into the active slot and on through
// apply_current_color, which does not record, so a drag of many samples leaves one token.
// dropper_tracking guards the later steps, which do nothing without a press.
uint8_t dropper_tracking = 0;

namespace {

DropperState g_dropper;

// Of Command, Shift, Option and Control, Shift alone picks the channel.
constexpr uint16_t kDropperModifierKeys = kOktCmdKey | kOktShiftKey | kOktOptionKey | kOktControlKey;

bool dropper_key_down(const uint8_t map[16], int key)
{
    // Key 58, for example, is bit 2 of byte 7.
    return (map[key / 8] >> (key % 8)) & 1;
}

// The mouse in the sampled document's window.
OktPoint dropper_mouse_in_window(DocumentRecord* document)
{
    // The mouse is read with the document's window as the port, so the point is in the same local
    // coordinates as the press it is compared with. The caller's port is put back afterwards.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    if (document->window != nullptr)
        OktSetPort(document->window);
    OktPoint at{};
    OktGetMouse(&at);
    OktSetPort(saved);
    return at;
}

// The mask value (0 to 255) of the current channel at the picture point, or
// -1 when the current channel is no mask.
int32_t dropper_channel_value_at(DocumentRecord* document, OktPoint point)
{
    // Floater and layer masks have their own origin, so the owner's offset is subtracted: picture
    // column 120 on an owner at 100 reads column 20. The value sits in the top byte of the word,
    // hence the shifts by 24.
    const ChannelNode* channel = get_current_channel(document);
    if (channel == nullptr || channel->mask == nullptr)
        return -1;
    switch (channel->kind) {
    case kChannelKindDocumentMask:
        return int32_t(
            read_mask_value_wrapped(document, static_cast<MaskRecord*>(channel->mask), point.h, point.v) >>
            24);
    case kChannelKindFloaterMask:
        if (channel->owner == nullptr)
            return -1;
        return int32_t(read_mask_value_wrapped(channel->owner, static_cast<MaskRecord*>(channel->mask),
                                               point.h - channel->owner->h, point.v - channel->owner->v) >>
                       24);
    case kChannelKindLayerMask:
        // The layer mask is the top byte of the layer's own pixels.
        if (channel->owner == nullptr)
            return -1;
        return int32_t(layer_get_color_pixel(channel->owner, int16_t(point.h - channel->owner->h),
                                             int16_t(point.v - channel->owner->v)) >>
                       24);
    case kChannelKindComposite:
    case kChannelKindUnused:
        return -1;
    }
    return -1;
}

// The sample into the active slot, handed to the paint colour the keys choose.
void dropper_apply_sample()
{
    // The slot pointers are written through below and must not be null.
    if (current_color_slot == nullptr)
        init_color_slots();
    const uint32_t rgb = dropper_sample() & 0x00FFFFFF;
    *current_color_slot = rgb;
    *current_color_slot_hls = rgb_to_hls(rgb);
    // The sample stays in the active slot whatever keys are held; they only redirect the paint
    // colour. set_current_color would not do here, as it records a token at each call.
    apply_current_color(dropper_target_from_keys());
}

} // namespace

DropperState& dropper_state()
{
    return g_dropper;
}

void dropper_mouse_down(OktEventRecord* event, DocumentRecord* document)
{
    if (event == nullptr || document == nullptr)
        return;
    // The state must be complete before the first sample, because dropper_sample reads document,
    // point and source from it.
    dropper_tracking = 1;
    g_dropper.document = document;
    g_dropper.window_point = event->where;
    g_dropper.point = picture_window_to_picture_point(*document, event->where);
    // Equality with Shift means Shift alone: Shift with Option fails the test and reads the
    // composite, unless the document samples its layer. The choice holds for the whole drag, as
    // dropper_track does not look at it again.
    g_dropper.sample_channel =
        (event->modifiers & kDropperModifierKeys) == kOktShiftKey || document->sample_layer != 0;
    dropper_apply_sample();
}

void dropper_track()
{
    if (!dropper_tracking || g_dropper.document == nullptr)
        return;
    const OktPoint at = dropper_mouse_in_window(g_dropper.document);
    // A mouse at rest is not sampled again, so a key pressed without moving takes effect only at
    // the next move.
    if (at == g_dropper.window_point)
        return;
    g_dropper.window_point = at;
    g_dropper.point = picture_window_to_picture_point(*g_dropper.document, at);
    dropper_apply_sample();
}

void dropper_mouse_up()
{
    // Remembered before the state is cleared, so a release without a press records nothing.
    const bool was_tracking = dropper_tracking != 0;
    dropper_tracking = 0;
    g_dropper = DropperState{};
    if (!was_tracking || current_color_slot == nullptr)
        return;
    record_current_color(primary_slot_active(), *current_color_slot);
    update_two_color_gradation();
}

uint32_t dropper_sample()
{
    DocumentRecord* document = g_dropper.document;
    const OktPoint p = g_dropper.point;
    // With no drag under way the active colour is returned, or 0 before the slots are set up.
    if (document == nullptr)
        return current_color_slot != nullptr ? *current_color_slot : 0;
    if (!g_dropper.sample_channel)
        return composite_pixel(document, p.h, p.v) & 0x00FFFFFF;
    int32_t v = dropper_channel_value_at(document, p);
    if (v < 0)
        v = current_color_slot != nullptr ? int32_t(*current_color_slot >> 24) : 0;
    // A value of 128 gives 0x80808080, the same grey in all channels; 255 gives 0xFFFFFFFF, so the
    // product still fits 32 bits.
    return uint32_t(v) * 0x01010101u;
}

int16_t dropper_target_from_key_map(const uint8_t map[16])
{
    // Either Option key will do, but without one the function keys are ignored. F7 is tested first
    // and wins when both are down. The results are the target numbers apply_current_color takes.
    if (!dropper_key_down(map, kOktKeyOption) && !dropper_key_down(map, kOktKeyRightOption))
        return 0;
    if (dropper_key_down(map, kOktKeyF7))
        return 1;
    if (dropper_key_down(map, kOktKeyF5))
        return 2;
    return 0;
}

int16_t dropper_target_from_keys()
{
    // Read afresh for each sample, so the target can change in the middle of a drag.
    uint8_t map[16] = {};
    OktGetKeys(map);
    return dropper_target_from_key_map(map);
}

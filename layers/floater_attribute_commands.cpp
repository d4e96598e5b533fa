/*
 * Changes the attributes of layers (masking, opacity, feather, stroke, fill, name, place and
 * compositing method) and the flag that shows the floater marquee. Floaters passed in are taken to
 * belong to the front document, since that is the one redrawn and marked changed. Where a function
 * opens an undo step, it does so before it writes the floater, so that the old values can still be
 * saved. Most changes end in floater_attribute_changed, which redraws the area. The masking mode
 * is held in module variables, the floater and the document together, and one helper writes them
 * all.
 */
#include "layers/floater_attribute_commands.h"

#include <algorithm>
#include <cstring>

#include "layers/floater_attributes.h"
#include "layers/floater_attributes_internal.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/layers_list.h"
#include "layers/selection_state.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/token_payload.h"
#include "shapes/paths/path_mask.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_services.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

// One more than the masking mode: 1 to 3 for the modes 0 to 2. Masking tokens carry this form.
int16_t g_item_masking_value = 1;
int16_t g_background_masking_value = 1;
// The pair last written by write_item_masking. Reading the current floater's mode updates only the
// value above, not these.
uint8_t g_item_masking_on = 0, g_item_masking_inverted = 0;
uint8_t g_background_masking_on = 0, g_background_masking_inverted = 0;
uint8_t g_show_floater_marquee = 0;

namespace {

constexpr int16_t kAlertUndoNotOpened = 249;
constexpr int16_t kAlertFeatherNotApplied = 348;
constexpr int16_t kTitlesList = 400;
constexpr int16_t kShowMarqueeText = 17;
constexpr int16_t kHideMarqueeText = 18;

// The masking pair of each mode 0..2.
struct MaskingBytes {
    uint8_t on, inverted;
};
// Indexed by mode: 0 is off, 1 is on and inverted, 2 is on and not inverted. masking_mode_of is
// the reverse and must change together with it.
constexpr MaskingBytes kMaskingModeBytes[kMaskingModes] = {{0, 0}, {1, 1}, {1, 0}};

// Has to hold before a mode is used as an index into kMaskingModeBytes.
bool masking_mode_valid(int32_t mode)
{
    return mode >= 0 && mode < kMaskingModes;
}

// Item masking applies to image-like and plug-in floaters.
bool takes_item_masking(const FloaterRecord* floater)
{
    return floater != nullptr && floater->type != kFloaterGroup && floater->type != kFloaterShape &&
           floater->type != kFloaterText;
}

// Writes the pair of `mode` (already checked) into the floater, the module
// bytes and the document's mirror.
void write_item_masking(DocumentRecord* document, FloaterRecord* floater, int16_t mode)
{
    const MaskingBytes bytes = kMaskingModeBytes[mode];
    g_item_masking_on = bytes.on;
    g_item_masking_inverted = bytes.inverted;
    floater->mask_in_use = bytes.on;
    floater->mask_inverted = bytes.inverted;
    document->current_masking_transparency = bytes.on;
    document->current_masking_inverted = bytes.inverted;
}

// Clamps while the value is still 32 bits wide. Narrowed to uint16_t first, -5 would become 65531
// and end up fully opaque rather than 0.
int32_t clamp_opacity(int32_t value)
{
    return std::clamp(value, 0, kFullFloaterOpacity);
}

// Tells the plug-in floaters above every selected floater, so that their
// outlines are drawn again.
void redraw_selected_outlines()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    // The lambda captures nothing, so the document reaches it through the context pointer.
    for_each_selected_floater(
        [](FloaterRecord* floater, void* context) {
            auto* owner = static_cast<DocumentRecord*>(context);
            update_dynamic_floaters_above(owner, floater);
            picture_invalidate_rect(owner, floater->bounds);
        },
        document);
}

// Call this after the flag has its new value. That value is recorded rather than the act of
// toggling, so playback ends in the same state whatever the flag was before.
void marquee_changed()
{
    redraw_selected_outlines();
    record_param16(kExtendedShowSelectionMarquee, g_show_floater_marquee);
    set_state_flag(kStateFloaterMarquee, g_show_floater_marquee, true);
    update_menus();
}

} // namespace

// ---- shared with the layer-attribute state

void floater_attribute_changed(DocumentRecord* document, FloaterRecord* floater)
{
    // Callers such as store_floater_opacity pass front_document() on unchecked, so a null document
    // has to be accepted here. The floater must not be null.
    if (document == nullptr)
        return;
    update_dynamic_floaters_above(document, floater);
    // The canvas shows the change at once: nothing else redraws the
    // floater's area while no plug-in floater lies above it.
    picture_invalidate_rect(document, floater->bounds);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
}

// Stores a clamped opacity without opening an undo step; that is left to the caller. A shape keeps
// its opacity in `fill_opacity` of its own record, so `opacity` of the floater stays untouched.
// Groups and texts are left alone.
void store_floater_opacity(FloaterRecord* floater, int32_t value)
{
    if (floater->type == kFloaterGroup || floater->type == kFloaterText)
        return;
    if (floater->type == kFloaterShape)
        static_cast<ShapeRecord*>(floater)->fill_opacity = uint16_t(clamp_opacity(value));
    else
        floater->opacity = uint16_t(clamp_opacity(value));
    floater_attribute_changed(front_document(), floater);
}

// Writes a token whose payload is one 32-bit value. The length promises four bytes after the
// header, and read_token_items with n = 4 accepts just that length.
bool put_fixed_token(Session* session, int16_t id, int32_t value)
{
    ScriptTokenSink sink(session);
    return sink.header(id, 0, kScriptTokenHeaderSize + 4) && sink.put(&value, sizeof value, kItemInt32);
}

// Reads a payload of exactly `n` bytes. `position` is set even when the read fails. On a wrong
// length the payload is skipped and `out` keeps what it held, so callers must test the result.
bool read_token_items(Session* session, const ScriptToken& header, void* out, int32_t n, ScriptItemKind kind,
                      int32_t* position)
{
    *position = session_tell(session);
    if (header.length != kScriptTokenHeaderSize + n) {
        (void)session_skip_payload(session, header);
        return false;
    }
    return session_get_bytes(session, out, n, kind) == kSessionReadDone;
}

// The two-byte counterpart of put_fixed_token, with an aux for tokens that need one.
bool put_word_token(Session* session, int16_t id, uint16_t aux, int16_t value)
{
    ScriptTokenSink sink(session);
    return sink.header(id, aux, kScriptTokenHeaderSize + 2) && sink.word(value);
}

// ---- masking

int16_t masking_mode_of(uint8_t on, uint8_t inverted)
{
    // With masking off, the inverted byte does not count: the pair (0, 1) gives mode 0, which
    // masking_bytes_of turns back into (0, 0).
    if (on == 0)
        return 0;
    return inverted != 0 ? 1 : 2;
}

void masking_bytes_of(int16_t mode, uint8_t* on, uint8_t* inverted)
{
    // A mode out of range is answered with the pair of mode 0, so both outputs are always written.
    const MaskingBytes bytes = masking_mode_valid(mode) ? kMaskingModeBytes[mode] : kMaskingModeBytes[0];
    *on = bytes.on;
    *inverted = bytes.inverted;
}

// Sets the masking of the current floater as an undoable, recorded command. An invalid mode
// changes nothing.
void set_floater_item_masking(int16_t mode)
{
    if (!masking_mode_valid(mode))
        return;
    // Kept even when no current floater can take the masking. Mode 1 is stored, and later
    // recorded, as 2.
    g_item_masking_value = int16_t(mode + 1);
    DocumentRecord* document = front_document();
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (!takes_item_masking(floater))
        return;
    (void)undo_begin_floater_setting(floater, UNDO_MASK_VIEW, kTokenFloatingMasking);
    write_item_masking(document, floater, mode);
    floater_attribute_changed(document, floater);
    record_masking_token(true, g_item_masking_value);
}

// Not a plain getter: it also brings g_item_masking_value in line with the current floater.
// Without a floater, or for one that is not image-like, the mode is 0 and the value 1.
int16_t get_current_floater_item_masking()
{
    DocumentRecord* document = front_document();
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    const bool image_like = floater != nullptr && floater_is_image_like(floater);
    const int16_t mode = image_like ? masking_mode_of(floater->mask_in_use, floater->mask_inverted) : 0;
    g_item_masking_value = int16_t(mode + 1);
    return mode;
}

// The aux is 1 for item masking and 0 otherwise; `value` is the mode plus one.
void record_masking_token(bool is_item, int16_t value)
{
    record_word_token(kTokenFloatingMasking, is_item ? 1 : 0, value);
}

// Takes the mode plus one, as tokens carry it: 3 means mode 2, on and not inverted. Unlike
// set_floater_item_masking, it opens no undo step and records nothing, but sets the item masking
// state.
void apply_item_masking_value(FloaterRecord* floater, int16_t value)
{
    DocumentRecord* document = front_document();
    if (!masking_mode_valid(value - 1) || document == nullptr || !takes_item_masking(floater))
        return;
    g_item_masking_value = value;
    write_item_masking(document, floater, int16_t(value - 1));
    set_state_value(kStateItemMasking, int16_t(value - 1), true);
    floater_attribute_changed(document, floater);
}

// ---- opacity, feather, line width, fill, name and position

void set_floater_opacity(FloaterRecord* floater, int32_t value)
{
    // Comes before the type check, so the opacity setting follows the value even when no floater
    // can take it.
    if (value != g_layer_attributes.opacity)
        set_floater_opacity_state(value);
    if (floater == nullptr || floater->type == kFloaterGroup || floater->type == kFloaterText)
        return;
    if (floater->type != kFloaterShape)
        (void)undo_begin_floater_setting(floater, UNDO_OPACITY, kTokenFloatingOpacity);
    store_floater_opacity(floater, value);
}

bool set_floater_feather_value(FloaterRecord* floater, int32_t value, bool with_undo)
{
    DocumentRecord* document = front_document();
    if (floater == nullptr || document == nullptr)
        return false;
    // Every refusal after the null check goes through here: it alerts, puts the feather setting
    // back to what the floater still has, and returns false.
    const auto refuse = [&](int16_t alert) {
        (void)alert_message(alert);
        set_floater_feather(floater->feather_amount);
        return false;
    };
    // The mask is about to be rebuilt from the paths, which would lose a painted mask and is
    // impossible without a path.
    if (floater->painted_mask != 0 || list_is_empty(&floater->paths))
        return refuse(kAlertFeatherNotApplied);
    // A failed undo step is accepted when undo is off for the document. This still comes before
    // the first write, so a refusal leaves the floater as it was.
    if (with_undo && !undo_begin_floater_setting(floater, UNDO_FEATHER, kTokenFloatingFeather) &&
        document->undo_off == 0)
        return refuse(kAlertUndoNotOpened);
    floater->feather_amount = value;
    floater->feather_on = 1;
    // The radii have to be in the paths before the mask is made from them below.
    set_path_feather(&floater->paths, value);
    // The layer's mask is made again from its paths over its whole plane.
    clear_selection_mask_rect(floater, OktRect{0, 0, floater->height, floater->width});
    // Filled by the call but not used afterwards: the redraw covers the floater's whole bounds.
    OktRect changed{};
    make_selection_from_paths(floater, &floater->paths, &changed);
    floater->painted_mask = 0;
    floater->mask_built = 1;
    floater_attribute_changed(document, floater);
    return true;
}

// Sets the radius on every path below this list. A group passes the value down to its children and
// gets none itself.
void set_path_feather(CircularList* paths, int32_t value)
{
    if (list_is_empty(paths))
        return;
    // The list is circular and `paths` is its head, not a path, so the walk ends on coming back to
    // it.
    for (CircularList* node = paths->next; node != paths; node = node->next) {
        PathRecord* path = as_path(node);
        if (path->group)
            set_path_feather(&path->children, value);
        else
            path->feather_radius = value;
    }
}

void set_shape_line_width(FloaterRecord* floater, int32_t value)
{
    if (value != g_layer_attributes.shape_stroke_width)
        set_shape_line_width_state(value);
    if (floater == nullptr || floater->type != kFloaterShape)
        return;
    DocumentRecord* document = front_document();
    auto* shape = static_cast<ShapeRecord*>(floater);
    // The old bounds are invalidated before the width changes, because a thinner line gives
    // smaller bounds and would leave its former edge on screen. floater_attribute_changed then
    // covers the new bounds.
    if (document != nullptr)
        picture_invalidate_rect(document, shape->bounds);
    // The width is stored as given; 0 or less also switches the stroke off.
    shape->stroke_width = value;
    if (value > 0)
        shape->flags |= kFloaterStrokeOn;
    else
        shape->flags &= ~kFloaterStrokeOn;
    compute_shape_bounds(shape);
    floater_attribute_changed(document, shape);
}

// Changes the flag only; undo, redraw and recording are left to the caller. Floaters that are not
// shapes are ignored.
void set_shape_fill_flag(FloaterRecord* floater, int16_t value)
{
    if (floater == nullptr || floater->type != kFloaterShape)
        return;
    if (value != 0)
        floater->flags |= kFloaterFillOn;
    else
        floater->flags &= ~kFloaterFillOn;
}

// Sets the fill of every selected shape within one undo step. Each shape's attributes are noted
// before its flag changes, or undo would save the new ones.
void set_shape_fill(int16_t value)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    (void)undo_begin(document, UNDO_SHAPE_ATTRIBUTES, kTokenShapeFill);
    // Not const, because its address travels to the lambda as a plain context pointer.
    int16_t fill = value != 0 ? 1 : 0;
    for_each_selected_floater(
        [](FloaterRecord* floater, void* context) {
            if (floater->type != kFloaterShape)
                return;
            DocumentRecord* owner = front_document();
            picture_invalidate_rect(owner, floater->bounds);
            (void)undo_note_layer_attributes(floater);
            set_shape_fill_flag(floater, *static_cast<const int16_t*>(context));
        },
        &fill);
    update_dynamic_floaters_above(document, document->current_floater);
    set_state_value(kStateShapeFill, fill, true);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    record_word_token(kTokenShapeFill, 0, fill);
    update_menus();
}

void apply_floater_attributes(FloaterRecord* floater, const uint8_t* name, int16_t dh, int16_t dv,
                              int16_t method)
{
    DocumentRecord* document = front_document();
    if (floater == nullptr || document == nullptr)
        return;
    // `name` starts with its length, followed by that many bytes. The length is cut to the room
    // left after the length byte, and a null name clears the old one.
    const uint8_t length = std::min<uint8_t>(name != nullptr ? name[0] : 0, sizeof floater->name - 1);
    floater->name[0] = length;
    if (length > 0)
        std::memcpy(floater->name + 1, name + 1, length);
    const bool image_like = floater_is_image_like(floater);
    // With no offset and no new method for an image-like floater, the picture needs no redraw and
    // only the name changes.
    if (dh != 0 || dv != 0 || (image_like && method != floater->composite_method)) {
        // Done before the move, so that the area the floater leaves is redrawn too;
        // floater_attribute_changed covers the area it arrives at.
        update_dynamic_floaters_above(document, floater);
        picture_invalidate_rect(document, floater->bounds);
        (void)offset_floater(floater, dh, dv);
        if (image_like)
            floater->composite_method = method;
        floater_attribute_changed(document, floater);
    }
    // The list shows a new name even when the floater itself did not move.
    redraw_state_objects(kLayersListState, true);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
}

// ---- the floater marquee

void toggle_floater_marquee()
{
    g_show_floater_marquee = g_show_floater_marquee != 0 ? 0 : 1;
    marquee_changed();
}

// Reduces the value to 0 or 1, then redraws, records and updates the menus even when the flag
// already had that value.
void set_floater_marquee_visible(int16_t value)
{
    g_show_floater_marquee = value != 0 ? 1 : 0;
    marquee_changed();
}

void floater_marquee_menu_text(uint8_t* out)
{
    // The text names what the command will do next, so a marquee now showing gets item 18, the
    // hiding text.
    OktGetIndString(out, kTitlesList, g_show_floater_marquee != 0 ? kHideMarqueeText : kShowMarqueeText);
}

// effects/align.cpp: aligning the selected layers (align.h).
#include "effects/align.h"

#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shapes/vector/shape_record.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/int_rect.h"
#include "toolkit/system_services.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// Moves the selected layers so that their edges or centres meet those of one common rectangle. The
// rectangle is the union of the bounds from align_bounds_of, rounded outward to whole pixels and
// fixed before the first layer moves, so the order of the walk does not matter. The menu command
// takes its two choices from the dialog, a played script from the token's two words; both then run
// align_selected_layers followed by align_record.
constexpr uint16_t kAlignTokenFlags = 2;
constexpr int32_t kAlignTokenLength = kScriptTokenHeaderSize + 4;
constexpr int16_t kAlignChoiceLabel = 106;
// The buttons of a group are numbered in the order of the choice values, so an item minus the
// first of its group is the choice: item 9 gives 9 - 7 = 2, bottom.
enum : int16_t {
    kAlignItemOk = 1,
    kAlignItemCancel = 2,
    kAlignItemFirstH = 3, // 3 to 6
    kAlignItemFirstV = 7, // 7 to 10
    kAlignItemPicture = 11,
};

int16_t g_h_just = 0, g_v_just = kAlignUnchanged; // the dialog's last accepted pair
// Kept at file level because the dialog calls draw_align_picture with just a dialog and an item
// number. The accepted pair above is replaced on OK, so Cancel leaves it as it was.
int16_t g_dialog_h = 0, g_dialog_v = 0;           // the pair the open dialog shows

// The union of the selected layers' bounds: 16.16 for a shape, whole pixels
// as 16.16 for the others.
struct AlignUnion {
    IntRect box;
    // While false, the first layer's bounds replace the box; merging them into a zeroed box would
    // pull the point 0,0 into the union.
    bool any = false;
};

IntRect pixel_box(const OktRect& r)
{
    return IntRect{int32_t(r.left) << 16, int32_t(r.top) << 16, int32_t(r.right) << 16,
                   int32_t(r.bottom) << 16};
}

// The bounds a layer is aligned by; false for one that is not aligned.
bool align_bounds_of(FloaterRecord* floater, IntRect* out)
{
    switch (floater->type) {
    case kFloaterImage:
    case kFloaterWaterColor:
    case kFloaterLiquidInk: {
        // A layer without a visible pixel, or one whose scan buffer cannot be had, falls back to
        // its full bounds, so it still widens the union and still moves.
        OktRect r;
        *out = pixel_box(layer_content_bounds(floater, &r) ? r : floater->bounds);
        return true;
    }
    case kFloaterGroup:
    case kFloaterPlugin:
        *out = pixel_box(floater->bounds);
        return true;
    case kFloaterShape:
        *out = static_cast<ShapeRecord*>(floater)->extent;
        return true;
    default:
        return false;
    }
}

void align_bounds_visit(FloaterRecord* floater, void* context)
{
    auto* u = static_cast<AlignUnion*>(context);
    IntRect r;
    if (!align_bounds_of(floater, &r))
        return;
    if (!u->any) {
        u->box = r;
        u->any = true;
        return;
    }
    u->box.left = std::min(u->box.left, r.left);
    u->box.top = std::min(u->box.top, r.top);
    u->box.right = std::max(u->box.right, r.right);
    u->box.bottom = std::max(u->box.bottom, r.bottom);
}

// Left and top truncated, right and bottom raised to the next whole number.
IntRect snapped_outward(const IntRect& r)
{
    // Adding 0xFFFF before the shift rounds up and leaves whole numbers alone: 2.25 is 0x24000,
    // and the sum 0x33FFF gives 3, while 0x20000 gives 0x2FFFF and stays 2. The sum could pass 32
    // bits, hence the wider type.
    const auto up = [](int32_t v) { return int32_t(((int64_t(v) + 0xFFFF) >> 16) << 16); };
    // Clearing the low half rounds towards minus infinity, so a left edge of -0.5 becomes -1 and
    // the result still covers the layer.
    return IntRect{r.left & ~0xFFFF, r.top & ~0xFFFF, up(r.right), up(r.bottom)};
}

OktRect whole_rect(const IntRect& r)
{
    return OktRect{int16_t(r.top >> 16), int16_t(r.left >> 16), int16_t(r.bottom >> 16),
                   int16_t(r.right >> 16)};
}

// The selected layers' union, snapped, invalidated grown by 3 pixels.
bool invalidate_union(DocumentRecord* document, IntRect* snapped)
{
    AlignUnion u;
    for_each_selected_floater(align_bounds_visit, &u);
    if (!u.any)
        return false;
    *snapped = snapped_outward(u.box);
    OktRect area = whole_rect(*snapped);
    OktInsetRect(&area, -3, -3);
    picture_invalidate_rect(document, area);
    return true;
}

// The distance that brings span s to the chosen place in span u, in the unit of the arguments:
// 16.16 for shapes, pixels for other layers. Choice 3 gives 0 and leaves the axis alone.
int32_t align_offset(int16_t choice, int32_t u_low, int32_t u_high, int32_t s_low, int32_t s_high)
{
    switch (choice) {
    case 0:
        return u_low - s_low;
    case 1:
        // The distance between the two centres, summed in 64 bits because 16.16 edges could
        // overflow 32. The division truncates towards zero: with u 0 to 100 and s 10 to 35 it is
        // 55 / 2 = 27, so the span lands on 37 to 62.
        return int32_t((int64_t(u_high) - s_high - s_low + u_low) / 2);
    case 2:
        return u_high - s_high;
    default:
        return 0;
    }
}

struct AlignMove {
    DocumentRecord* document = nullptr;
    IntRect u;
    int16_t h_just = 0, v_just = 0;
};

void align_move_layer(FloaterRecord* floater, void* context)
{
    const auto& m = *static_cast<const AlignMove*>(context);
    IntRect s;
    if (!align_bounds_of(floater, &s))
        return;
    // Shapes move by their points with a 16.16 offset, so they can meet an edge or centre at a
    // fraction of a pixel. The undo note gets the same offset.
    if (floater->type == kFloaterShape) {
        const int32_t dx = align_offset(m.h_just, m.u.left, m.u.right, s.left, s.right);
        const int32_t dy = align_offset(m.v_just, m.u.top, m.u.bottom, s.top, s.bottom);
        (void)undo_note_type4(floater, dx, dy);
        offset_shape_points(static_cast<ShapeRecord*>(floater), FixedPoint{dx, dy});
        return;
    }
    const OktRect u = whole_rect(m.u), r = whole_rect(s);
    const auto dx = int16_t(align_offset(m.h_just, u.left, u.right, r.left, r.right));
    const auto dy = int16_t(align_offset(m.v_just, u.top, u.bottom, r.top, r.bottom));
    // A layer already in place is left before the undo note is made.
    if (dx == 0 && dy == 0)
        return;
    (void)undo_note_object_order(floater, dx, dy);
    // A group is handed to offset_floater; for the others position and bounds are shifted here by
    // the same amounts. The two must stay in step, because layer_content_bounds measures from h
    // and v while its fallback reads bounds.
    if (floater->type == kFloaterGroup) {
        (void)offset_floater(floater, dx, dy);
    } else {
        floater->h = int16_t(floater->h + dx);
        floater->v = int16_t(floater->v + dy);
        OktOffsetRect(&floater->bounds, dx, dy);
        layer_trim_current(floater);
    }
    if (m.document->changed == 0) {
        (void)set_picture_changed(&m.document->changed, &kPictureChanged);
        update_menus();
    }
}

// The row's or column's pixels, any of them not fully transparent.
bool any_visible(const std::vector<uint32_t>& pixels, int32_t count)
{
    // Looks at the first count entries alone: the buffer is as long as the layer's longer side and
    // may hold leftovers of an earlier scan beyond them. A top byte of 254 already counts as
    // visible.
    return std::any_of(pixels.begin(), pixels.begin() + count, [](uint32_t p) { return (p >> 24) != 255; });
}

void draw_align_picture(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    // There is one picture for each pair of choices: h_just 2 with v_just 1 is 133 + 8 + 1 = 142.
    OktDrawPicture(OktGetPicture(int16_t(kAlignFirstPicture + 4 * g_dialog_h + g_dialog_v)), &box);
}

void set_radio(OktDialogRecord* dialog, int16_t first, int16_t chosen)
{
    for (int16_t i = 0; i < 4; ++i)
        OktSetControlValue(dialog_item_control(dialog, int16_t(first + i)), i == chosen ? 1 : 0);
}

void redraw_align_picture(OktDialogRecord* dialog)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(dialog));
    draw_align_picture(dialog, kAlignItemPicture);
    OktSetPort(saved);
}

bool align_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // Events of the dialog itself are left to OktModalDialog by returning false. Others go to
    // modal_event_dispatch, and when that reports false the dialog ends as if Cancel had been
    // chosen.
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kAlignItemCancel;
        return true;
    }
    return false;
}

bool align_token_whole(Session* session, const ScriptToken& header, int16_t words[2], int32_t* position)
{
    // A payload of another length is skipped, so that the session can go on with what follows the
    // token.
    if (header.length != kAlignTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<4> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    return payload.reader.item(kItemWords16, &words[0], sizeof words[0]) &&
           payload.reader.item(kItemWords16, &words[1], sizeof words[1]) && payload.whole();
}

} // namespace

bool layer_content_bounds(FloaterRecord* floater, OktRect* out)
{
    const int32_t height = floater->height, width = floater->width;
    if (height <= 0 || width <= 0)
        return false;
    std::vector<uint32_t> line;
    try {
        line.resize(size_t(std::max(height, width)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    TileGrid* plane = &floater->color_plane;
    const auto row_visible = [&](int32_t y) {
        return tile_grid_get_row(plane, int16_t(y), 0, int16_t(width), line.data()) &&
               any_visible(line, width);
    };
    const auto column_visible = [&](int32_t x) {
        return tile_grid_get_column(plane, 0, int16_t(x), int16_t(height), line.data()) &&
               any_visible(line, height);
    };
    int32_t top = 0;
    while (top < height && !row_visible(top))
        ++top;
    // Past this point row top is known to hold a visible pixel, so the scans below can stop at
    // their last candidate without testing it.
    if (top == height)
        return false;
    // These are the last visible indices; the result adds one because the right and bottom edges
    // of an OktRect lie outside it. With h at 100, columns 3 to 9 give 103 to 110.
    int32_t bottom = height - 1, left = 0, right = width - 1;
    while (bottom > top && !row_visible(bottom))
        --bottom;
    while (left < right && !column_visible(left))
        ++left;
    while (right > left && !column_visible(right))
        --right;
    *out = OktRect{int16_t(top + floater->v), int16_t(left + floater->h), int16_t(bottom + 1 + floater->v),
                   int16_t(right + 1 + floater->h)};
    return true;
}

void align_selected_layers(int16_t h_just, int16_t v_just)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    AlignMove move{document, {}, std::clamp<int16_t>(h_just, 0, 3), std::clamp<int16_t>(v_just, 0, 3)};
    // Also marks the old area for redrawing, which has to happen before the layers leave it.
    if (!invalidate_union(document, &move.u))
        return;
    (void)undo_begin_objects(kTokenAlign);
    for_each_selected_floater(align_move_layer, &move);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    // Measured again because the layers may now lie elsewhere; the call serves the redraw, and the
    // rectangle itself is not used.
    IntRect after;
    (void)invalidate_union(document, &after);
}

bool align_dialog(int16_t* h_just, int16_t* v_just)
{
    OktDialogRecord* dialog = open_dialog(kAlignDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    g_dialog_h = std::clamp<int16_t>(g_h_just, 0, 3);
    g_dialog_v = std::clamp<int16_t>(g_v_just, 0, 3);
    set_radio(dialog, kAlignItemFirstH, g_dialog_h);
    set_radio(dialog, kAlignItemFirstV, g_dialog_v);
    // The drawing routine and the pair it reads are both set before the window is shown, since
    // showing it can draw the item.
    OktSetDialogItem(dialog, kAlignItemPicture, kOktUserItem, &draw_align_picture, nullptr);
    disable_menus_for_modal(true);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(&align_dialog_filter, &item);
        if (item == kAlignItemOk) {
            accepted = true;
            break;
        }
        if (item == kAlignItemCancel || item == 0)
            break;
        int16_t* group = item >= kAlignItemFirstV && item < kAlignItemFirstV + 4   ? &g_dialog_v
                         : item >= kAlignItemFirstH && item < kAlignItemFirstH + 4 ? &g_dialog_h
                                                                                   : nullptr;
        if (group == nullptr)
            continue;
        const int16_t first = group == &g_dialog_v ? kAlignItemFirstV : kAlignItemFirstH;
        *group = int16_t(item - first);
        set_radio(dialog, first, *group);
        redraw_align_picture(dialog);
    }
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    if (accepted) {
        // The accepted pair seeds the next run of the dialog; on Cancel neither it nor the
        // caller's variables are touched.
        g_h_just = g_dialog_h;
        g_v_just = g_dialog_v;
        *h_just = g_h_just;
        *v_just = g_v_just;
    }
    return accepted;
}

void align_record(int16_t h_just, int16_t v_just)
{
    const ScriptToken header{kTokenAlign, 0, kAlignTokenLength};
    const int16_t words[2] = {h_just, v_just};
    record_item(&header, sizeof header, kItemHeader);
    record_item(words, sizeof words, kItemWords16);
}

void align_command_handler()
{
    int16_t h = 0, v = 0;
    if (!align_dialog(&h, &v))
        return;
    align_selected_layers(h, v);
    align_record(h, v);
}

uint8_t align_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t words[2] = {};
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("align", align_command);
        register_script_token(kTokenAlign, align_command, kAlignTokenFlags);
        return 1;
    // Both choices must come in this order with nothing after them. The token is written once the
    // whole line has parsed, so a bad line puts nothing in the session.
    case kScriptOpParseText: {
        if (!script_parse_short(context.text, "h_just", &words[0], 0, 3) ||
            !script_parse_short(context.text, "v_just", &words[1], 0, 3) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenAlign, 0, kAlignTokenLength) && sink.word(words[0]) && sink.word(words[1]);
    }
    case kScriptOpPrintText: {
        if (!align_token_whole(session, *header, words, &position))
            return 0;
        char line[64];
        std::snprintf(line, sizeof line, "align h_just %d v_just %d\n", words[0], words[1]);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!align_token_whole(session, *header, words, &position))
            return 0;
        align_selected_layers(words[0], words[1]);
        align_record(words[0], words[1]);
        return 1;
    case kScriptOpDescribe:
        if (!align_token_whole(session, *header, words, &position))
            return 0;
        describe_param_short_range(kAlignChoiceLabel, position, 0, 1);
        return 1;
    }
    return 1;
}

// The routine reports true also when the dialog was cancelled.
void bind_align_commands()
{
    bind_command_routine("align_command_handler", [](const CommandCall&) {
        align_command_handler();
        return true;
    });
}

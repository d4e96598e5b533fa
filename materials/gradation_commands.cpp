// materials/gradation_commands.cpp: the gradation options token, Express In
// Image, and the gradation's menu commands.
#include "materials/gradation_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "layers/operation_scope.h"
#include "materials/gradation.h"
#include "platform/okt_geometry.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/user_abort.h"

namespace {

// Carries the gradation's type, order, angle and spirality through scripts, and recolours a
// picture by luminance. The options exist as a text line, as a token payload and as the current
// gradation's settings; script_gradation_options moves them between these forms, with put_options
// and read_options fixing the payload's layout. Executing the token stores the values, marks the
// ramp, updates the controls and records the result. Express In Image builds the ramp first, then
// replaces pixels row by row inside one undo step and records its own token, which has no payload.
constexpr int32_t kOptionsLength = kScriptTokenHeaderSize + 12;
// 180 divided by pi, for printing: the stored angle is in radians as 16.16, so 65,536 stands for
// one radian, about 57.3 degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Angle (radians) and spirality are 16.16. The field order matters, as the braced initialisers
// below fill type, order, angle and spirality by position.
struct Options {
    int16_t type = 0, order = 0;
    int32_t angle = 0, spirality = 0;
};

// Writes the two words, then the two longs, each group under its own item kind. read_options must
// take them back in the same sequence and sizes.
bool put_options(Session* session, const Options& o)
{
    const ScriptToken header{kTokenGradationOptions, 0, kOptionsLength};
    const int16_t words[2] = {o.type, o.order};
    const int32_t longs[2] = {o.angle, o.spirality};
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, words, sizeof words, kItemWords16) &&
           session_put_bytes(session, longs, sizeof longs, kItemInt32);
}

bool read_options(Session* session, const ScriptToken& header, Options* o)
{
    // The payload is 12 bytes, two words of 2 and two longs of 4. A token of any other length is
    // skipped whole, so the session stands at the next token, and is still reported as a failure.
    if (header.length != kOptionsLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    int16_t words[2];
    int32_t longs[2];
    if (session_get_bytes(session, words, sizeof words, kItemWords16) != kSessionReadDone ||
        session_get_bytes(session, longs, sizeof longs, kItemInt32) != kSessionReadDone)
        return false;
    *o = Options{words[0], words[1], longs[0], longs[1]};
    return true;
}

// The order is read from the record's head, while the type, angle and spirality are the current
// settings. Without a record it fails and leaves the output alone.
bool current_options(Options* o)
{
    const GradationHead* head = current_gradation_head();
    if (head == nullptr)
        return false;
    *o = Options{current_gradation_type(), head->order, current_gradation_angle(),
                 current_gradation_spirality()};
    return true;
}

// The luminance of a pixel mapped to a ramp entry 0..4,096.
uint32_t ramp_of_luminance(const uint32_t* ramp, uint32_t pixel)
{
    // The weights add up to 100, so white gives 255 x 100 = 25,500 and lands exactly on entry
    // 4,096. Mid grey, 128 in each component, gives 12,800 x 4,096 / 25,500 = 2,056. The largest
    // product, 104,448,000, fits in 32 bits.
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return ramp[(59 * green + 30 * red + 11 * blue) * uint32_t(kGradationRampEnd) / 25500];
}

bool set_type_routine(const CommandCall& call)
{
    set_gradation_type(int16_t(call.value));
    return true;
}

bool set_order_routine(const CommandCall& call)
{
    set_gradation_order(int16_t(call.value));
    return true;
}

} // namespace

void record_gradation_options(Session* session)
{
    Options o;
    if (current_options(&o))
        (void)put_options(session, o);
}

void record_current_gradation_options()
{
    Options o;
    if (!current_options(&o))
        return;
    // The same header and payload as put_options writes, in the same order, but passed to
    // record_item and not to a given session. A change to the layout has to be made in both places
    // and in read_options.
    const ScriptToken header{kTokenGradationOptions, 0, kOptionsLength};
    const int16_t words[2] = {o.type, o.order};
    const int32_t longs[2] = {o.angle, o.spirality};
    record_item(&header, sizeof header, kItemHeader);
    record_item(words, sizeof words, kItemWords16);
    record_item(longs, sizeof longs, kItemInt32);
}

bool express_gradation_in_image()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !build_gradation_ramp())
        return false;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    // The document converts to a floater record, so the canvas and a layer share the code below.
    // on_floater decides whose rectangle and colour plane are used, and which undo call is made.
    FloaterRecord* target = on_floater ? document->current_floater : document;
    if (target == nullptr || target->type == kFloaterGroup)
        return false;
    const OktRect area = target->operation_rect;
    // An empty or inverted rectangle ends here, before an undo step is opened and before the width
    // becomes an allocation size.
    const int16_t width = int16_t(area.right - area.left);
    if (width <= 0 || area.bottom <= area.top)
        return false;
    // Opened before the first pixel changes and for exactly the area to be rewritten. From here on
    // each way out has to close the step.
    const bool opened = on_floater ? undo_begin_layer_area(document, &area, kTokenExpressInImage)
                                   : undo_begin_canvas_area(document, &area, kTokenExpressInImage);
    if (!opened)
        return false;
    // One allocation for two rows: the first half is the row being recoloured, the second keeps
    // its original pixels.
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(width) * 2]);
    if (!rows) {
        undo_close_step();
        return false;
    }
    uint32_t* row = rows.get();
    uint32_t* saved = row + width;
    const uint32_t* ramp = gradation_ramp();
    user_cancelled = 0;
    for (int16_t y = area.top; y < area.bottom; ++y) {
        if (user_abort_requested())
            break;
        // A row that cannot be read is passed over and keeps its pixels.
        if (!tile_grid_get_row(&target->color_plane, y, area.left, width, row))
            continue;
        for (int16_t x = 0; x < width; ++x) {
            saved[x] = row[x];
            // Only the low 24 bits take the ramp's colour; the pixel's top byte is carried over
            // unchanged.
            row[x] = (ramp_of_luminance(ramp, row[x]) & 0x00FFFFFF) | (row[x] & 0xFF000000);
        }
        // With rect_only set the recoloured row is written as it is. Otherwise the blend gets both
        // the new and the saved pixels first, which is why the originals were kept.
        if (!rect_only)
            (void)layer_blend_row_with_canvas(target, y, area.left, width, row, saved, 0);
        (void)tile_grid_put_row(&target->color_plane, y, area.left, width, row);
    }
    undo_close_step();
    // A layer's rectangle is in the layer's own coordinates, while the picture is invalidated in
    // the document's. A left edge of 10 in a layer at h = 200 becomes 210.
    OktRect shown = area;
    if (on_floater)
        OktOffsetRect(&shown, target->h, target->v);
    picture_invalidate_rect(document, shown);
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
    record_token(kTokenExpressInImage);
    update_menus();
    return true;
}

// The stages meet in the token: parsing writes it with put_options, and printing, executing and
// describing each start by reading it back. The result is 0 when the text or the payload is
// refused.
uint8_t script_gradation_options(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t)
{
    Options o;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("gradation_options", script_gradation_options);
        register_script_token(kTokenGradationOptions, script_gradation_options, kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText: {
        double degrees = 0, spirality = 0;
        // The parameters must come in this order and within these limits, with nothing after them.
        // Nothing is written to the session until the whole line has passed.
        if (!script_parse_short(context.text, "type", &o.type, 0, 255) ||
            !script_parse_short(context.text, "order", &o.order, 0, 255) ||
            !script_parse_double(context.text, "angle", &degrees, 0.0, 360.0) ||
            !script_parse_double(context.text, "spirality", &spirality, -10.0, 10.0) ||
            !script_parse_end_of_line(context.text))
            return 0;
        // Degrees to radians to 16.16, rounded: 90 degrees is 1.570796 radians, stored as 102,944.
        // The spirality is only scaled, so -2.5 becomes -163,840.
        o.angle = int32_t(std::lround(degrees * M_PI / 180.0 * 65536.0));
        o.spirality = int32_t(std::lround(spirality * 65536.0));
        return put_options(session, o);
    }
    case kScriptOpPrintText: {
        if (!read_options(session, *header, &o))
            return 0;
        char line[160];
        // The reverse of the parsing: 102,944 prints as 90.00. The text keeps two and three
        // decimals, so a value read back from it may differ in its lowest bits.
        std::snprintf(line, sizeof line, "gradation_options type %d order %d angle %7.2f spirality %6.3f\n",
                      o.type, o.order, o.angle / 65536.0 * kDegreesPerRadian, o.spirality / 65536.0);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!read_options(session, *header, &o))
            return 0;
        // With no gradation current there is no record to hold the order:
        // the command is refused rather than written into nothing.
        if (current_gradation_head() == nullptr)
            return 0;
        // All four values are stored before the ramp is marked and the controls are told, so that
        // no redraw sees a mixture of old and new options.
        store_gradation_order(o.order);
        store_gradation_type(o.type);
        set_current_gradation_angle(o.angle);
        set_current_gradation_spirality(o.spirality);
        mark_gradation_ramp_changed();
        set_state_value(kStateGradOrder, o.order, true);
        set_state_value(kStateGradType, o.type, true);
        redraw_state_objects(kStateCurrentGrad, true);
        set_state_fixed(kStateGradAngle, o.angle, true);
        redraw_state_objects(kStateGradPreview, true);
        redraw_state_objects(kStateLinearGrad, true);
        // Records what is current after the stores, not the token that was read.
        record_current_gradation_options();
        return 1;
    }
    case kScriptOpDescribe: {
        // Taken before the payload is read, so the parameters can be described by where they lie:
        // type at 0, order at 2, angle at 4 and spirality at 8 bytes.
        const int32_t position = session_tell(session);
        if (!read_options(session, *header, &o))
            return 0;
        describe_param_short(159, position, 4);
        describe_param_short(163, position + 2, 6);
        describe_param_slider(169, position + 4, 0, 411776, 1144, 5);
        // The same range as the parser's -10 to 10, here in 16.16.
        describe_param_slider(170, position + 8, -10 * 65536, 10 * 65536, 655, 5);
        return 1;
    }
    }
    return 1;
}

uint8_t script_express_in_image(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("express_in_image", script_express_in_image);
        register_script_token(kTokenExpressInImage, script_express_in_image, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        // The token is written only if nothing follows the keyword on the line.
        return script_parse_end_of_line(context.text) && session_put_token(session, kTokenExpressInImage);
    case kScriptOpPrintText:
        return session_skip_payload(session, *header) && print_text("express_in_image\n");
    case kScriptOpExecute:
        if (!session_skip_payload(session, *header))
            return 0;
        (void)express_gradation_in_image();
        // The outcome is ignored: a picture that could not be recoloured does not make the token
        // fail.
        return 1;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}

void bind_gradation_commands()
{
    // These names reach the same setters as the controls, which also update the controls and
    // record the options.
    bind_command_routine("set_gradation_type", set_type_routine);
    bind_command_routine("set_gradation_order", set_order_routine);
}

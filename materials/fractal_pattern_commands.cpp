// materials/fractal_pattern_commands.cpp: the new fractal picture, dialog 64,
// the "make_fractal_texture" token and the menu command.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "materials/fractal_pattern.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_store.h"
#include "script/command_dispatch.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/document_window.h"
#include "shell/menu_state.h"
#include "shell/new_document_settings.h"
#include "shell/popup_binding.h"
#include "toolkit/counted_string.h"

namespace {

// Makes a new picture filled with a fractal pattern, on a menu command or from a script token. The
// dialog edits a state of its own and rewrites the shared settings only when accepted; a played
// token writes them directly. make_fractal_pattern then reads those settings, has
// new_fractal_picture create, fill and open the document, and records a token once that has
// succeeded. Writing, recording, reading and describing share one field order, so a change to it
// concerns all four.
constexpr int32_t kFractalOldTokenLength = kScriptTokenHeaderSize + 2 + 3 * 12;
constexpr int16_t kFractalScriptEdgeMin = 64, kFractalScriptEdgeMax = 2048;
constexpr double kFractalTwoPiD = 6.283185307179586;
// The exact product is about 411774.8. The constant lies just above it, so an angle of 2 pi, which
// rounds to 411775, is still inside the slider's range.
constexpr int32_t kFractalAngleMax16 = 411776; // 2 pi in 16.16
constexpr int16_t kFractalPreviewEdge = 128;

// Dialog 64's items.
enum : int16_t {
    kFractalItemOk = 1,
    kFractalItemCancel = 2,
    kFractalItemPreview = 3,
    kFractalItemPower = 4,
    kFractalItemFeature = 5,
    kFractalItemSoftness = 6,
    kFractalItemAngle = 7,
    kFractalItemThinness = 8,
    kFractalItemEdgeFirst = 9, // 128; item k gives 2^(k - 2)
    kFractalItemEdgeLast = 13, // 2048
    kFractalItemMode = 14,
    kFractalItemModeLabel = 15,
};
// The slider labels: 'STR#' 1064 of the resource library, items 1 to 5.
constexpr int16_t kFractalLabelList = 1064;

struct FractalTokenFields {
    int16_t edge = 0;
    double power = 0, feature_size = 0, softness = 0;
    int32_t angle = 0; // 16.16 radians
    double thinness = 0;
    // Set by reading, when the token carried angle and thinness; while false those two fields hold
    // nothing to apply.
    bool has_angle = false;
};

// Writes the full form, stopping at the first write that fails. Each double is handed over as 8
// bytes but takes 12 in the session, as the offsets 2, 14, 26 and 38 in the describe case show.
bool put_fractal_token(Session* session, const FractalTokenFields& f)
{
    const ScriptToken header{kTokenMakeFractalTexture, 0, kFractalTokenLength};
    const double doubles[3] = {f.power, f.feature_size, f.softness};
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, &f.edge, 2, kItemWords16) &&
           session_put_bytes(session, &doubles[0], 8, kItemDouble) &&
           session_put_bytes(session, &doubles[1], 8, kItemDouble) &&
           session_put_bytes(session, &doubles[2], 8, kItemDouble) &&
           session_put_bytes(session, &f.angle, 4, kItemInt32) &&
           session_put_bytes(session, &f.thinness, 8, kItemDouble);
}

// Reads the token's fields: the whole 62-byte form, or the first four of an
// older one (a token too short for them is skipped and refused).
bool read_fractal_token(Session* session, const ScriptToken& header, FractalTokenFields* f)
{
    // Passing over the payload leaves the session behind this token before it is refused.
    if (header.length < kFractalOldTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    const int32_t start = session_tell(session);
    if (session_get_bytes(session, &f->edge, 2, kItemWords16) != kSessionReadDone ||
        session_get_bytes(session, &f->power, 8, kItemDouble) != kSessionReadDone ||
        session_get_bytes(session, &f->feature_size, 8, kItemDouble) != kSessionReadDone ||
        session_get_bytes(session, &f->softness, 8, kItemDouble) != kSessionReadDone)
        return false;
    // Only the exact length marks the newer form. A longer token is read like an older one, and
    // its further bytes are skipped rather than taken for an angle.
    f->has_angle = header.length == kFractalTokenLength;
    if (f->has_angle) {
        if (session_get_bytes(session, &f->angle, 4, kItemInt32) != kSessionReadDone ||
            session_get_bytes(session, &f->thinness, 8, kItemDouble) != kSessionReadDone)
            return false;
        return true;
    }
    // The rest of an older token of another length is passed over.
    const int32_t rest = header.length - kScriptTokenHeaderSize - (session_tell(session) - start);
    if (rest > 0) {
        std::unique_ptr<uint8_t[]> skip(new (std::nothrow) uint8_t[size_t(rest)]);
        if (!skip || session_get_bytes(session, skip.get(), rest, kItemBytes) != kSessionReadDone)
            return false;
    }
    return true;
}

// Refuses NaN and infinities, which a token's raw double can hold. The angle needs no such test
// because it travels as an integer.
bool fractal_value_ok(double value)
{
    return std::isfinite(value);
}

// ---- Dialog 64

struct FractalDialogState {
    OktDialogRecord* dialog = nullptr;
    std::unique_ptr<uint32_t[]> preview;
    OktPixMap map{};
    // In 16.16, ordered power, feature size, softness, angle, thinness. The sliders are given
    // pointers to these entries, so the state must stay in place until they are disposed.
    OktFixed values[5] = {};
    DialogSlider* sliders[5] = {};
    int16_t edge_item = kFractalItemEdgeFirst + 2;
    int16_t mode = kFractalModeGrey;
};
// The draw and slider callbacks get no context argument, so they find the dialog state here. It
// points at a local of run_fractal_dialog and is cleared before that returns.
FractalDialogState* g_fractal_dialog = nullptr;

double fractal_fixed_to_double(OktFixed value)
{
    return double(value) / 65536.0;
}

// Synthesizes the whole 128 x 128 pattern anew from the slider values, for a mere redraw as well
// as for a change. Neither the settings nor any document are touched.
void fractal_draw_preview()
{
    FractalDialogState* d = g_fractal_dialog;
    if (d == nullptr || !d->preview)
        return;
    // The preview raises feature size and thinness to at least 1/64.
    const double power = fractal_fixed_to_double(d->values[0]);
    // 1/64 is 0.015625, while the feature slider goes down to about 0.001. The raised value serves
    // the preview alone; the one kept for the real picture is not altered.
    const double feature = std::max(fractal_fixed_to_double(d->values[1]), 1.0 / 64);
    const double softness = fractal_fixed_to_double(d->values[2]);
    const double angle = fractal_fixed_to_double(d->values[3]);
    const double thinness = std::max(fractal_fixed_to_double(d->values[4]), 1.0 / 64);
    (void)fractal_synthesize(float(power), float(feature), float(angle), float(thinness), float(softness),
                             kFractalPreviewEdge, nullptr, true, d->preview.get(), d->mode);
    OktRect box{};
    get_dialog_item(d->dialog, kFractalItemPreview, nullptr, nullptr, &box);
    OktSetPort(OktGetDialogPort(d->dialog));
    OktCopyBits(&d->map, OktGetPortPixMap(OktGetDialogPort(d->dialog)), &d->map.bounds, &box, kOktDitherCopy,
                nullptr);
}

void fractal_draw_item(OktDialogRecord*, int16_t item)
{
    FractalDialogState* d = g_fractal_dialog;
    if (d == nullptr)
        return;
    if (item == kFractalItemPreview) {
        fractal_draw_preview();
        return;
    }
    // Items 4 to 8 map to slider indexes 0 to 4. A slider may be null while the dialog is being
    // built or taken down, hence the test.
    const int index = item - kFractalItemPower;
    if (index >= 0 && index < 5 && d->sliders[index] != nullptr) {
        slider_sync(d->sliders[index]);
        slider_draw(d->sliders[index], nullptr, d->sliders[index]->position);
    }
}

void fractal_slider_changed(DialogSlider*)
{
    fractal_draw_preview();
}

// Writes a counted string: the length byte, then the characters without a closing zero. 102944 is
// 1.5708 radians and gives 90 plus the sign byte, so a length of 3.
void fractal_format_degrees(OktFixed value, uint8_t* text, bool)
{
    char line[32];
    const int n =
        std::snprintf(line, sizeof line, "%d\xB0", int(std::lround(value / 65536.0 * 180.0 / M_PI)));
    text[0] = uint8_t(std::clamp(n, 0, 31));
    std::memcpy(text + 1, line, text[0]);
}

struct FractalSliderSpec {
    OktFixed minimum, maximum, step;
    SliderValueFormatter format;
};
// Rows follow the order of values and of dialog items 4 to 8. In 16.16 a step of 256 is 1/256, 655
// is about 0.01, and 1144 is about 0.01746 radian, or one degree.
const FractalSliderSpec kFractalSliders[5] = {
    {-3 * 65536, 65536, 256, format_percent_value_signed},
    {66, 65536, 256, format_percent_value}, // 0.001
    {0, 65536, 256, format_percent_value},
    {0, kFractalAngleMax16, 1144, fractal_format_degrees},
    {1310, 65536, 655, format_percent_value}, // 0.02
};

void set_fractal_radio(OktDialogRecord* dialog, int16_t chosen)
{
    for (int16_t item = kFractalItemEdgeFirst; item <= kFractalItemEdgeLast; ++item)
        if (OktControl* c = dialog_item_control(dialog, item))
            OktSetControlValue(c, item == chosen ? 1 : 0);
}

// The edge items the free memory allows: an edge they rule out becomes 256.
int16_t fractal_edge_item_for(int16_t edge, int64_t free_bytes, OktDialogRecord* dialog)
{
    // Stops at the first item whose edge is not below the wanted one: 512 passes 128 and 256 and
    // stops at item 11. An edge between two sizes goes to the larger, one above 2048 to item 13.
    int16_t item = kFractalItemEdgeFirst;
    while (item < kFractalItemEdgeLast && (1 << (item - 2)) < edge)
        ++item;
    // Each limit is roughly 9.2 bytes per pixel, as 2420000 / (512 * 512) shows. They rise, so
    // memory too small for one edge rules out the larger ones as well.
    const int64_t limits[3] = {2420000, 9650000, 38600000}; // 512, 1024, 2048
    for (int k = 0; k < 3; ++k) {
        const int16_t limited = int16_t(kFractalItemEdgeFirst + 2 + k);
        if (free_bytes < limits[k]) {
            if (OktControl* c = dialog_item_control(dialog, limited))
                OktHiliteControl(c, 255);
            // The fallback is 256 even where 512 would fit: a wish for 2048 with 5000000 bytes
            // free ends at item 10. No limit applies to that item.
            if (item == limited)
                item = kFractalItemEdgeFirst + 1;
        }
    }
    return item;
}

// Returns true only after OK, with the settings rewritten. Preview memory and dialog are obtained
// before the menus are disabled, so the early returns have no menu state to restore.
bool run_fractal_dialog()
{
    FractalSettings& s = fractal_settings();
    const FractalSettings saved = s;
    FractalDialogState d;
    d.preview.reset(new (std::nothrow) uint32_t[size_t(kFractalPreviewEdge) * kFractalPreviewEdge]());
    if (!d.preview)
        return false;
    d.map.baseAddr = d.preview.get();
    d.map.rowBytes = int16_t(int16_t(kFractalPreviewEdge * 4) | kOktPixMapFlag);
    d.map.bounds = OktRect{0, 0, kFractalPreviewEdge, kFractalPreviewEdge};
    d.dialog = open_and_show_dialog(kFractalDialogId, nullptr, kOktDialogInFront);
    if (d.dialog == nullptr)
        return false;
    g_fractal_dialog = &d;
    disable_menus_for_modal(true);
    d.values[0] = OktFixed(std::lround(s.power * 65536));
    d.values[1] = OktFixed(std::lround(s.feature_size * 65536));
    d.values[2] = OktFixed(std::lround(s.softness * 65536));
    d.values[3] = OktFixed(std::lround(s.angle * 65536));
    d.values[4] = OktFixed(std::lround(s.thinness * 65536));
    d.mode = s.mode;
    for (int i = 0; i < 5; ++i) {
        OktRect box{};
        get_dialog_item(d.dialog, int16_t(kFractalItemPower + i), nullptr, nullptr, &box);
        OktSetDialogItem(d.dialog, int16_t(kFractalItemPower + i), kOktUserItem, &fractal_draw_item, &box);
        uint8_t label[256];
        OktGetIndString(label, kFractalLabelList, int16_t(i + 1));
        char text[256];
        const FractalSliderSpec& spec = kFractalSliders[i];
        d.sliders[i] =
            slider_new(box, spec.minimum, spec.maximum, &d.values[i], d.dialog, fractal_slider_changed,
                       pstr_to_cstr(label, text), spec.format, spec.step, true);
    }
    OktRect preview_box{};
    get_dialog_item(d.dialog, kFractalItemPreview, nullptr, nullptr, &preview_box);
    OktSetDialogItem(d.dialog, kFractalItemPreview, kOktUserItem, &fractal_draw_item, &preview_box);
    // Summed in 64 bits, with the tile cache's spare bytes counted as free and 150000 bytes held
    // back.
    d.edge_item =
        fractal_edge_item_for(s.edge, int64_t(OktFreeMem()) + tile_cache_spare_bytes() - 150000, d.dialog);
    set_fractal_radio(d.dialog, d.edge_item);
    PopupBinding popup;
    // The popup is bound to d.mode, which the preview reads, so a changed choice needs only a
    // redraw.
    dialog_popup_bind(&popup, OktCurResFile(), d.dialog, kFractalDialogId, kFractalItemMode,
                      kFractalItemModeLabel, kFractalModeMenuId, nullptr, &d.mode, nullptr, true, true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kFractalItemOk) {
            accepted = true;
            break;
        }
        if (item == kFractalItemCancel || item < 0)
            break;
        // The preview has a fixed size of its own, so a new edge redraws nothing but the radio
        // buttons.
        if (item >= kFractalItemEdgeFirst && item <= kFractalItemEdgeLast) {
            d.edge_item = item;
            set_fractal_radio(d.dialog, item);
        } else if (item == kFractalItemMode) {
            if (popup_item_click(&popup))
                fractal_draw_preview();
        } else if (item >= kFractalItemPower && item <= kFractalItemThinness) {
            if (DialogSlider* slider = d.sliders[item - kFractalItemPower])
                slider_track_item_press(slider);
        }
    }
    // Sliders and popup go before the dialog they belong to. Clearing each array entry makes the
    // draw procedure skip that slider, and g_fractal_dialog is dropped before d goes out of scope.
    for (DialogSlider*& slider : d.sliders) {
        slider_dispose(slider);
        slider = nullptr;
    }
    popup_binding_dispose(&popup);
    OktDisposeDialog(d.dialog);
    disable_menus_for_modal(false);
    g_fractal_dialog = nullptr;
    if (!accepted) {
        s = saved;
        return false;
    }
    // The settings now hold multiples of 1/65536: -1.5 went in as -98304 and comes back exactly,
    // while a finer scripted value is rounded by accepting the dialog.
    s.power = fractal_fixed_to_double(d.values[0]);
    s.feature_size = fractal_fixed_to_double(d.values[1]);
    s.softness = fractal_fixed_to_double(d.values[2]);
    s.angle = fractal_fixed_to_double(d.values[3]);
    s.thinness = fractal_fixed_to_double(d.values[4]);
    s.edge = int16_t(1 << (d.edge_item - 2));
    s.mode = std::clamp<int16_t>(d.mode, kFractalModeGrey, kFractalModeRelief);
    return true;
}

// A nonzero call value leaves out the dialog and uses the settings as they stand.
bool make_fractal_routine(const CommandCall& call)
{
    return make_fractal_pattern(call.value != 0);
}

} // namespace

DocumentRecord* new_fractal_picture(int16_t edge, double power, double softness, double feature_size,
                                    double angle, double thinness, int16_t mode)
{
    // Tested before a document exists, so a refused edge needs no cleanup.
    if (!fractal_edge_is_power_of_two(edge))
        return nullptr;
    const OktFileSpec file = next_untitled_file_spec();
    const NewDocumentSettings& defaults = new_document_settings();
    DocumentRecord* document =
        new_document_record(edge, edge, defaults.resolution, defaults.width_unit, defaults.height_unit,
                            defaults.resolution_unit, defaults.paper_color, &file, 1);
    if (document == nullptr) {
        (void)alert_message(11);
        return nullptr;
    }
    // Mind the argument order: this function takes softness before feature size, the synthesis
    // takes it last, and swapped values would still compile.
    if (!fractal_synthesize(float(power), float(feature_size), float(angle), float(thinness), float(softness),
                            edge, document, false, nullptr, mode)) {
        picture_release(document);
        return nullptr;
    }
    if (!open_document_window(document))
        return nullptr; // the window code has released the document
    document->bounds = OktRect{0, 0, edge, edge};
    document->has_selection = 0;
    document->selection_from_paths = 0;
    document->paper_color = defaults.paper_color | 0xFF000000u;
    // The pattern switch on, tiling: ready to serve as the pattern source.
    document->is_pattern = 1;
    document->wrap_on = 1;
    document->wrap_kind = 1;
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
    update_menus();
    return document;
}

// The settings are read after the dialog has stored them, and the token is recorded only once the
// picture exists, so a cancelled or failed attempt leaves nothing in a recording.
bool make_fractal_pattern(bool from_script)
{
    if (!from_script && !run_fractal_dialog())
        return false;
    const FractalSettings& s = fractal_settings();
    if (new_fractal_picture(s.edge, s.power, s.softness, s.feature_size, s.angle, s.thinness, s.mode) ==
        nullptr)
        return false;
    record_fractal_pattern();
    return true;
}

// Must keep the field order and sizes of put_fractal_token, since read_fractal_token reads what
// both write. The mode is not part of the token, so playing one uses the mode the settings hold at
// that time.
void record_fractal_pattern()
{
    const FractalSettings& s = fractal_settings();
    const ScriptToken header{kTokenMakeFractalTexture, 0, kFractalTokenLength};
    const int16_t edge = s.edge;
    const int32_t angle = int32_t(std::lround(s.angle * 65536.0));
    record_item(&header, sizeof header, kItemHeader);
    record_item(&edge, 2, kItemWords16);
    record_item(&s.power, 8, kItemDouble);
    record_item(&s.feature_size, 8, kItemDouble);
    record_item(&s.softness, 8, kItemDouble);
    record_item(&angle, 4, kItemInt32);
    record_item(&s.thinness, 8, kItemDouble);
}

// One handler serves both keyword and token: text is parsed into a token, and a token is printed,
// played or described. Refused input returns 0; an operation not handled here returns 1.
uint8_t script_make_fractal_texture(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t)
{
    FractalTokenFields f;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("make_fractal_texture", script_make_fractal_texture);
        register_script_token(kTokenMakeFractalTexture, script_make_fractal_texture, kTokenFlagHeaderLike);
        set_script_token_flags(kTokenMakeFractalTexture, kTokenRunSwitchesDocuments | kTokenRunNewPicture);
        return 1;
    case kScriptOpParseText: {
        double angle = 0;
        if (!script_parse_short(context.text, "edge", &f.edge, kFractalScriptEdgeMin,
                                kFractalScriptEdgeMax) ||
            !script_parse_double(context.text, "power", &f.power, -2.0, 0.0) ||
            !script_parse_double(context.text, "feature_size", &f.feature_size, 0.0, 1.0) ||
            !script_parse_double(context.text, "softness", &f.softness, 0.0, 1.0))
            return 0;
        // Angle and thinness are optional but must come in this order. script_try_keyword has
        // already taken the word, so the value is parsed with a null keyword.
        if (script_try_keyword(context.text, "angle") &&
            !script_parse_double(context.text, nullptr, &angle, 0.0, kFractalTwoPiD))
            return 0;
        if (script_try_keyword(context.text, "thinness") &&
            !script_parse_double(context.text, nullptr, &f.thinness, 0.0, 1.0))
            return 0;
        if (!script_parse_end_of_line(context.text))
            return 0;
        f.angle = int32_t(std::lround(angle * 65536.0));
        return put_fractal_token(session, f);
    }
    case kScriptOpPrintText: {
        if (!read_fractal_token(session, *header, &f))
            return 0;
        // The angle is written in radians, the unit the parser reads, so that
        // a printed token reads back as it was.
        char line[256];
        // Five decimals suffice for the angle: the printed error is at most 0.000005, about a
        // third of 1/65536, so rounding on reading gives the same integer.
        std::snprintf(
            line, sizeof line,
            "make_fractal_texture edge %d power %8.5f feature_size %8.5f softness %8.5f angle %8.5f "
            "thinness %8.5f\n",
            f.edge, f.power, f.feature_size, f.softness, f.has_angle ? f.angle / 65536.0 : 0.0,
            f.has_angle ? f.thinness : 0.0);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!read_fractal_token(session, *header, &f))
            return 0;
        // An edge such as 100 passes this range test and is refused later by new_fractal_picture,
        // which wants a power of two.
        if (f.edge < kFractalScriptEdgeMin || f.edge > kFractalScriptEdgeMax || !fractal_value_ok(f.power) ||
            !fractal_value_ok(f.feature_size) || !fractal_value_ok(f.softness) ||
            (f.has_angle && !fractal_value_ok(f.thinness)))
            return 0;
        // Playing a token replaces the remembered settings, so the next dialog starts from them.
        FractalSettings& s = fractal_settings();
        s.edge = f.edge;
        s.power = f.power;
        s.feature_size = f.feature_size;
        s.softness = f.softness;
        // An older token leaves the current angle and thinness in force.
        if (f.has_angle) {
            s.angle = f.angle / 65536.0;
            s.thinness = f.thinness;
        }
        (void)make_fractal_pattern(true);
        return 1;
    }
    case kScriptOpDescribe: {
        // Taken before reading, because the offsets below count from the first payload byte.
        const int32_t position = session_tell(session);
        if (!read_fractal_token(session, *header, &f))
            return 0;
        describe_param_short_range(125, position, kFractalScriptEdgeMin, kFractalScriptEdgeMax);
        describe_param_double(126, position + 2, -3.0, 1.0, 1.0 / 256, 0);
        describe_param_double(127, position + 14, 0.001, 1.0, 0.001, 0);
        describe_param_double(128, position + 26, 0.0, 1.0, 1.0 / 256, 0);
        if (f.has_angle) {
            describe_param_slider(186, position + 38, 0, kFractalAngleMax16, 1143, 5);
            describe_param_double(187, position + 42, 0.0, 1.0, 0.01, 0);
        }
        return 1;
    }
    }
    return 1;
}

void bind_fractal_pattern_commands()
{
    bind_command_routine("make_fractal_pattern", make_fractal_routine);
}

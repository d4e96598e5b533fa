// effects/annotate.cpp: the Annotate command, the toggle and token 87 (annotate.h).
#include "effects/annotate.h"

#include "effects/annotations.h"
#include "layers/floater_tree.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/grabber.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/view_scale.h"
#include "toolkit/system_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Lets the user draw, select and delete annotations in the front document's window while a dialog
// stays open, and replays them from script tokens. annotate runs its own event loop: delete keys
// and clicks in the picture are taken out before the rest goes to the dialog code, and
// click_in_window then zooms, scrolls, selects or starts a drag. The selection lives in
// current_annotation, which outlives a run and is therefore cleared at its start and end. A played
// token reaches add_annotation without the mouse.
constexpr int16_t kGrabCursor = 205, kZoomInCursor = 208, kZoomOutCursor = 209;
constexpr int32_t kLeastViewScale = 0x10000 / 100; // FixRatio(1, 100)
constexpr int32_t kMostViewScale = 0x100000;       // 16.0
constexpr uint16_t kAnnotationTokenFlags = 2;
// Four 16-bit words follow the header: source x, source y, dest x, dest y.
constexpr int32_t kAnnotationTokenLength = kScriptTokenHeaderSize + 8;
constexpr int16_t kAnnotationLabels[4] = {4, 5, 6, 7};

// One run of the dialog.
struct AnnotateRun {
    DocumentRecord* document = nullptr;
    OktDialogRecord* dialog = nullptr;
    OktRect port_rect{};
    bool changed = false;
    int16_t cursor = 0; // the cursor last set over the picture; 0 the arrow
};

void invalidate_in_front(const AnnotateRun& run, FloaterRecord* owner, const AnnotationRecord* record)
{
    if (run.document->window == nullptr || record == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(run.document->window);
    OktRect rect, clipped;
    annotation_rect(run.document, owner, record, &rect);
    if (OktSectRect(&rect, &run.port_rect, &clipped))
        OktInvalRect(&clipped);
    OktSetPort(saved);
}

void delete_current(AnnotateRun& run)
{
    AnnotationRecord* record = current_annotation.record;
    if (record == nullptr)
        return;
    // The redraw comes first because it reads the record's geometry. The record then leaves its
    // list before its memory is freed, and the selection is cleared so that it does not point at
    // freed memory.
    invalidate_in_front(run, current_annotation.owner, record);
    list_unlink(record);
    OktDisposePtr(record);
    current_annotation = CurrentAnnotation{};
}

// The mouse is over the front window's content.
bool in_front_content(const AnnotateRun& run, OktPoint global)
{
    OktWindowRecord* window = nullptr;
    return run.document->window != nullptr && OktFindWindow(global, &window) == kOktInContent &&
           window == run.document->window;
}

// The cursor the keys held ask for over the picture (0: the arrow), set
// only when it changes: every setting redraws the cursor on the screen.
void set_cursor_for_keys(AnnotateRun& run)
{
    // Space alone asks for the grabber, with Command for zooming in, with Command and Option for
    // zooming out; zoom_or_scroll tests the same keys on a click. Space with Option alone stays
    // the grabber.
    int16_t wanted = 0;
    if (key_is_down(kOktKeySpace))
        wanted = !key_is_down(kOktKeyCommand) ? kGrabCursor
                 : key_is_down(kOktKeyOption) ? kZoomOutCursor
                                              : kZoomInCursor;
    if (wanted == run.cursor)
        return;
    run.cursor = wanted;
    if (wanted == 0)
        OktInitCursor();
    else
        OktSetCursor(OktGetCursor(wanted));
}

void zoom_or_scroll(AnnotateRun& run, OktEventRecord* event)
{
    const int32_t scale = run.document->zoom;
    // Tested before Command alone, which would match these keys too. A step out multiplies by 9/10
    // and a step in by 10/9, both truncated, so a round trip may not return exactly: 65536 goes to
    // 58982 and back to 65535.
    if (key_is_down(kOktKeyCommand) && key_is_down(kOktKeyOption)) {
        if (scale > kLeastViewScale)
            set_view_scale(std::max<int32_t>(int32_t(int64_t(scale) * 9 / 10), kLeastViewScale), event);
        return;
    }
    if (key_is_down(kOktKeyCommand)) {
        if (scale < kMostViewScale)
            set_view_scale(std::min<int32_t>(int32_t(int64_t(scale) * 10 / 9), kMostViewScale), event);
        return;
    }
    OktEventRecord local = *event;
    local.where = OktGlobalToLocalIn(run.document->window, event->where);
    grabber_begin(local);
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(run.document->window, &point, &kind);
        if (kind != kTrackMouseMoved)
            break;
        grabber_track();
    }
    (void)grabber_end();
    // The arrow and its note in run.cursor change together; with a stale note, set_cursor_for_keys
    // would take the grabber as already set and leave the arrow while Space is held.
    OktInitCursor();
    run.cursor = 0;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(run.document->window);
    OktInvalRect(&run.port_rect);
    OktSetPort(saved);
}

// A drag from the window point `start`: a line follows the mouse (drawn in
// pattern XOR over itself) and, released elsewhere, adds an annotation.
void drag_annotation(AnnotateRun& run, OktPoint start)
{
    DocumentRecord* document = run.document;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    // The line is drawn in window coordinates, but the ends to be stored are converted to picture
    // coordinates, which the annotation keeps whatever the zoom.
    const OktPoint s = picture_window_to_picture_point(*document, start);
    OktPoint e = s, mouse = start;
    OktPenMode(kOktPatXor);
    OktMoveTo(start.h, start.v);
    OktLineTo(mouse.h, mouse.v);
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &point, &kind);
        // Drawing the same line again in XOR erases it, so this must come before mouse changes.
        // Standing ahead of the test, it also removes the last line on release. The release point
        // is not used: the end is that of the last move.
        OktMoveTo(start.h, start.v);
        OktLineTo(mouse.h, mouse.v);
        if (kind != kTrackMouseMoved)
            break;
        mouse = point;
        e = picture_window_to_picture_point(*document, mouse);
        OktMoveTo(start.h, start.v);
        OktLineTo(mouse.h, mouse.v);
    }
    // Put back while the document's port is still current, as the pen mode belongs to the port.
    OktPenMode(kOktPatCopy);
    OktSetPort(saved);
    // Compared in picture coordinates, so at a high zoom a short drag that stays within one
    // picture pixel adds nothing, like a plain click.
    if (e == s)
        return;
    add_annotation(document, annotation_owner_at(document, s), s, e);
    run.changed = true;
}

void click_in_window(AnnotateRun& run, OktEventRecord* event)
{
    if (key_is_down(kOktKeySpace)) {
        zoom_or_scroll(run, event);
        return;
    }
    const OktPoint p = OktGlobalToLocalIn(run.document->window, event->where);
    FloaterRecord* owner = nullptr;
    AnnotationRecord* hit = find_annotation_at(run.document, run.document, p, &owner);
    if (hit == nullptr) {
        drag_annotation(run, p);
        return;
    }
    invalidate_in_front(run, current_annotation.owner, current_annotation.record);
    current_annotation = CurrentAnnotation{hit, owner};
    invalidate_in_front(run, owner, hit);
}

// The top byte of the pixel at (h, v) of `record`; 255 (clear) outside it.
uint8_t transparency_at(FloaterRecord* record, int32_t h, int32_t v)
{
    // Starts fully clear, so a point outside the record gives 255 without a read. The range test
    // also comes before the casts to 16 bits, which could otherwise turn a far point into a valid
    // one.
    uint32_t pixel = 0xFFFFFFFFu;
    if (h >= 0 && v >= 0 && h < record->width && v < record->height)
        (void)tile_grid_get_row(&record->color_plane, int16_t(v), int16_t(h), 1, &pixel);
    return uint8_t(pixel >> 24);
}

// Decides whether the layer can own an annotation that starts at the picture point s. Without a
// mask, paths or background masking it counts as showing throughout its bounds, since its own
// pixels are then not looked at.
bool layer_shows_at(DocumentRecord* document, FloaterRecord* layer, OktPoint s)
{
    const OktRect& b = layer->bounds;
    if (s.v < b.top || s.v >= b.bottom || s.h < b.left || s.h >= b.right || layer->opacity == 0)
        return false;
    if (layer->mask_in_use != 0 || !list_is_empty(&layer->paths)) {
        // The lookup is in the layer's own coordinates, hence the subtraction. A value of 255
        // after the inversion step hides the layer; 254 still shows.
        uint8_t t = transparency_at(layer, s.h - layer->h, s.v - layer->v);
        if (layer->mask_inverted != 0)
            t = uint8_t(255 - t);
        if (t == 255)
            return false;
    }
    if (layer->background_masking_on != 0) {
        uint8_t t = transparency_at(document, s.h, s.v);
        // Here the flip happens when the flag is off: a document pixel with top byte 0 becomes 255
        // and hides the layer, while a clear one becomes 0 and lets it show. With the flag on it
        // is the other way round.
        if (layer->background_masking_inverted == 0)
            t = uint8_t(255 - t);
        if (t == 255)
            return false;
    }
    return true;
}

bool annotation_token_whole(Session* session, const ScriptToken& header, int16_t words[4], int32_t* position)
{
    if (header.length != kAnnotationTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<8> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    for (int i = 0; i < 4; ++i)
        if (!payload.reader.item(kItemWords16, &words[i], sizeof words[i]))
            return false;
    return payload.whole();
}

bool parse_annotation(Session* session, const char** text)
{
    int16_t words[4] = {};
    const auto point = [text](const char* word, int16_t* xy) {
        return script_parse_keyword(text, word) && script_parse_short(text, "x", &xy[0], -32768, 32767) &&
               script_parse_short(text, "y", &xy[1], -32768, 32767);
    };
    if (!point("source", words) || !point("dest", words + 2) || !script_parse_end_of_line(text))
        return false;
    // The sink is opened once the whole line has parsed, so a bad line writes no part of a token.
    ScriptTokenSink sink(session);
    bool ok = sink.header(kTokenAnnotation, 0, kAnnotationTokenLength);
    for (int16_t word : words)
        ok = ok && sink.word(word);
    return ok;
}

void play_annotation(const int16_t words[4], const ScriptPlayer* player)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // OktPoint takes v before h, while the token stores x before y, hence the swapped indices.
    OktPoint source{words[1], words[0]}, destination{words[3], words[2]};
    if (player != nullptr && player->map_to_selection) {
        player->mapping.MapMacPoint(source);
        player->mapping.MapMacPoint(destination);
    }
    // A played annotation goes to the current layer, or to the document when there is none; unlike
    // in a drag, the layers under its source point are not examined.
    FloaterRecord* owner = document->current_floater != nullptr ? document->current_floater : document;
    add_annotation(document, owner, source, destination);
}

} // namespace

FloaterRecord* annotation_owner_at(DocumentRecord* document, OktPoint source)
{
    floater_walk_begin_back(&document->floaters, 0);
    // The walk starts at the back end of the list and the first layer that shows at the point
    // wins. A point no layer claims belongs to the document itself.
    for (FloaterRecord* layer = floater_walk_prev_image(); layer != nullptr;
         layer = floater_walk_prev_image())
        if (layer_shows_at(document, layer, source))
            return layer;
    return document;
}

void annotate()
{
    AnnotateRun run;
    run.document = front_document();
    if (run.document == nullptr)
        return;
    run.dialog = open_dialog(kAnnotateDialog, nullptr, kOktDialogInFront);
    if (run.dialog == nullptr)
        return;
    OktInitCursor();
    OktShowWindow(run.dialog);
    draw_default_button_ring(run.dialog);
    disable_menus_for_modal(true);
    current_annotation = CurrentAnnotation{};
    if (run.document->window != nullptr)
        run.port_rect = run.document->window->portRect;
    for (;;) {
        OktEventRecord event;
        if (!get_next_event(kOktEveryEvent, &event) || event.what == kOktNullEvent) {
            // Nothing pending: the cursor follows the keys over the picture;
            // then a tick's sleep (an idle hook that says stop ends the command).
            if (in_front_content(run, event.where))
                set_cursor_for_keys(run);
            if (!OktWaitForInput(1))
                break;
            continue;
        }
        if (OktIsDialogEvent(&event)) {
            const auto key = char(event.message & 0xFF);
            // 8 is backspace and 127 delete. They are taken before the dialog code sees the event;
            // the dialog's other events go on to it, and a hit on item 1 ends the run.
            if (event.what == kOktKeyDown && (key == 8 || key == 127)) {
                delete_current(run);
                continue;
            }
            if (modal_dialog_item_hit(run.dialog, &event) == 1)
                break;
            continue;
        }
        if (event.what == kOktMouseDown && in_front_content(run, event.where)) {
            click_in_window(run, &event);
            continue;
        }
        if (!modal_event_dispatch(&event, run.dialog, nullptr, nullptr))
            break;
    }
    OktDisposeDialog(run.dialog);
    disable_menus_for_modal(false);
    if (run.document->window != nullptr)
        OktSetPort(run.document->window);
    if (run.changed)
        (void)set_picture_changed(&run.document->changed, &kPictureChanged);
    // The rectangle is marked first, since clearing the selection drops the pointers needed to
    // find it.
    if (current_annotation.record != nullptr)
        invalidate_in_front(run, current_annotation.owner, current_annotation.record);
    current_annotation = CurrentAnnotation{};
}

void toggle_annotations()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    annotations_shown = annotations_shown != 0 ? 0 : 1;
    if (document->window == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktInvalRect(&document->window->portRect);
    OktSetPort(saved);
}

void annotation_menu_text(uint8_t* text)
{
    // The text names what the next toggle will do, so it offers hiding while annotations are
    // shown.
    OktGetIndString(text, 1, annotations_shown != 0 ? kHideAnnotationsText : kShowAnnotationsText);
}

uint8_t annotation_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t words[4] = {};
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("annotation", annotation_command);
        register_script_token(kTokenAnnotation, annotation_command, kAnnotationTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_annotation(session, context.text);
    case kScriptOpPrintText: {
        if (!annotation_token_whole(session, *header, words, &position))
            return 0;
        char line[96];
        // The wording after the keyword is what parse_annotation accepts. Four words of -32768
        // make 59 characters, which fit the buffer.
        std::snprintf(line, sizeof line, "annotation source x %d y %d dest x %d y %d\n", words[0], words[1],
                      words[2], words[3]);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!annotation_token_whole(session, *header, words, &position))
            return 0;
        play_annotation(words, context.player);
        return 1;
    case kScriptOpDescribe:
        if (!annotation_token_whole(session, *header, words, &position))
            return 0;
        // A word takes two bytes, so word i lies at position + 2 * i: dest y, with i = 3, is at
        // position + 6 and has label 7.
        for (int i = 0; i < 4; ++i)
            describe_param_short_range(kAnnotationLabels[i], position + 2 * i, -32768, 32767);
        return 1;
    }
    return 1;
}

void bind_annotation_commands()
{
    bind_command_routine("annotate", [](const CommandCall&) {
        annotate();
        return true;
    });
    bind_command_routine("toggle_annotations", [](const CommandCall&) {
        toggle_annotations();
        return true;
    });
}

// Undo and redo of the front document's steps, and their script commands.
#include "raster/undo/undo_engine.h"

#include "layers/layer_services.h"
#include "layers/selection_marquee.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

uint8_t g_undo_plugin_redraw = 0;

namespace {

// True when the record was exchanged, or has nothing to exchange; false when
// the exchange was refused or failed, having changed nothing.
bool exchange(DocumentRecord* document, UndoRecord* record)
{
    undo_changed_area() = OktRect{0, 0, document->height, document->width};
    const UndoSwapResult result = undo_swap_record(record);
    return result == kUndoSwapDone || result == kUndoSwapNothing;
}

void redraw(DocumentRecord* document, UndoRecord* record)
{
    OktRect area = undo_changed_area();
    FloaterRecord* current = document->current_floater;
    if (g_undo_plugin_redraw && current != nullptr) {
        area.top = int16_t(area.top - current->v);
        area.bottom = int16_t(area.bottom - current->v);
        area.left = int16_t(area.left - current->h);
        area.right = int16_t(area.right - current->h);
        render_plugin_floater(current, area);
        return;
    }
    FloaterRecord* layer = record->target == document ? nullptr : record->target;
    update_plugin_floaters_in_rect(document, layer, area, 1, 1);
    // The view shows the exchange itself: an attribute step changes no pixel,
    // and layers taken out, put back or moved show only once their area is
    // drawn again.
    picture_invalidate_rect(document, area);
}

// Steps shared by undo and redo after the exchange.
void after_exchange(DocumentRecord* document, UndoRecord* record)
{
    redraw(document, record);
    if (record->target != nullptr && record->target != document)
        layer_update_bounds(record->target, 0);
    set_picture_changed(&document->changed, &kPictureChanged);
    mark_marquee_erased();
    update_menus();
}

uint8_t script_command(ScriptOp operation, Session* session, ScriptContext context, int16_t token,
                       uint16_t flags, ScriptHandler handler, const char* keyword, const char* printed,
                       void (*execute)())
{
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword(keyword, handler);
        register_script_token(token, handler, flags);
        break;
    case kScriptOpParseText:
        if (context.text != nullptr && script_parse_end_of_line(context.text) &&
            !session_put_token(session, token))
            return 0;
        break;
    case kScriptOpPrintText:
        // A failed print ends the export, which tells the user.
        (void)print_text(printed);
        break;
    case kScriptOpExecute:
        execute();
        break;
    case kScriptOpDescribe:
        break;
    }
    return 1;
}

} // namespace

void undo_text_hook(UndoRecord*, int16_t) {}

void record_undo_token()
{
    record_token(kUndoToken);
}

void record_redo_token()
{
    record_token(kRedoToken);
}

bool undo_perform(uint8_t discard)
{
    // A step discarded is dropped, not kept: the redo steps it set aside return.
    if (discard)
        undo_settle_step();
    else
        undo_close_step();
    DocumentRecord* document = g_front_document;
    if (document == nullptr || list_is_empty(&document->undo_list))
        return true;
    g_undo_plugin_redraw = 0;
    UndoRecord* record = undo_record_of(document->undo_list.next);
    undo_text_hook(record, 0);
    if (!exchange(document, record))
        return false;
    if (discard) {
        undo_record_free(&record->link);
        return true;
    }
    list_unlink(&record->link);
    list_init(&record->link);
    after_exchange(document, record);
    record_undo_token();
    list_insert_after(&document->redo_list, &record->link);
    update_edit_menu();
    return true;
}

bool redo_perform()
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr || list_is_empty(&document->redo_list))
        return true;
    g_undo_plugin_redraw = 0;
    UndoRecord* record = undo_record_of(document->redo_list.next);
    list_unlink(&record->link);
    list_insert_after(&document->undo_list, &record->link);
    undo_text_hook(record, 1);
    if (!exchange(document, record)) {
        // Back to where it was: the head of the redo list.
        list_unlink(&record->link);
        list_insert_after(&document->redo_list, &record->link);
        return false;
    }
    after_exchange(document, record);
    update_edit_menu();
    record_redo_token();
    return true;
}

uint8_t script_undo(ScriptOp operation, Session* session, ScriptToken*, ScriptContext context, int16_t)
{
    return script_command(operation, session, context, kUndoToken, kUndoTokenFlags, script_undo, "undo",
                          "undo\n", [] { (void)undo_perform(0); });
}

uint8_t script_redo(ScriptOp operation, Session* session, ScriptToken*, ScriptContext context, int16_t)
{
    return script_command(operation, session, context, kRedoToken, kRedoTokenFlags, script_redo, "redo",
                          "redo\n", [] {
                              DocumentRecord* document = g_front_document;
                              if (document != nullptr && !list_is_empty(&document->redo_list))
                                  (void)redo_perform();
                          });
}

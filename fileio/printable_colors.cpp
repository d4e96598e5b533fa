// Printable Colors: the operation area through the separation printer's
// inks and back, with dialog 104's live preview from the menu.
#include "fileio/printable_colors.h"

#include <algorithm>
#include <memory>
#include <new>

#include "effects/effect_frame.h"
#include "fileio/printing.h"
#include "fileio/separations.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"
#include "toolkit/user_abort.h"

namespace {

// The CMYK words of one row.
struct PrintableRowContext {
    // Borrowed from the caller, who sizes it by the width of the rectangle and keeps it alive
    // until the rows are done.
    uint32_t* words;
};

// A failed conversion does not stop the run: printable_colors_row stores its result in the pixels
// only after both conversions succeeded.
void printable_row_operation(void* context, uint32_t* pixels, int32_t count, int32_t, int32_t,
                             EffectFrameTarget)
{
    (void)printable_colors_row(pixels, static_cast<PrintableRowContext*>(context)->words, count);
}

std::unique_ptr<uint32_t[]> row_words(int32_t width)
{
    // A width of 0 or less still asks for one word, so a null result means only that memory ran
    // out.
    return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[size_t(std::max(width, 1))]);
}

// The rows under the preview pane, converted.
bool printable_preview_rows()
{
    FloaterRecord* layer = nullptr;
    OktRect visible{};
    effect_preview_visible_rect(&layer, &visible);
    uint32_t* row = effect_preview_load_source();
    // Nothing to preview is not reported to the user, unlike the lack of memory below.
    if (row == nullptr || layer == nullptr)
        return false;
    const int32_t width = visible.right - visible.left;
    const std::unique_ptr<uint32_t[]> words = row_words(width);
    if (!words) {
        alert_message(kPrintableColorsNoMemory);
        return false;
    }
    int32_t filled = 0;
    for (int32_t y = visible.top; y < visible.bottom; ++y, ++filled) {
        (void)printable_colors_row(row, words.get(), width);
        row += effect_preview_finish_row(row, width);
    }
    // By now row has moved on by the step of each finished row, so the call gets the position
    // after the last one together with the number of rows.
    effect_preview_compose(row, filled);
    return true;
}

bool printable_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // The preview pane gets each event first, and the standard filter sees only what the pane did
    // not take.
    if (effect_preview_filter(dialog, event, item))
        return true;
    return standard_dialog_filter(dialog, event, item);
}

// Dialog 104: true for OK, false for Cancel (or no dialog).
bool printable_run_dialog(const EffectFrame& frame)
{
    EffectDialogFrame dialog_frame(kPrintableColorsDialog, nullptr);
    OktDialogRecord* dialog = dialog_frame.get();
    if (dialog == nullptr) {
        alert_message(kPrintableColorsNoMemory);
        return false;
    }
    effect_preview_open_in_item(dialog, kPrintableColorsPreviewItem, &printable_colors_preview_draw,
                                frame.layer, frame.rect, 0, 0);
    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(printable_filter, &item);
        if (item == kItemOk)
            return true;
        // A negative item ends the dialog like Cancel. Items other than OK and Cancel keep the
        // loop going.
        if (item == kItemCancel || item < 0)
            return false;
    }
}

// The settings name the command loads: string 190 of string list 1.
bool printable_load_model(bool* loaded_here)
{
    uint8_t name[256] = {};
    OktGetIndString(name, kSeparationsNameList, kSeparationsNameItem);
    if (ensure_separation_tables(name, loaded_here))
        return true;
    alert_message(kPrintableColorsNoMemory);
    return false;
}

// Releases the model on every way out when this run loaded it.
class ModelForRun {
  public:
    ModelForRun() : ok_(printable_load_model(&loaded_here_)) {}
    // Tables that were loaded before this run stay loaded, because loaded_here_ is then false.
    ~ModelForRun() { release_separation_tables_if(loaded_here_); }
    ModelForRun(const ModelForRun&) = delete;
    ModelForRun& operator=(const ModelForRun&) = delete;
    bool ok() const { return ok_; }

  private:
    // Has to stay declared before ok_. Members are initialised in this order, and the load in the
    // initialiser of ok_ writes this flag; the other way round, false would overwrite its answer.
    bool loaded_here_ = false;
    bool ok_;
};

} // namespace

bool printable_colors_row(uint32_t* pixels, uint32_t* words, int32_t count)
{
    uint32_t* rgb = words; // the words are read before each is written back
    if (!rgb_to_cmyk_pixels(pixels, words, count) || !cmyk_to_rgb_pixels(words, rgb, count))
        return false;
    // The top byte of each pixel survives and only the lower 24 bits are replaced: 0x80FF0000 with
    // a converted 0x00E01020 becomes 0x80E01020.
    for (int32_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0xFF000000u) | (rgb[i] & 0x00FFFFFFu);
    return true;
}

bool printable_colors_apply(FloaterRecord* layer, const OktRect& rect, uint8_t mask_blend, uint8_t preview)
{
    // The preview finds its own layer and visible rectangle, so the other arguments are not used
    // on this path.
    if (preview)
        return printable_preview_rows();
    DocumentRecord* document = g_front_document;
    if (document == nullptr || layer == nullptr)
        return false;
    const std::unique_ptr<uint32_t[]> words = row_words(rect.right - rect.left);
    if (!words) {
        alert_message(kPrintableColorsNoMemory);
        return false;
    }
    EffectFrame frame;
    frame.document = document;
    frame.layer = layer;
    // A document also serves as its own base layer, so a layer that differs from the document
    // pointer is a floater.
    frame.on_floater = layer != document;
    frame.target = EffectFrameTarget::kColor;
    frame.rect = rect;
    frame.blend = mask_blend;
    PrintableRowContext context{words.get()};
    return effect_frame_rows(frame, &printable_row_operation, &context, kPrintableColorsProgressTitle) ==
           EffectFrameResult::kDone;
}

void printable_colors(uint8_t from_script)
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr)
        return;
    EffectFrame frame;
    if (!effect_frame_scope(document, from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk,
                            &frame, EffectFrameClip::kLayer))
        return;
    // Loaded before the dialog because the live preview already converts with these tables. The
    // object lives to the end of the function, so they also outlast the final run.
    const ModelForRun model;
    if (!model.ok())
        return;
    // The undo step is begun only after this, so a cancelled dialog leaves none behind.
    if (!from_script && !printable_run_dialog(frame))
        return;
    // Cleared so that a cancel left from an earlier operation is not taken for one of this run.
    user_cancelled = 0;
    if (!effect_frame_begin_undo(frame, kPrintableColorsUndoLabel)) {
        alert_message(kPrintableColorsNoMemory);
        return;
    }
    // Kept so that the failure path can tell whether this step is still the newest one. Without
    // that comparison, a step already taken back would be freed again.
    UndoRecord* step = undo_newest_record();
    if (!printable_colors_apply(frame.layer, frame.rect, frame.blend, 0)) {
        // A cancel took its step back already; a run stopped before any row
        // leaves an empty step, which goes too. Nothing is recorded.
        if (step != nullptr && undo_newest_record() == step)
            undo_record_free(&step->link);
        return;
    }
    effect_frame_finish(frame);
    // Reached only after a completed run, so cancelled or failed ones never enter a recording.
    printable_colors_record();
}

void printable_colors_record()
{
    record_token(kPrintableColorsToken);
}

// The command has no settings, so parsing accepts nothing but the end of the line after the
// keyword. The operations that read a stored token skip its payload first, which leaves the
// session at the next token.
uint8_t script_cmd_enforce_printables(ScriptOp operation, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t)
{
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("enforce_printables", script_cmd_enforce_printables);
        register_script_token(kPrintableColorsToken, script_cmd_enforce_printables,
                              kPrintableColorsTokenFlags);
        return 1;
    case kScriptOpParseText:
        return script_parse_end_of_line(context.text) && session_put_token(session, kPrintableColorsToken);
    case kScriptOpPrintText:
        return session_skip_payload(session, *header) && print_text("enforce_printables\n");
    case kScriptOpExecute:
        if (!session_skip_payload(session, *header))
            return 0;
        // The 1 suppresses the dialog and makes the scope commit silently. The script goes on
        // whatever happens, as printable_colors returns no result.
        printable_colors(1);
        return 1;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    // An operation not listed above counts as handled and does nothing.
    return 1;
}

void bind_printable_colors_commands()
{
    bind_command_routine("printable_colors", [](const CommandCall&) {
        // The 0 selects the interactive path with the dialog. The command reports true even when
        // the user cancels.
        printable_colors(0);
        return true;
    });
}

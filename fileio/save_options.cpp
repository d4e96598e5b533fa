/*
 * Reads and writes the save options as a resource in the preferences file and settles a yes-or-no
 * question for certain file kinds. ask_save_option loads the options and returns a stored yes or
 * no directly; otherwise it runs a modal dialog that starts from the caller's answer. Encoding and
 * decoding are kept apart from resource access, so the byte layout lives in one pair of functions.
 * Nothing is cached: each question reads the resource again.
 */
#include "fileio/save_options.h"

#include "fileio/file_routing.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"

namespace {

// The question dialog's items.
constexpr int16_t kQuestionOk = 1, kQuestionCancel = 2, kQuestionYes = 3, kQuestionNo = 4;

OktControl* question_radio(OktDialogRecord* dialog, int16_t item)
{
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, &type, &handle, nullptr);
    return reinterpret_cast<OktControl*>(handle);
}

// Both buttons are set on each change, so exactly one is on.
void show_question_answer(OktDialogRecord* dialog, bool yes)
{
    OktSetControlValue(question_radio(dialog, kQuestionYes), yes ? 1 : 0);
    OktSetControlValue(question_radio(dialog, kQuestionNo), yes ? 0 : 1);
}

// Dialog 317: the answer preselected; false when cancelled.
bool run_save_question(bool* answer)
{
    // A dialog that cannot be opened counts as a cancel.
    OktDialogRecord* dialog = open_dialog(kSaveQuestionDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // Choices are kept in a local copy, so *answer changes only on OK.
    bool yes = *answer;
    show_question_answer(dialog, yes);
    OktShowWindow(dialog);
    int16_t item = 0;
    do {
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kQuestionYes || item == kQuestionNo) {
            yes = item == kQuestionYes;
            show_question_answer(dialog, yes);
        }
    } while (item != kQuestionOk && item != kQuestionCancel);
    OktDisposeDialog(dialog);
    if (item == kQuestionCancel)
        return false;
    *answer = yes;
    return true;
}

} // namespace

// out must have room for 8 bytes. The field order here has to match decode_save_options.
void encode_save_options(const SaveOptions& options, uint8_t* out)
{
    const int16_t fields[4] = {options.field_0, options.field_2, options.tiff_question,
                               options.photoshop_question};
    for (int i = 0; i < 4; ++i)
        store_be16(out + 2 * i, uint16_t(fields[i]));
}

SaveOptions decode_save_options(const uint8_t* stored, int32_t size)
{
    SaveOptions options;
    // Short data gives the defaults as a whole, never a mix; bytes beyond the eighth are ignored.
    if (stored == nullptr || size < kSaveOptionsSize)
        return options;
    options.field_0 = int16_t(load_be16(stored));
    options.field_2 = int16_t(load_be16(stored + 2));
    options.tiff_question = int16_t(load_be16(stored + 4));
    options.photoshop_question = int16_t(load_be16(stored + 6));
    return options;
}

void save_options_read(SaveOptions* options)
{
    // Declared before the lookup and kept alive to the end of the function, because the calls
    // below work on the current resource file.
    PrefsFileCurrent prefs_file;
    OktHandle stored = OktGet1IndResource(kSaveOptionsType, 1);
    if (stored == nullptr) {
        *options = SaveOptions{};
        return;
    }
    *options = decode_save_options(reinterpret_cast<const uint8_t*>(*stored), OktGetHandleSize(stored));
    OktReleaseResource(stored);
}

bool save_options_write(const SaveOptions& options)
{
    PrefsFileCurrent prefs_file;
    // Index 1 is asked for each time because removing a resource moves the next one into its
    // place. A removal error returns at once, with earlier ones already taken out.
    while (OktHandle old = OktGet1IndResource(kSaveOptionsType, 1)) {
        OktRemoveResource(old);
        if (OktResError() != kOktNoErr)
            return false;
        // Once removed, the handle no longer belongs to the file and has to be disposed of here.
        OktDisposeHandle(old);
    }
    OktHandle stored = OktNewHandle(kSaveOptionsSize);
    if (stored == nullptr)
        return false;
    encode_save_options(options, reinterpret_cast<uint8_t*>(*stored));
    // A counted string: the first byte is the length.
    static constexpr uint8_t kName[] = {4, 'Q', 'W', 'V', 'E'};
    OktAddResource(stored, kSaveOptionsType, OktUnique1ID(kSaveOptionsType), kName);
    // Until the add succeeds the handle is still ours to dispose of; afterwards it belongs to the
    // file and is released instead.
    if (OktResError() != kOktNoErr) {
        OktDisposeHandle(stored);
        return false;
    }
    OktWriteResource(stored);
    OktUpdateResFile(OktCurResFile());
    // The result is taken before the release, whose own status would replace it.
    const bool written = OktResError() == kOktNoErr;
    OktReleaseResource(stored);
    return written;
}

// *answer must be set on entry, as it is the choice the dialog preselects.
bool ask_save_option(bool* answer, int16_t kind)
{
    SaveOptions options;
    save_options_read(&options);
    // Other file kinds have no stored setting and always ask, as does any stored value other than
    // yes or no.
    const int16_t setting = kind == kFileKindTiff        ? options.tiff_question
                            : kind == kFileKindPhotoshop ? options.photoshop_question
                                                         : int16_t(kSaveAnswerAsk);
    if (setting == kSaveAnswerYes || setting == kSaveAnswerNo) {
        *answer = setting == kSaveAnswerYes;
        return true;
    }
    return run_save_question(answer);
}

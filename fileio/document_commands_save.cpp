// Saving in place and under a new name, and the Save As dialog.
#include "fileio/document_commands.h"

#include <climits>
#include <cstring>

#include "fileio/document_script_commands.h"
#include "fileio/file_routing.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_textedit.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/file_script_commands.h"
#include "shell/open_recent.h"
#include "shell/settings_resources.h"
#include "toolkit/folder_helpers.h"

namespace {

// The Save As dialog's option check boxes.
constexpr int16_t kUncompressedBox = 8, kFormatExtraBox = 9;

// What a document's file is, kept while Save As may change it.
struct DocumentFilePlace {
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t name[256] = {};
    int16_t kind = 0;
    uint8_t raw_rows = 0;

    // Copies the whole name buffer, not just the counted part, so that restore puts back the same
    // bytes.
    explicit DocumentFilePlace(const DocumentRecord& document)
        : volume(document.file_volume), folder(document.file_parent), kind(document.save_format),
          raw_rows(document.save_option)
    {
        std::memcpy(name, document.file_name, sizeof name);
    }
    void restore(DocumentRecord& document) const
    {
        document.file_volume = volume;
        document.file_parent = folder;
        std::memcpy(document.file_name, name, sizeof name);
        document.save_format = kind;
        document.save_option = raw_rows;
    }
};

// The kind the hook last saw, so that only a change fits the name.
int16_t hook_kind = 0;

void string_of_list(int16_t index, uint8_t* out)
{
    OktGetIndString(out, kGeneralMessagesList, index);
}

// An empty prefix matches nothing. Otherwise an empty untitled name would make save_document treat
// each document as never saved.
bool begins_with(const uint8_t* name, const uint8_t* prefix)
{
    return prefix[0] > 0 && name[0] >= prefix[0] && std::memcmp(name + 1, prefix + 1, prefix[0]) == 0;
}

// A name the file system takes as it is.
bool valid_file_name(const uint8_t* name)
{
    if (name[0] == 0)
        return false;
    // Control characters and the three path separators are refused, so the name cannot lead into
    // another folder.
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] < 0x20 || name[i] == '/' || name[i] == ':' || name[i] == '\\')
            return false;
    // "." and ".." are names of folders, not of files.
    return !(name[0] == 1 && name[1] == '.') && !(name[0] == 2 && name[1] == '.' && name[2] == '.');
}

void show_option_box(OktDialogRecord* dialog, int16_t item, bool enabled, bool checked)
{
    auto* box = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, item));
    if (box == nullptr)
        return; // a form of the dialog without the options
    OktSetControlValue(box, checked ? 1 : 0);
    // Hilite 255 makes the control inactive and 0 makes it active again.
    OktHiliteControl(box, enabled ? 0 : 255);
}

void show_option_boxes(OktDialogRecord* dialog, int16_t kind)
{
    const SaveAsOptionBoxes boxes = save_as_option_boxes(kind, save_as_choices());
    show_option_box(dialog, kUncompressedBox, boxes.uncompressed_enabled, boxes.uncompressed_checked);
    show_option_box(dialog, kFormatExtraBox, boxes.extra_enabled, boxes.extra_checked);
}

// The kind at the type menu's position (0 to 9 are kinds 1 to 10).
int16_t dialog_kind(OktDialogRecord* dialog)
{
    auto* menu = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kOktSFTypeMenuItem));
    if (menu == nullptr)
        return save_as_choices().kind;
    // Menu values count from 1: value 3 is position 2 and so kind 3. A position outside the list
    // leaves the earlier choice in force.
    const int16_t position = int16_t(OktGetControlValue(menu) - 1);
    return position >= 0 && position < kFileKindCount ? int16_t(position + 1) : save_as_choices().kind;
}

void follow_kind(OktDialogRecord* dialog)
{
    const int16_t kind = dialog_kind(dialog);
    // Choosing the same type again leaves the name alone, so that what the user typed is not
    // rewritten for nothing.
    if (kind != hook_kind) {
        if (OktHandle field = dialog_item_handle(dialog, kOktSFNameItem)) {
            uint8_t name[256];
            OktGetDialogItemText(field, name);
            fit_name_to_kind(name, kind);
            OktSetDialogItemText(field, name);
        }
        hook_kind = kind;
    }
    // Stored on each menu use, which is why save_as_dialog must put the old kind back after a
    // cancel.
    save_as_choices().kind = kind;
    show_option_boxes(dialog, kind);
}

void toggle_option(OktDialogRecord* dialog, uint8_t* option)
{
    *option = *option != 0 ? 0 : 1;
    // Both boxes are set again from the stored choices, so the screen follows the stored value and
    // not the click.
    show_option_boxes(dialog, dialog_kind(dialog));
}

// The name the dialog proposes.
void default_save_name(const DocumentRecord& document, int16_t kind, uint8_t* name)
{
    // A frame stack never proposes its own file name, as saving a single picture under it would
    // aim at the movie's file.
    if (valid_file_name(document.file_name) && document.frame_stack == nullptr) {
        std::memcpy(name, document.file_name, size_t(document.file_name[0]) + 1);
        return;
    }
    string_of_list(kUntitledName, name);
    append_extension(name, kind, false);
}

} // namespace

SaveAsChoices& save_as_choices()
{
    // One instance serves the dialog, its hook and the save that follows, so a second round of
    // Save As starts from the choices made in the first.
    static SaveAsChoices choices;
    return choices;
}

SaveAsOptionBoxes save_as_option_boxes(int16_t kind, const SaveAsChoices& choices)
{
    SaveAsOptionBoxes boxes;
    if (kind == kFileKindNative || kind == kFileKindPhotoshop) {
        boxes.uncompressed_enabled = true;
        boxes.uncompressed_checked = choices.uncompressed != 0;
    } else {
        // For these kinds the check mark states a fixed fact and not a choice: off for GIF and
        // JPEG, on for the others.
        boxes.uncompressed_checked = kind != kFileKindGif && kind != kFileKindJpeg;
    }
    if (kind == kFileKindNative) {
        // Native files show this box checked whatever the stored choice is, and the choice itself
        // is kept for the kinds that use it.
        boxes.extra_checked = true;
    } else if (kind == kFileKindTiff || kind == kFileKindPhotoshop) {
        boxes.extra_enabled = true;
        boxes.extra_checked = choices.format_extra != 0;
    }
    return boxes;
}

// Compares kinds, not spellings, so any extension already recognised as this kind stays. Changing
// "a.tif" to kind 3 strips it to "a" and gives "a.pct".
void fit_name_to_kind(uint8_t* name, int16_t kind)
{
    if (name_has_kind(name, kind))
        return;
    strip_extension(name);
    append_extension(name, kind, true);
}

// Each case returns the item unchanged, so the dialog still carries out its own handling after the
// hook.
int16_t save_as_dialog_hook(int16_t item, OktDialogRecord* dialog)
{
    switch (item) {
    case kOktSFHookFirstCall: {
        // Set before any menu event, so that follow_kind compares with the kind the dialog opened
        // with.
        hook_kind = save_as_choices().kind;
        // A name without an extension (an untitled document's) could never
        // be saved: it gets the chosen format's. Setting the text leaves the
        // caret at its end; the proposed name comes up selected all the
        // same, so that typing replaces it.
        if (OktHandle field = dialog_item_handle(dialog, kOktSFNameItem)) {
            uint8_t name[256];
            OktGetDialogItemText(field, name);
            // An empty field stays empty, as an extension alone would be no name.
            if (kind_of_file_name(name) < 0 && name[0] > 0) {
                fit_name_to_kind(name, hook_kind);
                OktSetDialogItemText(field, name);
                OktSelectDialogItemText(dialog, kOktSFNameItem, 0, kOktTEMaxText);
            }
        }
        show_option_boxes(dialog, hook_kind);
        return item;
    }
    case kOktSFTypeMenuItem:
        follow_kind(dialog);
        return item;
    case kUncompressedBox:
        toggle_option(dialog, &save_as_choices().uncompressed);
        return item;
    case kFormatExtraBox:
        toggle_option(dialog, &save_as_choices().format_extra);
        return item;
    default:
        return item;
    }
}

// On success only the document's file fields, the choices and the save folder change; writing is
// left to the caller. On a cancel or a refused name the document is untouched.
bool save_as_dialog(DocumentRecord* document, bool first_time)
{
    SaveAsChoices& choices = save_as_choices();
    // The hook changes choices.kind while the dialog is up, so both failing exits need the value
    // from before.
    const int16_t kind_before = first_time ? document->save_format : choices.kind;
    if (first_time) {
        // A document without a usable format starts as native, which also keeps the menu position
        // below within its list.
        choices.kind = document->save_format >= 1 && document->save_format <= kFileKindCount
                           ? document->save_format
                           : int16_t(kFileKindNative);
        choices.uncompressed = document->save_option;
        // The extra option starts on for each kind but TIFF, and only in the first round; later
        // rounds keep what the user set.
        choices.format_extra = choices.kind != kFileKindTiff ? 1 : 0;
        const auto& folders = saved_folders();
        // Until something has been saved, the dialog starts where the last document was opened.
        const SavedFolder& start =
            folders[kFolderSaveDocument].valid ? folders[kFolderSaveDocument] : folders[kFolderOpenDocument];
        if (start.valid)
            OktSetFileDialogFolder(start.volume, start.folder_id);
    }
    uint32_t types[kFileKindCount];
    for (int16_t kind = 1; kind <= kFileKindCount; ++kind)
        types[kind - 1] = file_type_of_kind(kind);
    // The menu position counts from 0, so kind 1 is position 0. dialog_kind turns it back the same
    // way.
    OktSetFileDialogTypes(kFileKindCount, int16_t(choices.kind - 1), types);
    uint8_t prompt[256];
    uint8_t name[256];
    string_of_list(kSaveAsPrompt, prompt);
    default_save_name(*document, choices.kind, name);
    OktFileReply reply;
    OktSFPutFile(OktPoint{40, 40}, prompt, name, save_as_dialog_hook, &reply);
    const uint32_t no_menu = uint32_t(-1);
    // Replaces the ten types set above, so that they do not stay in force for a later file dialog.
    OktSetFileDialogTypes(1, 0, &no_menu);
    if (!reply.good) {
        choices.kind = kind_before;
        return false;
    }
    // The typed extension decides, not the type menu: "photo.gif" is saved as GIF even if the menu
    // says TIFF. An unknown extension is refused with an alert.
    const int16_t kind = kind_of_file_name(reply.fName);
    int16_t volume = 0;
    int32_t folder = 0;
    if (kind < 0 || OktGetWDInfo(reply.vRefNum, &volume, &folder, nullptr) != kOktNoErr) {
        (void)alert_message(kAlertUnknownExtension);
        choices.kind = kind_before;
        return false;
    }
    choices.kind = kind;
    // Clearing first leaves no tail of a longer old name behind the new one.
    std::memset(document->file_name, 0, sizeof document->file_name);
    std::memcpy(document->file_name, reply.fName, size_t(reply.fName[0]) + 1);
    document->file_volume = volume;
    document->file_parent = folder;
    document->save_option = choices.uncompressed;
    document->save_format = kind;
    saved_folders()[kFolderSaveDocument] = SavedFolder{true, volume, folder};
    return true;
}

// Writes in place only if the name is neither an untitled one nor a clone's and the write
// succeeds; otherwise it falls through to the Save As dialog. format_extra applies to the write in
// place alone, as Save As takes the dialog's choice.
bool save_document(DocumentRecord* document, bool always_ask, bool format_extra)
{
    if (!always_ask) {
        uint8_t untitled[256];
        uint8_t pattern[256];
        string_of_list(kUntitledName, untitled);
        string_of_list(kCloneNameFormat, pattern);
        if (!begins_with(document->file_name, untitled) &&
            name_matches_pattern(pattern, document->file_name) != 0 &&
            write_document_file(document, format_extra, true) == 0) {
            record_save_token();
            return true;
        }
    }
    return save_document_as(document);
}

bool save_document_as(DocumentRecord* document)
{
    // Taken once, before the first dialog, so that giving up after several failed tries still
    // returns to the original file and not to the last one tried.
    const DocumentFilePlace before(*document);
    bool first_time = true;
    for (;;) {
        if (!save_as_dialog(document, first_time)) {
            before.restore(*document);
            return false;
        }
        first_time = false;
        const SaveAsChoices& choices = save_as_choices();
        const int16_t result = write_document_file(document, choices.format_extra != 0, true);
        if (result == 0)
            break;
        // Result 3 ends the command like a cancel. Other failures show the dialog again with the
        // choices kept.
        if (result == 3) {
            before.restore(*document);
            return false;
        }
    }
    const SaveAsChoices& choices = save_as_choices();
    open_recent_add(document->file_volume, document->file_parent, document->file_name);
    // Bit 0 is the extra option and bit 1 is uncompressed, so both together give 3. run_save_as
    // takes the same bits apart.
    const int16_t flags = int16_t((choices.format_extra != 0 ? 1 : 0) | (choices.uncompressed != 0 ? 2 : 0));
    char path[PATH_MAX];
    char name[256];
    // A counted name has at most 255 characters, so the terminator still fits in 256 bytes.
    std::memcpy(name, document->file_name + 1, document->file_name[0]);
    name[document->file_name[0]] = '\0';
    // If no path can be made, nothing is recorded, but the save has been done and still counts as
    // a success.
    if (make_file_path(name, document->file_volume, document->file_parent, path, sizeof path)[0] != '\0') {
        if (document->save_format == kFileKindEps)
            record_save_as_eps(path, document->save_format, flags);
        else
            record_save_as_token(path, document->save_format, flags);
    }
    return true;
}

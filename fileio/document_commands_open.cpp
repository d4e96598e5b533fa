// Choosing and opening documents.
#include "fileio/document_commands.h"

#include <cstring>

#include "fileio/doc_preview.h"
#include "fileio/doc_reader.h"
#include "fileio/doccmds_services.h"
#include "fileio/file_routing.h"
#include "layers/floater_attribute_commands.h"
#include "layers/layer_services.h"
#include "layers/selection_commands.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/dialogkit_services.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/image_browser.h"
#include "shell/menu_state.h"
#include "shell/open_recent.h"
#include "shell/settings_resources.h"

namespace {

// What the Open dialog offers: the picture formats, then the movies.
constexpr uint32_t kOpenTypes[] = {0x52494646, 0x54494646,          0x38425053,         0x424D5020,
                                   0x50435820, 0x54504943,          0x47494666,         0x4A504547,
                                   0x50494354, kFrameStackFileType, kQuickTimeFileType, kAviFileType};
// The dialog is given a count, not a list, so the order of kOpenTypes matters: a count of 1 offers
// the first entry alone, 9 stops before the movies.
constexpr int16_t kPictureTypeCount = 9;

// Native-only opens (documents picked to serve something else) keep their
// own folder, apart from the Open command's.
SavedFolder native_only_folder;

// Returns a reference because remember_open_folder writes through it as well.
SavedFolder& remembered_folder(bool native_only)
{
    return native_only ? native_only_folder : saved_folders()[kFolderOpenDocument];
}

// The compared bytes include the length byte, so a name never matches a longer one that starts
// with it. Case counts.
bool same_file(const DocumentRecord& document, const OktFileSpec& spec)
{
    return document.file_volume == spec.volume && document.file_parent == spec.parID &&
           std::memcmp(document.file_name, spec.name, size_t(spec.name[0]) + 1) == 0;
}

DocumentRecord* document_showing(const OktFileSpec& spec)
{
    // The list is a ring whose head, open_documents, is no document itself, so the walk starts
    // after it and ends on reaching it again.
    for (CircularList* node = open_documents.next; node != &open_documents; node = node->next) {
        auto* document = static_cast<DocumentRecord*>(static_cast<FloaterRecord*>(node));
        // Documents without a window are passed over, since the caller wants a window to bring
        // forward.
        if (document->window != nullptr && same_file(*document, spec))
            return document;
    }
    return nullptr;
}

// The reply's working directory as a real volume and folder.
bool spec_of_reply(const OktFileReply& reply, OktFileSpec* spec)
{
    int16_t volume = 0;
    int32_t folder = 0;
    if (OktGetWDInfo(reply.vRefNum, &volume, &folder, nullptr) != kOktNoErr)
        return false;
    // The spec is written only once the folder is known, so a failure leaves it as it was.
    spec->volume = volume;
    spec->parID = folder;
    std::memcpy(spec->name, reply.fName, size_t(reply.fName[0]) + 1);
    return true;
}

// Runs the Open dialog until a file is chosen; false when cancelled.
bool choose_file_to_open(bool native_only, bool choose_only, OktFileSpec* spec)
{
    for (;;) {
        const SavedFolder& folder = remembered_folder(native_only);
        if (folder.valid)
            OktSetFileDialogFolder(folder.volume, folder.folder_id);
        // The argument is true only for the plain Open command, neither native-only nor
        // choose-only.
        reset_open_dialog_state(!native_only && !choose_only);
        uint8_t prompt[256];
        OktGetIndString(prompt, kGeneralMessagesList, kOpenPrompt);
        const int16_t count = native_only   ? 1
                              : choose_only ? kPictureTypeCount
                                            : int16_t(std::size(kOpenTypes));
        OktFileReply reply;
        OktSFPGetFile(OktPoint{}, prompt, nullptr, count, kOpenTypes, open_dialog_hook, &reply,
                      is_windows_4_or_later() ? kOpenDialog : kOpenDialogOlder, nullptr);
        // Asking for the browser can also end the dialog without a good reply, so only a bad reply
        // without that request is a cancel.
        if (!reply.good && !open_dialog_state().browser_asked)
            return false;
        // Stays zero when the browser was asked for with no file selected. The browser then starts
        // from the folder the dialog state gives, if it is known.
        OktFileSpec chosen{};
        if (reply.good && !spec_of_reply(reply, &chosen))
            return false;
        if (!open_dialog_state().browser_asked) {
            *spec = chosen;
            return true;
        }
        // The browser looks at the folder the dialog showed, whether or not
        // a file was selected in it.
        OktFileSpec picked{};
        picked.volume = chosen.volume;
        picked.parID = chosen.parID;
        if (open_dialog_state().browser_folder_known) {
            picked.volume = open_dialog_state().browser_volume;
            picked.parID = open_dialog_state().browser_folder;
        }
        // Leaving the browser without a choice goes round the loop and shows the Open dialog
        // again.
        if (run_image_browser(picked.volume, picked.parID, picked.name, native_only)) {
            *spec = picked;
            return true;
        }
    }
}

void remember_open_folder(bool native_only, const OktFileSpec& spec)
{
    remembered_folder(native_only) = SavedFolder{true, spec.volume, spec.parID};
}

void forget_undo_history(DocumentRecord* document)
{
    // Takes the first record until none is left, which relies on the free call unlinking the
    // record it is given. The redo loop does the same.
    while (!list_is_empty(&document->undo_list))
        undo_record_free(document->undo_list.next);
    while (!list_is_empty(&document->redo_list))
        redo_record_free(document->redo_list.next);
}

void refresh_reverted(DocumentRecord* document)
{
    // The history goes first because its records belong to the content that the reread has just
    // replaced.
    forget_undo_history(document);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
    redraw_document_window(document);
}

} // namespace

DocumentRecord* chosen_only_marker()
{
    // A value for comparing, never for dereferencing. It tells "a file was chosen" apart from
    // null, which open_document_file returns when there is no document to hand back.
    return reinterpret_cast<DocumentRecord*>(intptr_t(-1));
}

// Null does not always mean failure: it is also returned after a cancel, after a movie was handed
// on and after a window already showing the file was brought forward.
DocumentRecord* open_document_file(OktFileSpec* spec, bool reuse_front, bool native_only, bool choose_only,
                                   bool path_option, bool do_not_ask, bool clear_mask_bytes)
{
    OktFileSpec chosen{};
    // A choose-only caller may pass a spec with an empty name to have the dialog shown and the
    // answer put in that spec. A plain open uses a given spec without asking.
    if (spec == nullptr || (choose_only && spec->name[0] == 0)) {
        if (!choose_file_to_open(native_only, choose_only, &chosen))
            return nullptr;
        remember_open_folder(native_only, chosen);
        // Numbered files go to the movie code, with the first file from the dialog state and the
        // chosen one as the other end, so no document comes back.
        if (!choose_only && open_dialog_state().numbered_on) {
            (void)open_numbered_files_as_movie(&open_dialog_state().first_file, &chosen);
            return nullptr;
        }
    } else {
        chosen = *spec;
    }
    if (choose_only) {
        // The choice is handed back through the caller's spec, and nothing is read.
        if (spec != nullptr)
            *spec = chosen;
        return chosen_only_marker();
    }
    // A reread of the front document skips both checks. Its own window already shows the file, so
    // document_showing would find it and end the command before anything was read.
    if (!reuse_front) {
        // A native-only open may read a file that is already on screen, as its caller needs a
        // document of its own.
        if (!native_only) {
            if (DocumentRecord* shown = document_showing(chosen)) {
                select_document_window(shown->window);
                return nullptr;
            }
        }
        uint32_t type = 0;
        if (file_type_of_spec(&chosen, &type) &&
            (type == kFrameStackFileType || type == kQuickTimeFileType || type == kAviFileType)) {
            (void)open_movie_file(&chosen, type);
            return nullptr;
        }
    }
    // A tile lost while this file is read leaves the document incomplete;
    // one lost before says nothing about it.
    const bool tile_lost_before = tile_lost_flag();
    DocumentRecord* document = nullptr;
    int16_t kind = 0;
    // A null target makes the reader supply a new document; otherwise it reads into the front one.
    DocumentRecord* into = reuse_front ? front_document() : nullptr;
    if (!read_document_file(&chosen, into, true, &document, &kind, path_option, do_not_ask,
                            clear_mask_bytes)) {
        open_recent_remove_failed();
        return nullptr;
    }
    if (!tile_lost_before && tile_lost_flag()) {
        // A reused front document still belongs to its window, so only a newly read one is
        // released here.
        if (!reuse_front)
            picture_release(document);
        open_recent_remove_failed();
        return nullptr;
    }
    if (reuse_front)
        refresh_reverted(document);
    if (!native_only)
        open_recent_add(chosen.volume, chosen.parID, chosen.name);
    return document;
}

bool open_document_and_show(OktFileSpec* spec, bool do_not_ask)
{
    // Sampled before the read, so that only a flag that turns on during this open is credited to
    // this document.
    const bool mask_bytes_seen_before = native_read_saw_mask_bytes();
    DocumentRecord* document = open_document_file(spec, false, false, false, true, do_not_ask, false);
    // On true the document has a window. False also covers files that open_document_file dealt
    // with in another way, such as a movie.
    if (document == nullptr || document == chosen_only_marker())
        return false;
    if (!open_document_window(document))
        return false; // the window code has released the document
    if (!mask_bytes_seen_before && native_read_saw_mask_bytes()) {
        document->has_selection = 1;
        document->marquee_visible = 1;
        (void)set_marquee_visible(1);
    }
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    return true;
}

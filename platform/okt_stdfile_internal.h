// platform/okt_stdfile_internal.h: what the standard-file dialogs know of
// folders, apart from drawing: the folder shown and its listing, the way up
// and down, the reply, and what a name typed into the save dialog leads to.
// User-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_stdfile.h"

namespace okt_stdfile_internal {

// A name as a counted string (cut at 255 bytes).
using CountedName = std::array<uint8_t, 256>;
CountedName counted(const std::string& name);

// A folder: its real volume and its folder id.
struct Place {
    int16_t volume = 0;
    int32_t dirID = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// One line of a dialog's list.
struct Entry {
    std::string name; // system set, 1 to 255 bytes
    bool folder = false;
    uint32_t type = 0; // files: the type the file-type table gives, or '????'
};

// Which files a list shows: those whose type is one of `types` (count -1:
// any type) and that the caller's filter does not hide.
struct FileTypes {
    int16_t count = -1;
    const uint32_t* types = nullptr;
    OktFileFilterProc filter = nullptr;

    bool lists(uint32_t type) const;
    bool shows(const OktCatInfo& entry) const;
};

// The folders of `place`, then its files that `files` shows; each group in
// alphabetical order, letters compared without case, then by bytes. Names
// beginning with "." are hidden, as the system hides them.
OktErr list_folder(Place place, const FileTypes& files, std::vector<Entry>* out);

// The folder named `name` (system set) inside `place`: -120 when there is
// none, -37 for a name that cannot be one.
OktErr enter_folder(Place place, const std::string& name, Place* out);
// The folder holding `place`: -120 at the top of the file system.
OktErr parent_folder(Place place, Place* out);
// The folders from the top of the file system down to `place` (the last);
// the top is named "/".
struct Step {
    std::string name;
    Place place;
};
OktErr folder_chain(Place place, std::vector<Step>* out);
// The folder's full path (system set), for a queued answer's messages.
std::string place_path(Place place);

// Where the next dialog starts: the folder set with OktSetFileDialogFolder
// while it exists, else the default folder, else the top of the file system.
Place start_place();
// The folder a dialog ended in; the next one starts there.
void remember_place(Place place);

// Fills the reply for `name` (system set) in `place`: good 1, the type, the
// folder's working-directory number and the name. False (the reply as it
// was) when no working-directory number is left.
bool fill_reply(Place place, const std::string& name, uint32_t type, OktFileReply* reply);

// Whether `name` (system set) names a file in `place`: a name the list
// shows with "?" for a character the system set lacks names none.
bool names_file(Place place, const std::string& name);

// A name typed into the save dialog that holds a '/': a path, absolute or
// relative to the folder `shown`, split into the folder it leads to and the
// name after its last '/' (empty when it ends in one). -120 when that folder
// does not exist, -37 when the path cannot be one.
OktErr split_typed_path(Place shown, const std::string& typed, Place* folder, std::string* name);

// What a name typed into the save dialog leads to.
enum class SaveVerdict : uint8_t {
    kSave,         // nothing of that name: save it
    kAskToReplace, // a file of that name: ask before replacing it
    kEnterFolder,  // a folder of that name: show that folder
    kRefuse,       // not a name a file can have here
};
SaveVerdict judge_save_name(Place place, const std::string& name);

// The type a save gives `name` when no type menu says otherwise: the one the
// file-type table gives it, or '????'.
uint32_t type_for_name(const std::string& name);

// A dialog to show on screen.
struct DialogRequest {
    bool save = false;
    int16_t templateID = 0;
    OktPoint where{};
    const uint8_t* prompt = nullptr;      // counted, or null
    const uint8_t* defaultName = nullptr; // save: counted, or null
    FileTypes files;                      // open: what the list shows
    std::vector<uint32_t> menuTypes;      // save: the type menu (empty: none)
    size_t menuChoice = 0;
    OktDlgHookProc hook = nullptr;
    OktModalFilterProc filter = nullptr;
};
// Runs the dialog until the user chooses or cancels, starting in
// start_place() and leaving the folder it ended in with remember_place().
// The reply says cancel (good 0) unless a file was chosen; a template that
// cannot be made cancels at once.
void run_file_dialog(const DialogRequest& request, OktFileReply* reply);
// The file selected in the list of the dialog on screen: false when the
// dialog is not one, or no file is selected.
bool selected_file(OktDialogRecord* dialog, OktFileSpec* spec);
// The folder the dialog on screen shows: false when the dialog is not one.
bool shown_folder(OktDialogRecord* dialog, Place* place);

} // namespace okt_stdfile_internal

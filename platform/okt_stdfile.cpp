// The standard-file calls: a queued answer when there is one, else the
// dialog on screen.
#include "platform/okt_stdfile.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/okt_files_internal.h"
#include "platform/okt_stdfile_internal.h"
#include "platform/plat_codepage.h"

using namespace okt_stdfile_internal;

namespace {

// The layer's own templates.
constexpr int16_t kOpenDialog = 1610;
constexpr int16_t kSaveDialog = 1611;
constexpr size_t kMaxMenuTypes = 64;
// This is -1 read as an unsigned type. It means a reset only as the sole entry of a list of one.
constexpr uint32_t kResetMenu = 0xFFFFFFFF;

// `path` carries meaning for kPath only; the other kinds leave it empty.
struct Queued {
    enum Kind : uint8_t { kPath, kCancel, kOnScreen };
    Kind kind = kCancel;
    std::string path;
};

// menuChoice is an index into menuTypes. OktSetFileDialogTypes sets both together, so it is in
// range whenever the list is not empty.
struct StdFileState {
    std::deque<Queued> answers;
    std::vector<uint32_t> menuTypes;
    size_t menuChoice = 0;
    std::string lastRefusal;
};

StdFileState& stdfile()
{
    static StdFileState s;
    return s;
}

// How a dialog is answered: from the queue, on screen, or not at all.
Queued next_answer()
{
    StdFileState& s = stdfile();
    // Cleared as each dialog begins, so OktStdFileLastRefusal speaks of the latest dialog and not
    // an earlier one.
    s.lastRefusal.clear();
    if (s.answers.empty())
        return Queued{OktCurrentHeadlessBackend() ? Queued::kCancel : Queued::kOnScreen, {}};
    Queued answer = std::move(s.answers.front());
    s.answers.pop_front();
    return answer;
}

// Only records and prints the reason. The reply is not touched: its `good` was set to 0 on entry,
// so a refusal looks to the program like a cancel.
void refuse(const std::string& path, const std::string& why)
{
    stdfile().lastRefusal = "file dialog: refused \"" + path + "\": " + why;
    std::fprintf(stderr, "%s\n", stdfile().lastRefusal.c_str());
}

std::string type_text(uint32_t type)
{
    // The characters come from the high byte down: 0x54455854 gives 'TEXT'. A zero byte ends the
    // text early.
    const char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return std::string("'") + text + "'";
}

// A queued path as a folder and a name in it, with what the catalogue says
// of the name (`found` false when nothing of that name exists).
struct Chosen {
    Place place;
    std::string name;
    CountedName counted{};
    // entry.name points into this object's own `counted`, so a copied Chosen would still refer to
    // the original's bytes. Pass it by reference.
    OktCatInfo entry; // its name is `counted`
    bool found = false;
};

// False (with the reason recorded) when the path cannot name a file.
bool choose(const std::string& path, Chosen* out)
{
    const size_t slash = path.find_last_of('/');
    std::string folder;
    // Splits at the last slash: "/tmp/pic" has it at 4, giving folder "/tmp" and a name of 8 - 4 -
    // 1 = 3 bytes. For "/pic" the slash is at 0, and one byte is kept so the folder is "/" and not
    // empty. An empty name or one over 255 bytes is refused.
    if (slash == std::string::npos || slash + 1 == path.size() || path.size() - slash - 1 > 255 ||
        !plat_system_to_utf8(path.data(), slash == 0 ? 1 : slash, &folder)) {
        refuse(path, "not a full path to a file");
        return false;
    }
    okt_files_internal::FolderLoc loc;
    if (okt_files_internal::register_folder(folder, &loc) != kOktNoErr) {
        refuse(path, "its folder does not exist");
        return false;
    }
    out->place = Place{loc.volume, loc.dirID};
    out->name = path.substr(slash + 1);
    out->counted = okt_stdfile_internal::counted(out->name);
    std::string leaf;
    // Called for its error alone; the converted `leaf` is not used.
    if (okt_files_internal::name_to_utf8(out->counted.data(), &leaf) != kOktNoErr) {
        refuse(path, "not a valid file name");
        return false;
    }
    out->entry.name = out->counted.data();
    out->entry.volume = loc.volume;
    out->entry.dirID = loc.dirID;
    // A name that is not found is no failure here: answer_open refuses it, while answer_save
    // accepts it as a new file.
    out->found = OktPBGetCatInfoSync(&out->entry) == kOktNoErr;
    return true;
}

// Ends a dialog with a file: the reply, and the folder for the next dialog.
void accept(const Chosen& c, uint32_t type, OktFileReply* reply, const std::string& path)
{
    // The folder is remembered only after the reply is filled, so a refused answer does not change
    // where the next dialog starts.
    if (!fill_reply(c.place, c.name, type, reply)) {
        refuse(path, "no working-directory number left");
        return;
    }
    remember_place(c.place);
}

void answer_open(const std::string& path, const FileTypes& files, OktFileReply* reply)
{
    Chosen c;
    if (!choose(path, &c))
        return;
    // Existence is tested first because the attributes and type in `entry` mean nothing when the
    // lookup failed. The type test comes before `shows`, so that one is asked only about files of
    // a listed type.
    if (!c.found || (c.entry.attributes & kOktAttrFolder)) {
        refuse(path, "not an existing file");
        return;
    }
    if (!files.lists(c.entry.fileType)) {
        refuse(path, "its type " + type_text(c.entry.fileType) + " is not one the dialog lists");
        return;
    }
    if (!files.shows(c.entry)) {
        refuse(path, "hidden by the caller's file filter");
        return;
    }
    accept(c, c.entry.fileType, reply, path);
}

// The type a save gives a name: the type menu's choice, else the table's.
uint32_t save_type(const std::string& name)
{
    const StdFileState& s = stdfile();
    return s.menuTypes.empty() ? type_for_name(name) : s.menuTypes[s.menuChoice];
}

void answer_save(const std::string& path, OktFileReply* reply)
{
    Chosen c;
    if (!choose(path, &c))
        return;
    // Only a folder of that name stands in the way; an existing file is accepted without the
    // question the dialog would ask.
    if (c.found && (c.entry.attributes & kOktAttrFolder)) {
        refuse(path, "a folder of that name exists");
        return;
    }
    accept(c, save_type(c.name), reply, path);
}

} // namespace

void OktSFGetFile(OktPoint where, const uint8_t* prompt, OktFileFilterProc fileFilter, int16_t numTypes,
                  const uint32_t* typeList, OktDlgHookProc hook, OktFileReply* reply)
{
    OktSFPGetFile(where, prompt, fileFilter, numTypes, typeList, hook, reply, kOpenDialog, nullptr);
}

void OktSFPGetFile(OktPoint where, const uint8_t* prompt, OktFileFilterProc fileFilter, int16_t numTypes,
                   const uint32_t* typeList, OktDlgHookProc hook, OktFileReply* reply, int16_t dialogID,
                   OktModalFilterProc filter)
{
    // Set before anything else, since the cancel and refusal paths return without writing the
    // reply.
    reply->good = 0;
    const FileTypes files{numTypes, typeList, fileFilter};
    const Queued answer = next_answer();
    switch (answer.kind) {
    case Queued::kPath:
        answer_open(answer.path, files, reply);
        return;
    case Queued::kCancel:
        return;
    case Queued::kOnScreen: {
        DialogRequest request;
        request.templateID = dialogID;
        request.where = where;
        request.prompt = prompt;
        request.files = files;
        request.hook = hook;
        request.filter = filter;
        run_file_dialog(request, reply);
        return;
    }
    }
}

void OktSFPutFile(OktPoint where, const uint8_t* prompt, const uint8_t* defaultName, OktDlgHookProc hook,
                  OktFileReply* reply)
{
    // As in OktSFPGetFile, the reply starts as a cancel, and only an accepted file changes that.
    reply->good = 0;
    const Queued answer = next_answer();
    switch (answer.kind) {
    case Queued::kPath:
        answer_save(answer.path, reply);
        return;
    case Queued::kCancel:
        return;
    case Queued::kOnScreen: {
        const StdFileState& s = stdfile();
        DialogRequest request;
        request.save = true;
        request.templateID = kSaveDialog;
        request.where = where;
        request.prompt = prompt;
        request.defaultName = defaultName;
        request.menuTypes = s.menuTypes;
        request.menuChoice = s.menuChoice;
        request.hook = hook;
        run_file_dialog(request, reply);
        return;
    }
    }
}

bool OktSFGetSelection(OktDialogRecord* dialog, OktFileSpec* spec)
{
    return selected_file(dialog, spec);
}

bool OktSFGetFolder(OktDialogRecord* dialog, int16_t* volume, int32_t* dirID)
{
    Place place;
    if (!shown_folder(dialog, &place))
        return false;
    *volume = place.volume;
    *dirID = place.dirID;
    return true;
}

void OktSetFileDialogTypes(int16_t count, int16_t flags, const uint32_t* list)
{
    StdFileState& s = stdfile();
    s.menuTypes.clear();
    s.menuChoice = 0;
    // The list is read only when count says it has an entry, so a count of 0 or less clears the
    // menu too and never touches `list`.
    if (count == 1 && list[0] == kResetMenu)
        return;
    for (int16_t i = 0; i < count && size_t(i) < kMaxMenuTypes; ++i)
        s.menuTypes.push_back(list[i]);
    // A choice outside the kept types falls back to the first. With three types, flags 2 picks the
    // third, while 3 or a negative value picks index 0. The test uses the size after the 64-type
    // limit.
    if (flags > 0 && size_t(flags) < s.menuTypes.size())
        s.menuChoice = size_t(flags);
}

int16_t OktFileDialogTypeCount()
{
    return int16_t(stdfile().menuTypes.size());
}

uint32_t OktFileDialogType(int16_t index)
{
    const std::vector<uint32_t>& menu = stdfile().menuTypes;
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // Out of range gives 0.
    return index >= 0 && size_t(index) < menu.size() ? menu[size_t(index)] : 0;
}

// Answers are taken in the order queued, one per dialog, whether it opens or saves; a path meant
// for a save is judged by the open rules if an open dialog comes first.
void OktStdFileQueueReply(const std::string& path)
{
    stdfile().answers.push_back(Queued{Queued::kPath, path});
}

void OktStdFileQueueCancel()
{
    stdfile().answers.push_back(Queued{Queued::kCancel, {}});
}

void OktStdFileQueueOnScreen()
{
    stdfile().answers.push_back(Queued{Queued::kOnScreen, {}});
}

// Drops the waiting answers only; the type menu and the last refusal stay.
void OktStdFileClearQueue()
{
    stdfile().answers.clear();
}

std::string OktStdFileLastRefusal()
{
    return stdfile().lastRefusal;
}

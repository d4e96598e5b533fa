// The standard-file dialogs' headless backend: each dialog takes the next
// queued answer. The on-screen form comes with the display backend.
#include "platform/okt_stdfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/okt_files_internal.h"
#include "platform/plat_codepage.h"

using namespace okt_files_internal;

namespace {

constexpr size_t kMaxMenuTypes = 64;
constexpr uint32_t kResetMenu = 0xFFFFFFFF;

struct DialogState {
    std::deque<std::optional<std::string>> answers; // nullopt: cancel
    std::vector<uint32_t> menuTypes;
    std::string lastRefusal;
};

DialogState& state()
{
    static DialogState s;
    return s;
}

// The next queued answer's path, or nullopt for cancel or an empty queue.
std::optional<std::string> next_answer()
{
    DialogState& s = state();
    if (s.answers.empty())
        return std::nullopt;
    std::optional<std::string> answer = std::move(s.answers.front());
    s.answers.pop_front();
    return answer;
}

void refuse(const std::string& path, const std::string& why)
{
    state().lastRefusal = "file dialog: refused \"" + path + "\": " + why;
    std::fprintf(stderr, "%s\n", state().lastRefusal.c_str());
}

std::string type_text(uint32_t type)
{
    const char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return std::string("'") + text + "'";
}

// A chosen file: its folder's working-directory number and its counted name.
struct Choice {
    int16_t wd = 0;
    uint8_t name[256] = {};
};

// Splits a queued path into a known folder and a checked name; false (with
// the reason recorded) when it cannot be used.
bool choose(const std::string& path, Choice* out)
{
    std::string utf8;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size() || path.size() - slash - 1 > 255 ||
        !plat_system_to_utf8(path.data(), slash == 0 ? 1 : slash, &utf8)) {
        refuse(path, "not a full path to a file");
        return false;
    }
    FolderLoc folder;
    if (register_folder(utf8, &folder) != kOktNoErr) {
        refuse(path, "its folder does not exist");
        return false;
    }
    out->name[0] = uint8_t(path.size() - slash - 1);
    std::memcpy(out->name + 1, path.data() + slash + 1, out->name[0]);
    std::string leaf;
    if (name_to_utf8(out->name, &leaf) != kOktNoErr) {
        refuse(path, "not a valid file name");
        return false;
    }
    out->wd = wd_number_for(folder.volume, folder.dirID);
    if (out->wd == 0) {
        refuse(path, "no working-directory number left");
        return false;
    }
    return true;
}

// A dialog's answer: the queued path, the file chosen and what the catalogue
// says of it (`found` false when nothing of that name exists).
struct Answer {
    std::string path;
    Choice choice;
    OktCatInfo entry;
    bool found = false;
};

// Starts a dialog: the reply says cancel until the dialog fills it; false on
// cancel or a refused path.
bool take_answer(OktFileReply* reply, Answer* out)
{
    state().lastRefusal.clear();
    reply->good = 0;
    std::optional<std::string> path = next_answer();
    if (!path || !choose(*path, &out->choice))
        return false;
    out->path = std::move(*path);
    out->entry.volume = out->choice.wd;
    out->entry.name = out->choice.name;
    out->found = OktPBGetCatInfoSync(&out->entry) == kOktNoErr;
    return true;
}

void fill_reply(const Choice& choice, uint32_t type, OktFileReply* reply)
{
    reply->good = 1;
    reply->copy = 0;
    reply->fType = type;
    reply->vRefNum = choice.wd;
    reply->version = 0;
    std::memcpy(reply->fName, choice.name, size_t(choice.name[0]) + 1);
}

uint32_t type_by_table(const uint8_t* name)
{
    const uint32_t type = OktFileTypeFromName(OktGetFileTypeTable(), name);
    return type ? type : kOktUnknownType;
}

bool listed(uint32_t type, int16_t numTypes, const uint32_t* typeList)
{
    if (numTypes < 0)
        return true;
    for (int16_t i = 0; i < numTypes; ++i) {
        if (typeList[i] == type)
            return true;
    }
    return false;
}

} // namespace

void OktSFGetFile(OktPoint, const uint8_t*, OktFileFilterProc fileFilter, int16_t numTypes,
                  const uint32_t* typeList, OktDlgHookProc, OktFileReply* reply)
{
    Answer a;
    if (!take_answer(reply, &a))
        return;
    if (!a.found || (a.entry.attributes & kOktAttrFolder)) {
        refuse(a.path, "not an existing file");
        return;
    }
    if (!listed(a.entry.fileType, numTypes, typeList)) {
        refuse(a.path, "its type " + type_text(a.entry.fileType) + " is not one the dialog lists");
        return;
    }
    if (fileFilter && fileFilter(&a.entry)) {
        refuse(a.path, "hidden by the caller's file filter");
        return;
    }
    fill_reply(a.choice, a.entry.fileType, reply);
}

void OktSFPutFile(OktPoint, const uint8_t*, const uint8_t*, OktDlgHookProc, OktFileReply* reply)
{
    Answer a;
    if (!take_answer(reply, &a))
        return;
    if (a.found && (a.entry.attributes & kOktAttrFolder)) {
        refuse(a.path, "a folder of that name exists");
        return;
    }
    const std::vector<uint32_t>& menu = state().menuTypes;
    fill_reply(a.choice, menu.empty() ? type_by_table(a.choice.name) : menu.front(), reply);
}

void OktSetFileDialogTypes(int16_t count, int16_t, const uint32_t* list)
{
    DialogState& s = state();
    s.menuTypes.clear();
    if (count == 1 && list[0] == kResetMenu)
        return;
    for (int16_t i = 0; i < count && size_t(i) < kMaxMenuTypes; ++i)
        s.menuTypes.push_back(list[i]);
}

int16_t OktFileDialogTypeCount()
{
    return int16_t(state().menuTypes.size());
}

uint32_t OktFileDialogType(int16_t index)
{
    const std::vector<uint32_t>& menu = state().menuTypes;
    return index >= 0 && size_t(index) < menu.size() ? menu[size_t(index)] : 0;
}

void OktStdFileQueueReply(const std::string& path)
{
    state().answers.emplace_back(path);
}

void OktStdFileQueueCancel()
{
    state().answers.emplace_back(std::nullopt);
}

void OktStdFileClearQueue()
{
    state().answers.clear();
}

std::string OktStdFileLastRefusal()
{
    return state().lastRefusal;
}

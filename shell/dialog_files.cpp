/*
 * Runs the standard open and save dialogs, measures volumes, and builds paths and names for the
 * shell. The New button works in two stages: file_dialog_hook sets g_new_file_wanted and ends the
 * open dialog as a cancel, then choose_or_create_file sees the flag and goes on to the save
 * dialog. Both dialogs' replies name a working directory, which is resolved to a real volume and
 * folder before it is used. Volume figures are not kept: each query measures the volume again.
 */
#include "shell/dialog_files.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "shell/dialogkit_services.h"
#include "toolkit/counted_string.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"
#include "toolkit/qz_volume.h"

namespace {

// Where choose_or_create_file opens its dialogs (global top-left).
constexpr OktPoint kChooseFileWhere{40, 40};
// Entries of string list 1: the new file's default name and the save prompt.
constexpr int16_t kMessagesList = 1;
constexpr int16_t kNewFileNameMessage = 6;
constexpr int16_t kNewFilePromptMessage = 7;

// Set by file_dialog_hook when the open dialog's New button closed it.
bool g_new_file_wanted = false;

// The real volume and folder of a reply's working directory: false when it
// names none.
bool reply_folder(const OktFileReply& reply, int16_t* volume, int32_t* folder_id)
{
    int32_t proc = 0;
    return OktGetWDInfo(reply.vRefNum, volume, folder_id, &proc) == kOktNoErr;
}

// Asks for the new file's name and makes it an empty resource file of
// `file_type`, replacing a file of that name.
bool create_chosen_file(uint8_t* name, int16_t* volume, int32_t* folder_id, uint32_t file_type,
                        uint32_t creator)
{
    uint8_t prompt[256];
    uint8_t default_name[256];
    OktGetIndString(prompt, kMessagesList, kNewFilePromptMessage);
    OktGetIndString(default_name, kMessagesList, kNewFileNameMessage);
    // The type list is set apart from the dialog call, so it must be in place before OktSFPutFile
    // runs.
    OktSetFileDialogTypes(1, 0, &file_type);
    OktFileReply reply;
    OktSFPutFile(kChooseFileWhere, prompt, default_name, nullptr, &reply);
    const uint32_t no_types = 0xFFFFFFFF;
    // Replaces the list before the reply is examined, so that file_type does not stay set after a
    // cancel either.
    OktSetFileDialogTypes(1, 0, &no_types);
    int16_t chosen_volume = 0;
    int32_t chosen_folder = 0;
    if (!reply.good || !reply_folder(reply, &chosen_volume, &chosen_folder))
        return false;
    // Creation fails on a name that exists, so the old file goes first. The result is not looked
    // at: usually there is nothing to delete, and a file that could not be removed makes the next
    // call fail.
    OktHDelete(chosen_volume, chosen_folder, reply.fName);
    if (create_resource_file_at(reply.fName, chosen_volume, chosen_folder, file_type, creator) != kOktNoErr)
        return false;
    // The caller's name, volume and folder are written only here, so a cancel or failure leaves
    // them as they were.
    pstr_copy(name, reply.fName);
    *volume = chosen_volume;
    *folder_id = chosen_folder;
    return true;
}

// The volume object measuring `volume`, or null when it cannot be measured.
std::unique_ptr<TQZVolume> measured_volume(int16_t volume)
{
    char path[1024];
    if (OktGetFullPath(volume, 0, nullptr, path, sizeof path) != kOktNoErr)
        return nullptr;
    std::unique_ptr<TQZVolume> measured(new_volume());
    if (measured == nullptr || measured->SetFromPath(TQZDynamicString(path)) != kQZNoError)
        return nullptr;
    return measured;
}

// Passes a counted name through the transliteration table, cut to 255 bytes.
void transliterate_name(const uint8_t* name, uint8_t* out, bool to_display)
{
    if (is_japanese_system()) {
        pstr_copy(out, name);
        return;
    }
    TQZString1023 text;
    text.AssignPString(name);
    text.Transliterate(to_display);
    // Transliteration can change the length, and the length byte holds at most 255: a 300-byte
    // result keeps its first 255 bytes.
    const uint32_t length = std::min<uint32_t>(text.ByteLength(), 255);
    std::memmove(out + 1, text.Text(), length);
    out[0] = uint8_t(length);
}

} // namespace

OktErr create_resource_file_at(const uint8_t* name, int16_t volume, int32_t folder_id, uint32_t file_type,
                               uint32_t creator)
{
    OktFileSpec spec;
    spec.volume = volume;
    spec.parID = folder_id;
    pstr_copy(spec.name, name);
    OktFSpCreateResFile(&spec, creator, file_type, -1);
    // The create call's result is not taken from the call itself, so the resource error is read at
    // once, before another resource call can replace it.
    return OktResError();
}

int16_t file_dialog_hook(int16_t item, OktDialogRecord* /*dialog*/)
{
    if (item != kChooseFileNewItem)
        return item;
    g_new_file_wanted = true;
    return kOktSFCancelItem;
}

bool choose_or_create_file(const uint8_t* prompt, uint8_t* name, int16_t* volume, int32_t* folder_id,
                           uint32_t type1, uint32_t type2, uint32_t creator)
{
    const uint32_t types[2] = {type1, type2};
    // A type2 that is not 0 gives 2 even if type1 is 0; type1 alone gives 1, and -1 lists all
    // files.
    const int16_t type_count = type2 != 0 ? 2 : type1 != 0 ? 1 : -1;
    const int16_t dialog_id = is_windows_4_or_later() ? kChooseFileDialogNewer : kChooseFileDialog;
    // Cleared before the dialog, or a flag left from an earlier call would make a plain Cancel
    // look like New.
    g_new_file_wanted = false;
    OktFileReply reply;
    OktSFPGetFile(kChooseFileWhere, prompt, nullptr, type_count, types, file_dialog_hook, &reply, dialog_id,
                  nullptr);
    if (reply.good) {
        if (!reply_folder(reply, volume, folder_id))
            return false;
        pstr_copy(name, reply.fName);
        return true;
    }
    // A reply that is not good means either Cancel or New; only the flag tells them apart.
    if (!g_new_file_wanted)
        return false;
    g_new_file_wanted = false;
    return create_chosen_file(name, volume, folder_id, type1, creator);
}

OktErr flush_volume(int16_t volume)
{
    OktParamBlock block;
    block.volume = volume;
    return OktPBFlushVolSync(&block);
}

uint64_t volume_total_bytes(int16_t volume)
{
    const std::unique_ptr<TQZVolume> measured = measured_volume(volume);
    return measured ? measured->totalBytes : 0;
}

uint64_t volume_free_bytes(int16_t volume)
{
    // A full volume also gives 0, so the caller cannot tell it from one that could not be
    // measured.
    const std::unique_ptr<TQZVolume> measured = measured_volume(volume);
    return measured ? measured->freeBytes : 0;
}

bool volume_is_locked(int16_t volume)
{
    const std::unique_ptr<TQZVolume> measured = measured_volume(volume);
    // A volume that cannot be measured counts as not locked.
    return measured && measured->readOnly != 0;
}

void program_folder_path(const char* name, TQZString& out)
{
    if (get_application_path(out) != kQZNoError) {
        // On failure the result is empty, and `name` is not appended.
        out.Truncate(0);
        return;
    }
    const uint32_t separator = out.FindCharReverse('/', int32_t(out.CharCount()) - 1);
    // The separator itself is kept: in "/a/b/prog" it is found at 4, and cutting to 5 characters
    // leaves "/a/b/". Without a separator nothing is left, and the result is `name` alone.
    out.Truncate(separator == kQZStringNotFound ? 0 : separator + 1);
    if (name != nullptr)
        out.AppendString(TQZDynamicString(name));
}

void file_name_to_display(const uint8_t* name, uint8_t* out)
{
    transliterate_name(name, out, true);
}

void file_name_to_storage(const uint8_t* name, uint8_t* out)
{
    transliterate_name(name, out, false);
}

/*
 * Shows the framework's open or save dialog and translates its reply into a file specification, a
 * file type and an optional folder. Both dialogs finish in one helper, which writes the outputs
 * only after the reply is accepted and its directory resolved.
 */
#include "toolkit/file_dialogs.h"

#include <cstring>

#include "platform/okt_stdfile.h"

namespace {

constexpr OktPoint kDialogWhere{80, 100};

// Copies an OK reply into the outputs; false (nothing written) on cancel or
// when its working directory cannot be resolved.
bool take_reply(const OktFileReply& reply, OktFileSpec* file, uint32_t* fileType, FolderRef* folder)
{
    if (!reply.good)
        return false;
    int16_t volume = 0;
    int32_t dirID = 0;
    int32_t procID = 0;
    // The reply names a working directory; this splits it into the volume and folder id that the
    // outputs need.
    if (OktGetWDInfo(reply.vRefNum, &volume, &dirID, &procID) != kOktNoErr)
        return false;
    file->volume = volume;
    file->parID = dirID;
    // The first byte of the name is its length, so a three-letter name copies four bytes.
    std::memcpy(file->name, reply.fName, size_t(reply.fName[0]) + 1);
    *fileType = reply.fType;
    if (folder) {
        folder->dirID = dirID;
        // FolderRef takes the volume number negated, while the file specification keeps its sign:
        // -1 becomes 1 here.
        folder->volume = int16_t(-volume);
    }
    return true;
}

} // namespace

bool get_file_dialog(OktFileSpec* file, uint32_t* fileType, const uint8_t* prompt, int16_t numTypes,
                     const uint32_t* typeList, void*, void*, FolderRef* folder, void*)
{
    OktFileReply reply;
    OktSFGetFile(kDialogWhere, prompt, nullptr, numTypes, typeList, nullptr, &reply);
    return take_reply(reply, file, fileType, folder);
}

bool put_file_dialog(OktFileSpec* file, uint32_t* fileType, const uint8_t* prompt, const uint8_t* defaultName,
                     void*, void*, uint32_t presetType, FolderRef* folder, void*)
{
    // Has to come before the dialog call, which receives no type itself.
    if (presetType != kOktUnknownType)
        OktSetFileDialogTypes(1, 0, &presetType);
    OktFileReply reply;
    OktSFPutFile(kDialogWhere, prompt, defaultName, nullptr, &reply);
    return take_reply(reply, file, fileType, folder);
}

// toolkit/file_dialogs.h: the program's open and save dialogs over the
// framework's standard-file dialogs. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_files.h"
#include "toolkit/folder_helpers.h"

// Runs the open dialog listing files of the numTypes types of typeList. On OK
// fills file (volume, folder id, name), *fileType and, when given, *folder,
// and returns true; on cancel writes nothing and returns false. The event
// filter and the reserved arguments are accepted and not used.
bool get_file_dialog(OktFileSpec* file, uint32_t* fileType, const uint8_t* prompt, int16_t numTypes,
                     const uint32_t* typeList, void* eventFilter, void* reserved, FolderRef* folder,
                     void* reserved2);
// Runs the save dialog with the default name; unless presetType is '????'
// the dialog's type menu first offers exactly that type. Outputs as above.
bool put_file_dialog(OktFileSpec* file, uint32_t* fileType, const uint8_t* prompt, const uint8_t* defaultName,
                     void* eventFilter, void* reserved, uint32_t presetType, FolderRef* folder,
                     void* reserved2);

// platform/okt_stdfile.h: the standard open and save dialogs.
//
// Without a display the dialogs answer from a queue of replies that a test,
// or a recorded session, pushes beforehand: each dialog takes the next queued
// answer and cancels when the queue is empty. An open dialog refuses (and
// cancels on) a queued file that is missing or whose type is not in its list.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/okt_files.h"
#include "platform/okt_types.h"

struct OktCatInfo;
// Called for each file an open dialog would list; true hides it.
using OktFileFilterProc = bool (*)(const OktCatInfo* entry);
// Called with each item hit of a dialog that has items of the caller's own.
using OktDlgHookProc = int16_t (*)(int16_t item, void* dialog);

// Open dialog at `where` with a prompt (counted, may be null): files whose
// type is one of the numTypes types of typeList (numTypes -1: any type).
// On OK, reply->good is 1 and type, working-directory number and name are
// set; on cancel, good is 0 and nothing else changes.
void OktSFGetFile(OktPoint where, const uint8_t* prompt, OktFileFilterProc fileFilter, int16_t numTypes,
                  const uint32_t* typeList, OktDlgHookProc hook, OktFileReply* reply);
// Save dialog with a prompt and a default name (counted, may be null). The
// reply's type is the type offered by the type menu (see below), or the one
// the file-type table gives the chosen name, or '????'.
void OktSFPutFile(OktPoint where, const uint8_t* prompt, const uint8_t* defaultName, OktDlgHookProc hook,
                  OktFileReply* reply);
// The types offered by the dialogs' type menu from now on; (1, 0, list {-1})
// resets it. At most 64 types are kept; the flags have no use here.
void OktSetFileDialogTypes(int16_t count, int16_t flags, const uint32_t* list);
// The type menu as it stands (empty after a reset).
int16_t OktFileDialogTypeCount();
uint32_t OktFileDialogType(int16_t index);

// Headless replies. A path (system set, absolute) answers OK with that
// file; OktStdFileQueueCancel answers cancel. OktStdFileClearQueue drops
// answers not taken.
void OktStdFileQueueReply(const std::string& path);
void OktStdFileQueueCancel();
void OktStdFileClearQueue();
// Why the last open dialog refused its queued answer (empty when it did not).
std::string OktStdFileLastRefusal();

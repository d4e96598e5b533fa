// platform/okt_stdfile.h: the standard open and save dialogs.
//
// The dialogs are the layer's own, drawn from templates of its resource file
// (or the caller's, which add items of their own to the standard ones): a
// list of the current folder's folders and of its files of the types asked
// for, the folder's place above it (a pop-up of the folders up to the top of
// the file system), and Open or Save with Cancel. Double-clicking a folder
// shows it; double-clicking a file, or Open with a file selected, chooses
// it. The save dialog has a name field and, when OktSetFileDialogTypes gave
// types, a type menu; saving over an existing file asks first (a caution
// alert) and goes back to the dialog when the user declines.
//
// The layer's resource file also holds the program's forms of the open
// dialog for OktSFPGetFile: 1620 (and the older 1600) with a preview box,
// the picture's texts, the numbered-files option and a browser button, 1623
// (1603) with a New button, 1624 with a preview box, New and a web-page
// button; and the save form 1622 (1602) with two options, for a save call
// that takes a template. resources/platform/stdfile.rtext numbers their
// items.
//
// Answers queued beforehand (OktStdFileQueueReply ...) stand in for the
// user: each dialog takes the next queued answer and shows nothing. With
// nothing queued the dialog shows on screen, where the user answers it; the
// headless backend has no user, so there a dialog with nothing queued cancels
// unless a test queued OktStdFileQueueOnScreen and answers it with posted
// input. A queued open answer is refused (the dialog cancels) when the file
// is missing or not of a listed type.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_types.h"

struct OktCatInfo;
// Called for each file an open dialog would list; true hides it.
using OktFileFilterProc = bool (*)(const OktCatInfo* entry);
// A dialog's hook: called with kOktSFHookFirstCall once before the dialog
// shows (the hook may hide, move or fill its items then), with
// kOktSFHookSelection whenever the list's selection changes
// (OktSFGetSelection tells what is selected), and with every item hit,
// standard items included; a double click in the list comes as the list's
// hit followed by Open. It answers the item the dialog then acts on: the
// item it was given for the standard behaviour, kOktSFOpenItem to open (or
// save) as if that button were pressed, kOktSFCancelItem to cancel, or any
// item of its own for nothing more.
using OktDlgHookProc = int16_t (*)(int16_t item, OktDialogRecord* dialog);

enum : int16_t {
    kOktSFHookFirstCall = -1,
    kOktSFHookSelection = -2,
    // The standard items, the same in every template; a caller's own items
    // follow them.
    kOktSFOpenItem = 1, // Open, or Save
    kOktSFCancelItem = 2,
    kOktSFPromptItem = 3,
    kOktSFFolderItem = 4, // the folder pop-up
    kOktSFListItem = 5,
    kOktSFNameItem = 6,     // save only: the name field
    kOktSFTypeMenuItem = 7, // save only: the type menu
};

// Open dialog at `where` (global top-left; (0, 0) or less centres it) with
// a prompt (counted, may be null), listing the files whose type is one of
// the numTypes types of typeList (numTypes -1: any type) and that fileFilter
// (may be null) does not hide. On OK, reply->good is 1 and type,
// working-directory number and name are set; on cancel, good is 0 and
// nothing else changes.
void OktSFGetFile(OktPoint where, const uint8_t* prompt, OktFileFilterProc fileFilter, int16_t numTypes,
                  const uint32_t* typeList, OktDlgHookProc hook, OktFileReply* reply);
// The same from the template `dialogID` (the caller's form of the layer's
// open dialog: the standard items, then the caller's own), with `filter`
// (null: none) seeing each event before the dialog does; it may answer the
// update events of other windows.
void OktSFPGetFile(OktPoint where, const uint8_t* prompt, OktFileFilterProc fileFilter, int16_t numTypes,
                   const uint32_t* typeList, OktDlgHookProc hook, OktFileReply* reply, int16_t dialogID,
                   OktModalFilterProc filter);
// Save dialog with a prompt and a default name (counted, may be null). The
// reply's type is the one chosen in the type menu when there is one, else
// the one the file-type table gives the chosen name, else '????'.
void OktSFPutFile(OktPoint where, const uint8_t* prompt, const uint8_t* defaultName, OktDlgHookProc hook,
                  OktFileReply* reply);
// The file selected in the list of a file dialog on screen (its volume is
// the real volume, not a working directory): false when `dialog` is none,
// or a folder or nothing is selected. For hooks.
bool OktSFGetSelection(OktDialogRecord* dialog, OktFileSpec* spec);
// The folder a file dialog on screen shows, as a real volume and a folder
// id: false (both left as they were) when `dialog` is none. For hooks, to
// learn where the user is when nothing is selected.
bool OktSFGetFolder(OktDialogRecord* dialog, int16_t* volume, int32_t* dirID);

// The types the save dialog's type menu offers from now on, the flags-th
// (from 0) chosen at first; (1, 0, list {-1}) resets it to no menu. At most
// 64 types are kept.
void OktSetFileDialogTypes(int16_t count, int16_t flags, const uint32_t* list);
// The type menu as it stands (empty after a reset).
int16_t OktFileDialogTypeCount();
uint32_t OktFileDialogType(int16_t index);

// The folder the next dialog starts in (a volume or working directory and a
// folder id); an unknown folder is ignored. Without one, and when it is
// gone, a dialog starts in the default folder. Each dialog leaves the folder
// it ended in for the next.
void OktSetFileDialogFolder(int16_t volume, int32_t dirID);

// Answers queued for the next dialogs. A path (system set, absolute) answers
// OK with that file; OktStdFileQueueCancel answers cancel;
// OktStdFileQueueOnScreen lets the user answer on screen (headless: by
// posted input). OktStdFileClearQueue drops answers not taken.
void OktStdFileQueueReply(const std::string& path);
void OktStdFileQueueCancel();
void OktStdFileQueueOnScreen();
void OktStdFileClearQueue();
// Why the last dialog refused its queued answer (empty when it did not).
std::string OktStdFileLastRefusal();

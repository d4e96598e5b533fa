// fileio/twain_acquire.h: bringing one image from a scanner or camera into a
// new document, and choosing the source, through the source manager's one
// entry point (platform/okt_twain.h).
//
// The commands Select TWAIN Source and TWAIN Acquire drive the manager
// through its states: loaded (MSG_OPENDSM), source open (MSG_OPENDS), source
// enabled (MSG_ENABLEDS), transfer ready, transferring by memory blocks, and
// back. Select Source loads the manager only for its dialog; Acquire keeps
// manager and source for one image, then shuts everything down. While either
// runs, a message filter hands every native message to the source first, and
// the acquisition waits in a loop of its own: it is modal.
//
// No request waits for ever on a source that stopped answering: the manager
// gives up on it after a bound, the request fails, and the command tells
// the user so once it has shut everything down.
//
// Blocks come from outside: their rows, columns, offsets and bytes per row
// are checked against the document and the buffer before anything is stored.
// User-interface thread only; one command of this unit runs at a time.
#pragma once
#include <cstdint>

#include "platform/okt_twain.h"

struct OktNativeMessage;

// Message 50 of string list 1: an image in a form that cannot be acquired.
constexpr int16_t kAlertTwainBadImage = 50;
// Message 778 of string list 1: the source stopped answering and the
// command gave up on it.
constexpr int16_t kAlertTwainSourceLost = 778;
// String list 8: the identity's texts, items 2 (version) to 5 (product).
constexpr int16_t kTwainIdentityList = 8;

// The one acquisition state of the program.
struct TwainState {
    TW_IDENTITY application;       // what the program tells the manager
    void* parent_window = nullptr; // the frame window (OktNativeWindow)
    TW_IDENTITY source;            // the source to open; filled by Select Source
    DSMENTRYPROC entry = nullptr;  // valid while the manager is loaded
    bool manager_loaded = false;   // MSG_OPENDSM succeeded
    bool library_loaded = false;   // the manager's library is held
    bool source_open = false;      // MSG_OPENDS succeeded, MSG_CLOSEDS not yet
    bool scanning = false;         // the acquire command waits while set
};
TwainState& twain_state();

// Start-up: fills the application identity (texts cut to 33 characters) and
// the parent window, then loads the manager and unloads it again.
void twain_init_identity();
// The command Select TWAIN Source.
void twain_select_source();
// The command TWAIN Acquire.
void twain_acquire();
// Binds the two commands under their command-table routine names.
void bind_twain_commands();

// The steps, each one request of the entry point.
bool twain_load_manager();
void twain_unload_manager();
void twain_user_select();
bool twain_open_source();
void twain_close_source();
bool twain_enable_source();
void twain_disable_source();
void twain_run_acquisition();
void twain_transfer_ready();
void twain_memory_transfer(const TW_IMAGEINFO& info);
void twain_shutdown();
// Installed with OktSetMessageFilter while a command runs: false for a
// message the manager reports as the source's event.
bool twain_message_filter(void* context, const OktNativeMessage* message);

// The capability containers: a framework handle holding a one-value
// container (6 bytes) or an enumeration of 16-bit items (14-byte head, the
// items, one spare byte); null when memory runs out.
OktHandle twain_build_onevalue(uint16_t item_type, uint32_t value);
OktHandle twain_build_enumeration(uint16_t item_type, const uint16_t* items, uint32_t count,
                                  uint32_t current_index, uint32_t default_index);

// Where the planar storage stands: the plane the next rows belong to
// (0 red, 1 green, 2 blue; 3 and beyond: past the image) and the pixels it
// still takes.
struct TwainPlanes {
    int32_t plane = 0;
    int64_t pixels_left = 0;
};
// Stores one block of `buffer_bytes` bytes into the acquired document as
// `info` describes the image. A block whose columns or row length do not fit
// its bytes per row, or whose rows pass the buffer, stores only what lies in
// both the document and the buffer.
void twain_store_block(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& block, const uint8_t* buffer,
                       uint32_t buffer_bytes, TwainPlanes& planes);
// A TW_FIX32 as 16.16 fixed point.
int32_t twain_fix32_to_fixed(TW_FIX32 value);

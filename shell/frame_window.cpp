/*
 * Sorts the messages of the frame and document windows to the toolkit's handlers, and feeds
 * dropped files to the program. Dropped names become nodes of one shared queue, which is then
 * drained into queue_open_file; lists handed over by another copy take the same path as a made-up
 * drop. Opening a file can bring in another drop, so a busy flag keeps a second drain from
 * starting inside the first. Closing the frame and ending the session both ask frame_close_request
 * before anything quits.
 */
#include "shell/frame_window.h"

#include "palettes/palette_windows.h"
#include "shell/entry_services.h"
#include "shell/file_open_queue.h"
#include "shell/palette_visibility.h"
#include "shell/program_entry.h"
#include "shell/single_instance.h"
#include "shell/startup_services.h"

#include "brush/tablet_pointers.h"
#include "fileio/file_routing.h"
#include "platform/okt_menus.h"
#include "platform/okt_startup.h"
#include "platform/okt_theme.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "toolkit/polled_tablet.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int32_t close_command_seen = 0;
int32_t app_activation_in_progress = 0;
int32_t modal_paint_busy = 0;
// Owns its nodes: push_dropped_names allocates them, drain_dropped_files frees them. New ones go
// on the front and are taken from there, so a drop of a, b, c opens c first.
DroppedFileNode* dropped_files_queue = nullptr;
int32_t dropped_files_busy = 0;

namespace {

// The Window menu, the last menu of the bar.
constexpr int16_t kWindowMenuId = 185;
constexpr int16_t kAutoPlaybackToken = 72;
// The longest dropped name read; a longer one is skipped rather than cut,
// since a cut path may name another file.
constexpr int32_t kDroppedNameCapacity = 4096;

bool frame_mouse_message(uint32_t message)
{
    return message == kOktMsgMouseMove || message == kOktMsgButtonDown || message == kOktMsgButtonUp ||
           message == kOktMsgMouseWheel;
}

bool frame_key_message(uint32_t message)
{
    return message == kOktMsgKeyDown || message == kOktMsgKeyUp;
}

// Strips the double quotes around a name of three characters or more.
void strip_quotes(char* name, int32_t& length)
{
    if (length < 3 || name[0] != '"' || name[length - 1] != '"')
        return;
    // The ranges overlap, hence memmove. For ab in quotes, length 4, two bytes move down, the
    // length becomes 2 and the zero lands at index 2.
    std::memmove(name, name + 1, size_t(length - 2));
    length -= 2;
    name[length] = 0;
}

// Pushes each name of the drop that resolves to a file on the queue's front.
void push_dropped_names(OktDropHandle drop, int32_t count)
{
    std::vector<char> name(kDroppedNameCapacity + 1);
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = OktDropName(drop, i, name.data(), int32_t(name.size()));
        // A length equal to the capacity may be a cut name, so one of exactly 4096 characters is
        // skipped too; the buffer has one byte more for the terminator.
        if (length == 0 || length == kDroppedNameCapacity)
            continue;
        strip_quotes(name.data(), length);
        auto* node = new DroppedFileNode{};
        const OktErr error = OktPathToFileReply(name.data(), &node->reply);
        if (error != kOktNoErr || node->reply.good == 0) {
            // Said, not skipped: a name handed over by a later copy is all
            // the user sees of the hand-over.
            report_cannot_open_path(name.data(), error);
            delete node;
            continue;
        }
        node->next = dropped_files_queue;
        dropped_files_queue = node;
    }
}

void drain_dropped_files()
{
    dropped_files_busy = 1;
    uint8_t print_dialog_pending = 0;
    while (DroppedFileNode* node = dropped_files_queue) {
        // Unlinked before the file is opened, since a drop arriving meanwhile pushes onto this
        // same head; the loop reads the head afresh and picks those files up as well.
        dropped_files_queue = node->next;
        int16_t volume = 0;
        int32_t folder_id = 0;
        int32_t proc_id = 0;
        if (OktGetWDInfo(node->reply.vRefNum, &volume, &folder_id, &proc_id) == kOktNoErr)
            queue_open_file(node->reply.fName, volume, folder_id, false, &print_dialog_pending);
        delete node;
    }
    --dropped_files_busy;
}

// The lists of names later copies of the program handed over: each opens as
// a drop on the frame; an empty one (a copy started without files) only
// brings this one forward.
void open_handed_files(OktNativeWindow* window)
{
    SingleInstance* instance = running_instance();
    if (!instance)
        return;
    for (std::vector<std::string>& names : instance->take_arrived()) {
        // Logged first because the names are moved into the drop below.
        for (const std::string& name : names)
            std::fprintf(stderr, "lumarti8: opening a file handed over by another copy: %s\n", name.c_str());
        // handle_dropped_files makes this call itself; with no names there is no drop to hand it.
        if (names.empty())
            OktNoteFilesDropped();
        else
            handle_dropped_files(window, OktNewDrop(std::move(names)), 0);
    }
}

intptr_t tablet_message(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // Filled in by tablet_window_message and used only if that answers true.
    TabletProximity proximity;
    if (tablet_window_message(window, message, wparam, lparam, proximity))
        switch_variant_for_tablet_pointer(proximity);
    return 0;
}

} // namespace

// Mouse messages return the handler's answer, while key messages are answered 0. Unlike a document
// window, the frame passes nothing on to a default procedure: an unlisted message gets 0.
intptr_t frame_window_proc(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (frame_mouse_message(message))
        return OktOnMouseMessage(window, message, wparam, lparam);
    if (frame_key_message(message)) {
        OktOnKeyMessage(window, message, wparam, lparam);
        return 0;
    }
    if (message >= kOktMsgHostLookupFirst && message <= kOktMsgHostLookupLast)
        return net_host_lookup_reply(window, message, wparam, lparam);
    if (message >= kOktMsgTabletFirst && message <= kOktMsgTabletLast)
        return tablet_message(window, message, wparam, lparam);
    switch (message) {
    case kOktMsgSize:
        display_changed();
        layout_docked_palettes();
        return 0;
    case kOktMsgActivate:
        return OktOnActivateMessage(window, message, wparam, lparam);
    case kOktMsgActivateApp:
        // Raised only for the length of the call, so code run from within it can tell that an
        // activation is under way.
        app_activation_in_progress = 1;
        OktOnActivateApp(wparam != 0);
        app_activation_in_progress = 0;
        return 0;
    case kOktMsgClose:
        // The quit itself is the quit command the framework delivers next.
        if (frame_close_request())
            OktPostMenuCommand(kOktQuitMenuCommand);
        return 0;
    case kOktMsgQueryEndSession: {
        // The flag covers just the question and is taken down again whichever way it ends. The
        // answer 1 lets the session end, 0 holds it back.
        OktSetEndingSession(true);
        const bool quit = frame_close_request();
        OktSetEndingSession(false);
        OktDrawMenuBar();
        return quit ? 1 : 0;
    }
    case kOktMsgEnterIdle:
        OktOnEnterIdle(window, message, wparam, lparam);
        return 0;
    case kOktMsgClipboardChanged:
        OktOnClipboardChanged();
        return 0;
    case kOktMsgDropFiles:
        handle_dropped_files(window, OktDropHandle(wparam), 0);
        return 0;
    case kMsgStopProgram:
        stop_program();
        return 0;
    case kMsgHandedFiles:
        open_handed_files(window);
        return 0;
    default:
        return 0;
    }
}

intptr_t document_window_proc(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                              int)
{
    if (frame_mouse_message(message))
        return OktOnMouseMessage(window, message, wparam, lparam);
    if (frame_key_message(message)) {
        OktOnKeyMessage(window, message, wparam, lparam);
        return 0;
    }
    switch (message) {
    case kOktMsgActivate:
        return OktOnActivateMessage(window, message, wparam, lparam);
    // Agrees at once: the frame is where the quit question is asked.
    case kOktMsgQueryEndSession:
        return 1;
    case kOktMsgEnterIdle:
        OktOnEnterIdle(window, message, wparam, lparam);
        return 0;
    case kOktMsgDropFiles:
        handle_dropped_files(window, OktDropHandle(wparam), 1);
        return 0;
    default:
        return OktDefChildWindowProc(window, message, wparam, lparam);
    }
}

intptr_t document_window_proc_plain(OktNativeWindow* window, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam)
{
    return document_window_proc(window, message, wparam, lparam, 0);
}

intptr_t document_window_proc_mdi(OktNativeWindow* window, uint32_t message, uintptr_t wparam,
                                  intptr_t lparam)
{
    return document_window_proc(window, message, wparam, lparam, 1);
}

// The window and the last argument go unused, so drops on the frame and on a document act alike.
// The handle is finished here on every path past the null check, and only after the names were
// copied into the queue.
void handle_dropped_files(OktNativeWindow*, OktDropHandle drop, int16_t)
{
    if (!drop)
        return;
    OktNoteFilesDropped();
    const int32_t count = OktDropCount(drop);
    if (count > 0)
        push_dropped_names(drop, count);
    OktDropFinish(drop);
    if (count == 0 || dropped_files_busy)
        return; // the drain further up the stack opens the new files too
    drain_dropped_files();
}

bool frame_close_request()
{
    return app_request_quit();
}

void enable_window_menu(bool enable)
{
    OktMenuHandle menu = OktGetMenuHandle(kWindowMenuId);
    if (!menu)
        return;
    if (enable)
        OktEnableMenuItem(menu, 0);
    else
        OktDisableMenuItem(menu, 0);
    OktDrawMenuBar();
}

void record_auto_playback(int32_t value)
{
    // The length counts the header as well as the 4-byte value. Header and value are recorded as
    // two items, header first, each with its own item kind.
    const ScriptToken header{kAutoPlaybackToken, 0, kScriptTokenHeaderSize + 4};
    record_item(&header, sizeof header, kItemHeader);
    record_item(&value, sizeof value, kItemInt32);
}

// shell/program_entry.h: the program's entry, its frame window and the start
// of the framework.
//
// program_main loads the localized resource library, hands the command line
// to a copy of the program already running (and ends), or else registers the
// window classes, creates the frame window and its client, starts the
// framework with the start record, checks the display, installs the
// floating-point fault handler, runs the application (app_run) and destroys
// the frame. Any code ends the run by sending kMsgStopProgram to the frame
// (shell/frame_window.h): the main loop ends and program_main returns
// normally, without unwinding past any frame of the call stack.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_files.h"
#include "platform/okt_native.h"
#include "platform/okt_startup.h"

class SingleInstance;

// The framework settings word: bit 0, the document windows live inside the frame.
constexpr uint32_t kAppSettingsWord = 0x00000909;
// String ids of the localized library.
constexpr int16_t kProgramTitleString = 2176; // at most 81 characters
constexpr int16_t kHelpFileString = 2177;     // at most 63 characters
constexpr int16_t kTwoEntryFirstString = 1280;
// The document window class style: byte-aligned client, saved bits, own context.
constexpr uint16_t kDocumentClassStyle = 0x1820;

// ---- Start-up state
extern int16_t resource_library;    // LumartiIntl's resource file, -1 before it is open
extern void* app_instance;          // the program's own instance
extern std::string command_line;    // the arguments, joined by spaces
extern char startup_folder[256];    // the current folder at start
extern OktNativeWindow* frame_hwnd; // null once the frame is destroyed
extern OktNativeWindow* mdi_client_hwnd;
extern int32_t show_command;
extern char help_file_path[256];
extern uint32_t app_settings_word;

// The two-entry table handed to the framework with the file-type table.
struct TwoEntryTableEntry {
    uint8_t head[6];
    char key;
    uint8_t zero;
    char text[64];
};
static_assert(sizeof(TwoEntryTableEntry) == 72);
extern TwoEntryTableEntry two_entry_table[2];

// One registered window class.
struct WindowClass {
    const char* name;
    uint16_t style;
    OktWindowProc proc;
    int16_t extra_bytes;
    const char* icon;
    const char* menu; // null: none
};

// The program's entry: the exit status (0, or 1 when the program could not
// start or a running copy refused its files).
int program_main(int argc, char** argv);

// Registers the frame class, the document class and, in the frame's
// document mode (bit 0 of app_settings_word), the class of document windows
// inside the frame: true when each was registered.
bool register_window_classes(uint16_t document_class_style);
// The registered class of that name, or null.
const WindowClass* find_window_class(const char* name);

// Fills two_entry_table from strings 1280 to 1283, loads the file types'
// names and registers both tables, then creates the frame: true when
// start-up may go on.
bool init_instance(void* instance, int32_t show);
// Creates the frame and its client, starts the framework and checks the
// display: the display check's result, or false when there is no frame
// class or no display could be opened.
bool create_frame_window(const uint8_t* title, int32_t show);
// The frame's end: the framework is shut down and frame_hwnd cleared.
void destroy_frame_window();

// The start record for the windows and the command line in use.
OktStartupRecord make_startup_record();

// Floating-point faults never stop the program: the handler masks every
// floating-point exception (x87 control word 0x027F, the SSE exceptions
// masked), clears the raised flags and lets the faulting instruction run
// again. Other faults write a line to standard error and end the program as
// the system would.
void install_fault_handlers();

// The single-instance channel of this run (null when it has none).
SingleInstance* running_instance();

// Ends the main loop at the top of its next pass (the stop message).
void stop_program();

// The files a command line names, as this copy opens them and as a later
// copy hands them over: each argument made absolute against `folder` (the
// current folder at start), since the running copy's current folder may
// differ and the program changes its own.
std::vector<std::string> handed_names(int argc, char** argv, const std::string& folder);

/*
 * Takes the process from its arguments to its exit status and holds the start-up state that other
 * code reads as globals. program_main opens the resource library first, because the title, the
 * help file's name and the table texts are read from it. It then settles whether this copy or a
 * running one opens the files, and only after that registers classes and creates the frame. The
 * window records and the start record have static storage, so the pointers given to the framework
 * outlive every call made here. Once the classes step is reached, success and failure share one
 * teardown: the instance channel stops, the framework shuts down, and the library closes last.
 */
#include "shell/program_entry.h"

#include "fileio/print_dialog.h"
#include "shell/app_startup.h"
#include "shell/clipboard_exchange.h"
#include "shell/display_check.h"
#include "shell/entry_services.h"
#include "shell/frame_window.h"
#include "shell/main_event_loop.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "shell/single_instance.h"

#include "platform/okt_backend.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "platform/okt_theme.h"
#include "platform/plat_codepage.h"
#include "platform/plat_program.h"
#include "shell/file_commands.h"
#include "toolkit/file_types.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

// The start record carries this variable's address, not its value, so it must stay a global that
// outlives the framework.
int16_t resource_library = -1;
void* app_instance = nullptr;
std::string command_line;
char startup_folder[256] = {};
OktNativeWindow* frame_hwnd = nullptr;
OktNativeWindow* mdi_client_hwnd = nullptr;
int32_t show_command = 0;
char help_file_path[256] = {};
uint32_t app_settings_word = kAppSettingsWord;
// Only the head bytes are fixed here; fill_two_entry_table supplies key, zero and text from the
// resource library.
TwoEntryTableEntry two_entry_table[2] = {
    {{0, 1, 1, 0, 20, 0}, 0, 0, {}},
    {{0, 2, 1, 0, 1, 0}, 0, 0, {}},
};

namespace {

constexpr char kFrameClass[] = "OKTMainWndClass";
constexpr char kDocumentClass[] = "OKTSubWndClass";
constexpr char kMdiDocumentClass[] = "OKTSubMDIWndClass";
constexpr char kResourceLibraryFile[] = "LumartiIntl.rsr";
constexpr size_t kTitleLimit = 81;
constexpr size_t kHelpNameLimit = 63;
constexpr size_t kTwoEntryTextLimit = 63;
// The second option word's bit the entry sets before the frame exists.
constexpr uint32_t kEntryOptionBit = 0x100;
// The x87 control word the floating-point handler leaves: every exception
// masked, 53-bit precision, rounding to nearest.
constexpr uint16_t kMaskedX87ControlWord = 0x027F;
// Bits 7 to 12 of MXCSR, one mask for each SSE exception; the flags below are bits 0 to 5, which
// stay set until cleared.
constexpr uint32_t kSseExceptionMasks = 0x1F80;
constexpr uint32_t kSseExceptionFlags = 0x003F;
// The x87 status word's exception flags, stack fault, summary and busy bits.
constexpr uint16_t kX87StatusExceptionBits = 0x80FF;

// The program's own instance: any unique address serves.
char g_instance_marker;

// find_window_class returns pointers into this vector, so registering the classes again makes
// earlier results stale.
std::vector<WindowClass> g_window_classes;
OktNativeWindow g_frame_window;
OktNativeWindow g_mdi_client_window;
// Kept after start-up because destroy_frame_window passes the same record to
// clear_framework_hooks.
OktStartupRecord g_startup_record;
std::unique_ptr<SingleInstance> g_instance;
struct sigaction g_previous_fpe {};
struct sigaction g_previous_segv {};

// 'STR ' `id` of the resource chain as a C string of at most `limit`
// characters; empty when it is missing.
std::string entry_resource_string(int16_t id, size_t limit)
{
    OktHandle h = OktGetString(id);
    // Both a null handle and a handle to null count as a missing string.
    if (!h || !*h)
        return {};
    // The first byte is the length and the text follows without a terminator. With a count of 70
    // and a limit of 63, the first 63 characters are returned.
    const auto* counted = reinterpret_cast<const uint8_t*>(*h);
    return std::string(reinterpret_cast<const char*>(counted + 1), std::min<size_t>(counted[0], limit));
}

// Cuts the text to fit and always terminates it: a capacity of 64 keeps at most 63 bytes. The
// capacity must be at least 1, or the subtraction wraps round.
void entry_copy_text(char* out, size_t capacity, const std::string& text)
{
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void fill_two_entry_table()
{
    for (int i = 0; i < 2; ++i) {
        // The strings come in pairs, key first and text second: entry 0 reads 1280 and 1281, entry
        // 1 reads 1282 and 1283. A missing key string gives key 0.
        const std::string key = entry_resource_string(int16_t(kTwoEntryFirstString + 2 * i), 1);
        two_entry_table[i].key = key.empty() ? 0 : key[0];
        two_entry_table[i].zero = 0;
        entry_copy_text(two_entry_table[i].text, sizeof two_entry_table[i].text,
                        entry_resource_string(int16_t(kTwoEntryFirstString + 1 + 2 * i), kTwoEntryTextLimit));
    }
}

// The title shown on the top-level window: the library's texts here are
// plain ASCII, which reads the same in every set.
void show_title(const uint8_t* title)
{
    std::string utf8;
    if (plat_system_to_utf8(reinterpret_cast<const char*>(title + 1), title[0], &utf8))
        OktCurrentBackend().set_title(utf8);
}

// Integer division faults fall to the default: masking does not affect them, so running the
// instruction again would fault without end.
bool is_float_fault_code(int code)
{
    switch (code) {
    case FPE_FLTDIV:
    case FPE_FLTOVF:
    case FPE_FLTUND:
    case FPE_FLTRES:
    case FPE_FLTINV:
    case FPE_FLTSUB:
        return true;
    default:
        return false;
    }
}

// Either repairs the saved floating-point state and returns, or reports the fault and puts the
// earlier action back. It runs in signal context, so it keeps to write, sigaction and raise, which
// POSIX allows there.
void fault_handler(int signal_number, siginfo_t* info, void* context)
{
    auto* uc = static_cast<ucontext_t*>(context);
    if (signal_number == SIGFPE && is_float_fault_code(info->si_code) && uc && uc->uc_mcontext.fpregs) {
        // Mask and clear, then run the faulting instruction again: it
        // completes with the masked result (an infinity, a NaN ...).
        auto* fp = uc->uc_mcontext.fpregs;
        // These are the registers saved for the interrupted code. They are reloaded when the
        // handler returns, which is why the change is made here and not to the live registers.
        fp->cwd = kMaskedX87ControlWord;
        // Bits 8 to 14, the condition codes and the stack top, are kept, since the interrupted
        // code still depends on them.
        fp->swd = uint16_t(fp->swd & ~kX87StatusExceptionBits);
        // With division by zero unmasked and raised, 0x1D84 becomes 0x1F84 and then 0x1F80.
        // Rounding and flush settings are outside both constants and survive.
        fp->mxcsr = (fp->mxcsr | kSseExceptionMasks) & ~kSseExceptionFlags;
        return;
    }
    static const char kText[] =
        "lumarti8: a fatal fault (invalid memory access or integer division) ended the "
        "program\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
    // The action that was there before takes the fault when it happens again.
    sigaction(signal_number, signal_number == SIGFPE ? &g_previous_fpe : &g_previous_segv, nullptr);
    // A positive code comes from the kernel, and the instruction faults again on return. For a
    // sent signal, raise leaves a new one pending, as this signal is blocked while its handler
    // runs; it is delivered to the restored action afterwards.
    if (info->si_code <= 0)
        raise(signal_number); // sent by a process: it does not happen again by itself
}

// The callback given to the instance channel. It only queues a message, so the handed files are
// dealt with where messages are handled and not inside the callback.
void post_handed_files()
{
    OktPostNativeMessage(nullptr, kMsgHandedFiles, 0, 0);
}

} // namespace

bool register_window_classes(uint16_t document_class_style)
{
    // Assigning the whole list, rather than appending, keeps a repeated call from leaving
    // duplicate names.
    g_window_classes = {
        {kFrameClass, 0, frame_window_proc, 0, "AppIcon", nullptr},
        {kDocumentClass, document_class_style, document_window_proc_plain, 36, "AppIcon", nullptr},
    };
    if (app_settings_word & 1)
        g_window_classes.push_back(
            {kMdiDocumentClass, document_class_style, document_window_proc_mdi, 36, "MDIIcon", "OKTMenu"});
    return true;
}

const WindowClass* find_window_class(const char* name)
{
    for (const WindowClass& c : g_window_classes)
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

// The record borrows pointers to command_line's text, startup_folder and resource_library, so
// command_line must not change while the record is in use. The window pointers are copied by value
// and must be set beforehand.
OktStartupRecord make_startup_record()
{
    OktStartupRecord record;
    record.appInstance = app_instance;
    record.resourceLibrary = &resource_library;
    record.frameWindow = frame_hwnd;
    record.mdiClientWindow = mdi_client_hwnd;
    record.settingsWord = app_settings_word;
    record.accelerators = nullptr; // the menus carry their own command keys
    // Fields assigned after this call keep the values given below, even if the call writes to the
    // same ones.
    install_framework_hooks(record);
    record.clipboardCallback = clipboard_viewer_callback;
    record.resourceCallback = resource_convert_callback;
    record.resourceTypes = resource_type_table;
    record.commandLine = command_line.c_str();
    record.printDialogHook = print_dialog_hook;
    record.startupFolder = startup_folder;
    record.mainClassName = kFrameClass;
    record.subClassName = kDocumentClass;
    record.subMDIClassName = kMdiDocumentClass;
    record.portResourceFile = "OKTPORT.RSR";
    record.dibName = "DIB";
    return record;
}

bool create_frame_window(const uint8_t* title, int32_t show)
{
    const WindowClass* frame_class = find_window_class(kFrameClass);
    if (!frame_class)
        return false;
    g_frame_window = OktNativeWindow{frame_class->proc, nullptr, nullptr};
    g_mdi_client_window = OktNativeWindow{OktDefChildWindowProc, &g_frame_window, nullptr};
    // Both pointers must be set before make_startup_record copies them. They stay set if start-up
    // fails later, so destroy_frame_window still does its work then.
    frame_hwnd = &g_frame_window;
    mdi_client_hwnd = &g_mdi_client_window;
    g_startup_record = make_startup_record();
    // Without the layer's own resources it still runs; without a display it
    // has said why (on standard error) and goes no further.
    if (OktStartup(&g_startup_record) == kOktNoDisplayErr)
        return false;
    show_title(title);
    const std::string folder = plat_program_folder();
    // The path is cut to 255 bytes. A missing help string leaves just the folder and its slash.
    entry_copy_text(help_file_path, sizeof help_file_path,
                    folder + "/" + entry_resource_string(kHelpFileString, kHelpNameLimit));
    const bool go_on = check_display() != 0;
    show_command = show;
    return go_on;
}

void destroy_frame_window()
{
    // Makes a second call, or a call after the frame was never created, do nothing.
    if (!frame_hwnd)
        return;
    OktCloseThemeData();
    OktShutdown();
    // The hooks are cleared only after the shutdown, so they remain in place while it runs.
    clear_framework_hooks(g_startup_record);
    frame_hwnd = nullptr;
    mdi_client_hwnd = nullptr;
}

bool init_instance(void* instance, int32_t show)
{
    app_instance = instance;
    // Both tables are filled before they are registered, and registered before the framework
    // starts in create_frame_window.
    fill_two_entry_table();
    load_file_type_names();
    OktSetFileTypeTable(g_fileTypeTable, two_entry_table);
    std::string title = entry_resource_string(kProgramTitleString, kTitleLimit);
    // Builds a counted string: "Abc" becomes 3, 'A', 'b', 'c'. The 81-character limit keeps the
    // length within one byte and the text within the buffer.
    uint8_t counted[256] = {uint8_t(title.size())};
    std::memcpy(counted + 1, title.data(), title.size());
    return create_frame_window(counted, show);
}

// Call this once per run. A second call would save fault_handler itself as the previous action,
// and a fatal fault would then return to it endlessly.
void install_fault_handlers()
{
    struct sigaction action {};
    action.sa_sigaction = fault_handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &g_previous_fpe);
    sigaction(SIGSEGV, &action, &g_previous_segv);
}

SingleInstance* running_instance()
{
    return g_instance.get();
}

void stop_program()
{
    quit_requested = 1;
}

// With folder "/work", "a.txt" becomes "/work/a.txt" and "/x/b" stays as it is. ".." parts are not
// resolved, and an empty argument or an empty folder leaves the argument unchanged.
std::vector<std::string> handed_names(int argc, char** argv, const std::string& folder)
{
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.empty() || argument[0] == '/' || folder.empty())
            names.push_back(argument);
        else
            names.push_back(folder + "/" + argument);
    }
    return names;
}

int program_main(int argc, char** argv)
{
    // A write past a file-size limit then fails with EFBIG, which the save
    // reports like a full disk, instead of the signal ending the program
    // with the document unsaved.
    signal(SIGXFSZ, SIG_IGN);
    // Joined without quoting, so "a b" and "c" give "a b c" and cannot be split again; the files
    // to open travel in the names list instead.
    command_line.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command_line += ' ';
        command_line += argv[i];
    }
    std::error_code error;
    // The error_code form does not throw for a failed lookup. The folder is then empty, and
    // handed_names leaves relative arguments relative.
    const std::string current = std::filesystem::current_path(error).string();
    entry_copy_text(startup_folder, sizeof startup_folder, current);

    const std::string folder = plat_program_folder();
    const std::string library = folder + "/" + kResourceLibraryFile;
    resource_library = folder.empty() ? int16_t(-1) : OktOpenResFile(library.c_str(), kOktResReadOnly);
    if (resource_library < 0) {
        std::fprintf(stderr, "lumarti8: the resource library %s cannot be opened\n", library.c_str());
        return 1;
    }

    const std::vector<std::string> names = handed_names(argc, argv, current);
    g_instance = std::make_unique<SingleInstance>(instance_socket_folder());
    // Claimed before any window exists, so a copy that hands its files over ends without showing a
    // frame. Primary and standalone copies both go on to start.
    switch (g_instance->claim(names)) {
    case InstanceClaim::handed_off:
        g_instance.reset();
        return 0;
    case InstanceClaim::refused:
        std::fputs("lumarti8: the running copy of the program did not take the files\n", stderr);
        g_instance.reset();
        return 1;
    case InstanceClaim::primary:
    case InstanceClaim::standalone:
        break;
    }

    app_parameters().files = names;
    // Stays 1 unless app_run succeeds, so a failure in any start-up step reaches the teardown with
    // the right status.
    int status = 1;
    if (register_window_classes(kDocumentClassStyle)) {
        OktSetOptionBits(0, 0, kEntryOptionBit, kEntryOptionBit);
        if (init_instance(&g_instance_marker, 1)) {
            install_fault_handlers();
            // Serving starts only once the framework is up, because the callback posts a framework
            // message.
            g_instance->serve(post_handed_files);
            bind_file_commands();
            status = app_run() ? 0 : 1;
        }
    }
    // Stopped before the framework shuts down, since its callback posts into the framework.
    g_instance->stop();
    destroy_frame_window();
    g_instance.reset();
    OktCloseResFile(resource_library);
    resource_library = -1;
    return status;
}

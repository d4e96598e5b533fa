/*
 * Wraps platform calls for the toolkit: time, sound, clipboard, colors, dialogs, keyboard and
 * version, converting between their types and toolkit strings, packed colors and result codes. It
 * keeps no changeable state of its own, so what must survive between calls stays with the caller.
 * That matters for the keyboard pair: keyboard_script_to_roman fills in the saved script only when
 * it returns true, and only then is there a value for keyboard_script_restore. Colors pass through
 * widen_packed, both for drawing and for the chooser's starting color.
 */
#include "toolkit/system_services.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_debug.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_scrap.h"
#include "platform/okt_text.h"
#include "platform/plat_shell.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"

namespace {

// Virtual key numbers as the input layer produces them.
enum : uint32_t {
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};

struct KeyTranslation {
    uint32_t virtualKey;
    int16_t key;
};

// VK_MENU gives 16, the same key as kFunctionKey; callers tell them apart by the function number,
// which is 0 for the menu key and at least 1 for a function key.
constexpr KeyTranslation kKeyTranslations[] = {
    {VK_CONTROL, 6}, {VK_MENU, 16},    {VK_PRIOR, 11}, {VK_NEXT, 12},  {VK_END, 4},
    {VK_HOME, 1},    {VK_LEFT, 28},    {VK_UP, 30},    {VK_RIGHT, 29}, {VK_DOWN, 31},
    {VK_INSERT, 5},  {VK_DELETE, 127}, {VK_LWIN, 14},  {VK_RWIN, 15},  {VK_APPS, 17},
};

constexpr int16_t kFunctionKey = 16;
// Larger than 12, so shifted F1 to F12 give 17 to 28 and never meet the plain 1 to 12.
constexpr int16_t kFunctionShiftOffset = 16;
constexpr uint32_t kBeepFrequencyHz = 1000;
constexpr uint8_t kPreReleaseStage = 98;
constexpr int16_t kRomanScript = 0;

// A plain cast would turn exactly 4 GiB into 0; this reports 4294967295 instead.
uint32_t clamp_to_32(uint64_t bytes)
{
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

OktRGBColor widen_packed(uint32_t packed)
{
    // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF the full
    // 0xFFFF.
    return OktRGBColor{uint16_t(((packed >> 16) & 0xFF) * 257), uint16_t(((packed >> 8) & 0xFF) * 257),
                       uint16_t((packed & 0xFF) * 257)};
}

// One "%d": leading blanks and a sign as the C library reads them, saturated
// to 32 bits. False when no digits follow.
bool read_decimal(const char*& p, int32_t& value)
{
    char* end = nullptr;
    const long long n = std::strtoll(p, &end, 10);
    // No digits were read; value and p stay as they were, so the caller's default holds.
    if (end == p)
        return false;
    value = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : int32_t(n);
    p = end;
    return true;
}

} // namespace

uint32_t tick_count_16()
{
    // The system tick count is in milliseconds since boot.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The milliseconds wrap at 2^32 before the division, so the result climbs to 268435455 and
    // then starts again at 0. One second is 62 units, the remainder being dropped.
    const uint32_t ms = uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
    return ms / 16;
}

uint32_t ticks_per_second_1000()
{
    return 1000;
}

void system_beep(uint32_t durationMs)
{
    plat_beep(kBeepFrequencyHz, durationMs);
}

bool is_windows_nt()
{
    return true;
}

uint32_t load_string_resource(int16_t id, TQZString& string)
{
    OktHandle h = OktGetString(id);
    const int32_t size = h ? OktGetHandleSize(h) : 0;
    const uint8_t* text = nullptr;
    uint32_t length = 0;
    if (size > 0) {
        const auto* counted = reinterpret_cast<const uint8_t*>(*h);
        text = counted + 1;
        // A damaged resource may claim more characters than it holds.
        length = std::min<uint32_t>(counted[0], uint32_t(size - 1));
    }
    // The string is assigned on failure as well. A missing resource and one with an empty text
    // both end with length 0 and return kResourceNameNotFound.
    string.Assign(text, length);
    return length == 0 ? kResourceNameNotFound : 0;
}

bool copy_text_to_clipboard(const TQZString& string)
{
    // The clipboard's text ends at its first NUL.
    return OktSystemClipboardPutText(string.Text(), std::strlen(string.Text()));
}

bool paste_text_from_clipboard(TQZString& string)
{
    OktHandle h = OktSystemClipboardGetText();
    if (!h)
        return false;
    // The text need not end in a NUL: without one the whole handle is taken. The handle is
    // disposed of only after the copy, because end and *h point into its block.
    const int32_t size = OktGetHandleSize(h);
    const char* end = static_cast<const char*>(std::memchr(*h, 0, size_t(size)));
    string.Assign(*h, end ? uint32_t(end - *h) : uint32_t(size));
    OktDisposeHandle(h);
    return true;
}

bool clipboard_has_text()
{
    return OktSystemClipboardHasText();
}

bool get_user_name(TQZString& string)
{
    char name[256];
    if (!plat_user_name(name, sizeof name))
        return false;
    string.AssignCString(name);
    return true;
}

void get_memory_status(QZMemoryStatus& status)
{
    const PlatMemoryStatus system = plat_memory_status();
    status.totalPhysical = clamp_to_32(system.totalPhysical);
    status.available = clamp_to_32(system.available);
}

bool choose_color_dialog(OktRGBColor& color)
{
    // Only the high byte of each channel reaches the chooser: 0x12FF starts as 0x1212. The answer
    // is stored with a zero low byte, so 0xFFFF becomes 0xFF00, which starts as 0xFFFF next time.
    // On cancel the caller's color is unchanged.
    const OktRGBColor start = widen_packed((uint32_t(color.red >> 8) << 16) |
                                           (uint32_t(color.green >> 8) << 8) | uint32_t(color.blue >> 8));
    OktRGBColor chosen{};
    if (!OktGetColor(OktPoint{}, nullptr, &start, &chosen))
        return false;
    // The chooser picks 8 bits a channel: each is the high byte of its answer.
    auto stored = [](uint16_t channel) { return uint16_t((channel >> 8) * 256); };
    color = OktRGBColor{stored(chosen.red), stored(chosen.green), stored(chosen.blue)};
    return true;
}

QZResult open_document_by_name(const TQZString& text)
{
    return plat_shell_open(text.Text()) == 0 ? kQZNoError : kQZCannotOpen;
}

QZResult open_file_object(IQZFile* file)
{
    if (!file->Exists())
        return kQZCannotOpen;
    TQZDynamicString path;
    const QZResult result = file->GetPath(path);
    if (result != kQZNoError)
        return result;
    return open_document_by_name(path);
}

void set_mouse_capture(bool flag)
{
    OktSetMouseCapture(flag);
}

void parse_version_text(const char* text, int32_t& major, int32_t& minor, int32_t& fix, uint8_t& stage,
                        int32_t& build)
{
    int32_t numbers[4] = {1, 0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        // At the end of the text p steps past the NUL, but the loop ends here and p is not read
        // again.
        if (i > 0 && *p++ != '.')
            break;
        if (!read_decimal(p, numbers[i]))
            break;
    }
    major = numbers[0];
    minor = numbers[1];
    fix = numbers[2];
    build = numbers[3];
    stage = numbers[3] != 0 ? kPreReleaseStage : 0;
}

void get_app_version(int32_t& major, int32_t& minor, int32_t& fix, uint8_t& stage, int32_t& build)
{
    parse_version_text(plat_program_version_text(), major, minor, fix, stage, build);
}

void virtual_key_to_mac_key(uint32_t virtualKey, bool functionShift, int16_t& key, int16_t& functionNumber,
                            bool keypadDigits)
{
    // Cleared first, so a key that matches nothing, or a keypad digit without keypadDigits, gives
    // 0 for both.
    key = 0;
    functionNumber = 0;
    for (const KeyTranslation& t : kKeyTranslations) {
        if (t.virtualKey == virtualKey) {
            key = t.key;
            return;
        }
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        if (keypadDigits)
            key = int16_t('0' + (virtualKey - VK_NUMPAD0));
    } else if (virtualKey >= VK_F1 && virtualKey <= VK_F12) {
        key = kFunctionKey;
        // F5 gives 5, or 21 with functionShift.
        functionNumber = int16_t(virtualKey - VK_F1 + 1 + (functionShift ? kFunctionShiftOffset : 0));
    }
}

void set_fore_color_rgb(uint32_t packed)
{
    const OktRGBColor color = widen_packed(packed);
    OktRGBForeColor(&color);
}

void set_back_color_rgb(uint32_t packed)
{
    const OktRGBColor color = widen_packed(packed);
    OktRGBBackColor(&color);
}

bool keyboard_script_to_roman(int16_t& saved)
{
    const auto current = int16_t(OktGetScriptManagerVariable(kOktKeyScriptVar));
    if (current == kRomanScript)
        return false;
    OktKeyScript(kRomanScript);
    saved = current;
    return true;
}

void keyboard_script_restore(int16_t saved)
{
    const auto current = int16_t(OktGetScriptManagerVariable(kOktKeyScriptVar));
    // Switches back only while the script is still Roman; if another was chosen in the meantime,
    // that choice stays.
    if (current == kRomanScript && current != saved)
        OktKeyScript(saved);
}

void draw_default_button_ring(OktDialogRecord* dialog)
{
    if (!dialog)
        return;
    int16_t type = 0;
    OktHandle item = nullptr;
    OktRect box{};
    OktGetDialogItem(dialog, 1, &type, &item, &box);
    // Item 1 is taken as the default button; if it is of another type, nothing is drawn and the
    // port is not changed.
    if (type != kOktButtonItem)
        return;
    OktSetPort(OktGetDialogPort(dialog));
    OktPenSize(3, 3);
    // The box grows by 4 on each side, one more than the pen's width of 3.
    OktInsetRect(&box, -4, -4);
    OktFrameRoundRect(&box, 16, 16);
    OktPenNormal();
}

OktDialogRecord* get_new_dialog(int16_t id, void* storage, OktDialogRecord* behind)
{
    return OktGetNewDialog(id, storage, behind);
}

bool remove_and_dispose_resource(OktHandle resource)
{
    OktRemoveResource(resource);
    // If the removal failed, the handle is not disposed of and remains valid for the caller.
    if (OktResError() != kOktNoErr)
        return false;
    OktDisposeHandle(resource);
    return true;
}

void no_operation() {}

void debug_message(char* text)
{
    // The same buffer is read as a counted string afterwards, so text must be writable and no
    // longer holds a C string on return.
    OktCToCounted(text);
    OktDebugStr(reinterpret_cast<const uint8_t*>(text));
}

// toolkit/system_services.h: small services of the host system: ticks, the
// bell, clipboard text, the user's name, memory figures, the colour chooser,
// opening documents, the program's version, key translation, port colours,
// the keyboard script and a few dialog and resource helpers.
//
// Texts are in the system set. User-interface thread only, except
// tick_count_16 and ticks_per_second_1000.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/result_codes.h"

class IQZFile;
class TQZString;
struct OktDialogRecord;

// The system tick count (milliseconds) divided by 16: seeds generators and makes names unique.
uint32_t tick_count_16();
// Ticks of the system tick count in one second: 1000.
uint32_t ticks_per_second_1000();

// Sounds the bell at 1000 Hz for the duration.
void system_beep(uint32_t durationMs);
// Whether the host is of the NT family: this target always is.
bool is_windows_nt();

// The result of load_string_resource when the program has no such string,
// or an empty one.
constexpr uint32_t kResourceNameNotFound = 1814;
// The program's string `id` (its 'STR ' resource, at most 255 characters)
// assigned to `string`: 0, or kResourceNameNotFound with `string` emptied.
uint32_t load_string_resource(int16_t id, TQZString& string);

// Clipboard text. Copying replaces the clipboard's content; false when the
// memory cannot be had. Pasting assigns the text up to its first NUL (cut at
// a fixed string's capacity): false, with `string` unchanged, when the
// clipboard holds no text.
bool copy_text_to_clipboard(const TQZString& string);
bool paste_text_from_clipboard(TQZString& string);
bool clipboard_has_text();

// The user's name (at most 255 characters); false, with `string` unchanged, when unknown.
bool get_user_name(TQZString& string);

struct QZMemoryStatus {
    uint32_t totalPhysical = 0; // bytes, 0xFFFFFFFF when above that
    uint32_t available = 0;     // bytes, 0xFFFFFFFF when above that
};
void get_memory_status(QZMemoryStatus& status);

// The system colour chooser, starting on the high bytes of the channels. On
// OK each chosen 8-bit channel c is stored as c x 256 and the answer is true;
// on cancel `color` is unchanged.
bool choose_color_dialog(OktRGBColor& color);

// Opens a document (or URL) with the desktop's opener: 0, or kQZCannotOpen
// when it does not exist or the opener cannot start.
QZResult open_document_by_name(const TQZString& text);
// The same for a toolkit file: kQZCannotOpen when it does not exist; the
// failure of GetPath when the path cannot be had.
QZResult open_file_object(IQZFile* file);

// Pointer capture on or off. Nothing in the program calls it; it captures
// for the current window.
void set_mouse_capture(bool flag);

// Version numbers. parse_version_text reads "a.b.c.d", "a.b.c", "a.b" or "a"
// (decimal, with the C library's leading blanks and sign); numbers not read
// stay at their defaults: major 1, the others 0. `stage` is 98 when the
// fourth number is not zero, else 0; `build` is the fourth number.
void parse_version_text(const char* text, int32_t& major, int32_t& minor, int32_t& fix, uint8_t& stage,
                        int32_t& build);
// The same for the program's product version.
void get_app_version(int32_t& major, int32_t& minor, int32_t& fix, uint8_t& stage, int32_t& build);

// Translates a virtual key number of the input layer to the program's key
// code and function-key number (both 0 for keys it does not translate):
// control 6, alt 16, page up 11, page down 12, end 4, home 1, left 28, up 30,
// right 29, down 31, insert 5, delete 127, left and right system keys 14 and
// 15, menu key 17; keypad digits give "0"-"9" only with `keypadDigits`;
// F1-F12 give key 16 with function numbers 1-12, or 17-28 with `functionShift`.
void virtual_key_to_mac_key(uint32_t virtualKey, bool functionShift, int16_t& key, int16_t& functionNumber,
                            bool keypadDigits);

// The current port's colours from packed 0x00RRGGBB; each channel widens by x 257.
void set_fore_color_rgb(uint32_t packed);
void set_back_color_rgb(uint32_t packed);

// Text fields switch the keyboard to the Roman script while they have the
// focus. To Roman: true, with the old script in `saved`, when another script
// was current; false and nothing changed otherwise. Restore switches back to
// `saved` when the Roman script is current and differs from it.
bool keyboard_script_to_roman(int16_t& saved);
void keyboard_script_restore(int16_t saved);

// Frames item 1 of the dialog with the default-button ring when it is a
// button; the dialog becomes the current port. A null dialog does nothing.
void draw_default_button_ring(OktDialogRecord* dialog);
OktDialogRecord* get_new_dialog(int16_t id, void* storage, OktDialogRecord* behind);
// Takes the resource out of its file and frees the handle. False when the
// file refuses (a protected resource): the resource then stays in its file
// with its handle, which is still the file's and must not be freed.
bool remove_and_dispose_resource(OktHandle resource);

// A placeholder procedure: does nothing.
void no_operation();
// Turns `text` into a counted string in place (cut at 255 characters) and
// writes it to the debugging output.
void debug_message(char* text);

// fileio/printing.h: Page Setup and Print.
//
// The front picture is printed through the print manager in one of four
// modes (fileio/print_dialog.h): 1 composite through bands of pixels, for any
// printer; 2 PostScript colour; 3 PostScript separations, one plate a page;
// 4 PostScript grey. The PostScript modes send their text as picture
// comments: a prolog of the format items of string list 5, the picture as
// hexadecimal image data, shape layers as vector paths (procedures of 'TEXT'
// 1001), and in mode 3 halftone screens, registration marks and a plate bar.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktDialogRecord;
struct OktPrintRecord;
struct ShapeRecord;

// String list 1: alerts and progress titles.
constexpr int16_t kAlertPrintNoMemory = 11;
constexpr int16_t kAlertPrinterNotOpened = 88;
constexpr int16_t kAlertPrintError = 89;
constexpr int16_t kAlertMarksDoNotFit = 213;
// The picture does not fit the page (string 214 of list 1 is another
// message's, so this one has an index of its own).
constexpr int16_t kAlertPictureDoesNotFit = 215;
constexpr int16_t kAlertNotPostScript = 599;
constexpr int16_t kPrintTitleComposite = 90;
constexpr int16_t kPrintTitleCyan = 71, kPrintTitleMagenta = 72, kPrintTitleYellow = 92,
                  kPrintTitleBlack = 93;
constexpr int16_t kPrintUntitledName = 6;
// The PostScript texts and the shape prolog.
constexpr int16_t kPostScriptList = 5;
constexpr int16_t kShapePrologText = 1001;
constexpr int16_t kFinalLineList = 31, kFinalLineItem = 3;
constexpr uint32_t kScreenType = 0x53435245; // 'SCRE'

// Plates: 0..3 cyan to black in mode 3, -1 colour, -2 grey.
constexpr int16_t kPlateColor = -1;
constexpr int16_t kPlateGrey = -2;

// The halftone screens of the PostScript modes.
struct ScreenInk {
    float frequency, angle;
};
struct ScreenSettings {
    int16_t type = 1;  // 1..3 custom 'SCRE' screens, 4 round dots lettered by ink
    int16_t flags = 0; // bit 0: frequencies per centimetre
    ScreenInk inks[4] = {{58.8348f, 101.3099f}, {58.8348f, 168.6901f}, {60.0f, 90.0f}, {70.7107f, 45.0f}};
};
extern ScreenSettings g_screen_settings;

// Printer pixels per picture pixel vertically for the current job.
extern double print_scale_y;

// ---- Placement

// What the placement reads of the print record.
struct PrintPage {
    OktRect page{};
    int16_t horizontal_resolution = 72, vertical_resolution = 72;
};
struct PrintPlacement {
    double s = 0;           // inches per picture pixel
    double sx = 0, sy = 0;  // printer pixels per picture pixel
    int32_t pw = 0, ph = 0; // printed size
    int32_t x0 = 0, y0 = 0; // its top-left corner on the page
};
// The picture's scale and place on the page for a mode.
PrintPlacement place_picture(const PrintPage& page, int32_t width, int32_t height, double resolution,
                             int16_t mode, bool fit);
// The fit check: 0 fits; 1 only the marks do not (mode 3: go on after alert
// 213); 2 the picture does not (the job stops).
int16_t check_print_fit(const PrintPage& page, const PrintPlacement& placement, int16_t mode);

// ---- The commands

void page_setup();
void print_command();
// Prints the front picture; with_dialog false (a second or later file the
// shell prints) skips the job dialog.
void print_document(bool with_dialog);
bool print_picture(int16_t plate, bool check_fit, int16_t title);
void begin_print_page();
void end_print_page();
int16_t prepare_separation_plugin(int16_t mode);
bool hexachrome_conversion_available(int16_t mode);
// Draws item 3 of the Printable Colors dialog: the preview.
void printable_colors_preview_draw(OktDialogRecord* dialog, int16_t item);

// ---- PostScript text (live during a PostScript job)

// Sends text as a picture comment, each carriage return becoming carriage
// return and line feed.
void ps_write_line(const char* text);
// 32 bytes a line, as hexadecimal digits.
void ps_write_hex(const uint8_t* bytes, int32_t count);
// Sends bytes as they are.
void ps_write_bytes(const uint8_t* bytes, int32_t count);
// Sends a 'TEXT' resource in pieces of 1024 bytes; false when missing.
bool ps_write_text_resource(int16_t id);
// Item `item` of string list 5, as a C string ("" when missing).
std::string ps_format(int16_t item);
// Sends item `item` through `writer`.
using PsWriter = void (*)(const char* text);
void ps_write_item(int16_t item, PsWriter writer);
// Formats item `item` with the arguments (printf conversions) and sends it.
// Texts from outside (a document's name) go in as arguments, made string
// text with ps_string_text, never as the format. `item` is an int, as the
// last parameter before the arguments must be a type that is not promoted.
void ps_printf(int item, ...);
// A PostScript string's text for `text`: ( ) and \ escaped, control bytes
// as octal escapes.
std::string ps_string_text(const std::string& text);

void ps_write_shape(ShapeRecord* shape, double sx, double sy, int32_t x0, int32_t y0, int16_t plate);
void ps_write_path(ShapeRecord* shape, double sx, double sy);
void ps_write_paint(ShapeRecord* shape, int16_t plate);
// Every visible shape layer of the document marked for vectors, at (x0, y0).
void ps_write_layer(DocumentRecord* document, double sx, double sy, int32_t x0, int32_t y0, int16_t plate);
void ps_write_screens(const ScreenSettings& settings, PsWriter writer, int16_t plate);
void ps_registration_mark(int32_t x, int32_t y, int32_t w, int32_t h, PsWriter writer);
void ps_plate_bar(int16_t plate, int32_t x, int32_t y, int32_t w, int32_t h, PsWriter writer);

// Tests: the PostScript mode of the job being written (2 to 4), as the
// shape and screen writers read it.
void set_print_mode_for_postscript(int16_t mode);
// The document's name in print slugs: its file name, or string 6 of list 1.
std::string print_document_name(const DocumentRecord* document);
// At start: the print defaults, and the Page Setup and Print commands bound.
void init_print_module();

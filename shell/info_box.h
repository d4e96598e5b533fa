// shell/info_box.h: the Info palette (palette card 37): the front document's
// preview, its size and resolution, the cursor point and the rectangle a
// rectangle tool drags, or the active colour while the colour tool is
// current.
//
// Other parts publish into it (set_info_point, set_info_rect); its panels
// are quickdraw-rect objects bound to states 359 to 364 that draw with the
// procedures below into the current port (the palette window's). The four
// values live for the whole run, start at 0 and are never saved. Texts come
// from string lists 6 and 9878 of the localized library. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class palette_obj;
struct DocumentRecord;

// The card in the palette table.
constexpr int16_t kInfoPaletteCard = 37;

// States of the card's objects.
enum : int16_t {
    kInfoPreviewState = 359, // "Info Preview"
    kInfoDocinfoState = 360, // "Info Docinfo"
    kInfoXYState = 361,      // "Info XY"
    kInfoWHState = 362,      // "Info WH"
    kInfoTLState = 363,      // "Info TL"
    kInfoBRState = 364,      // "Info BR"
    kInfoHSVIconState = 365, // shown only while the colour tool is current
    kInfoRGBIconState = 366, // shown only while the colour tool is current
    kInfoBRIconState = 367,  // hidden while the colour tool is current
    kInfoTLIconState = 368,  // hidden while the colour tool is current
};

// info_mode: how the RGB panel writes a component.
enum : int16_t { kInfoModeActual = 0, kInfoModePercentage = 1, kInfoModeHex = 2 };
// info_preview_kind.
enum : int16_t { kInfoPreviewCanvas = 0, kInfoPreviewLayout = 1 };

// Command item states of the Info commands: 119..121 info_mode 0..2,
// 122, 123 info_preview_kind 0, 1.
constexpr int kInfoModeItemState = 119;
constexpr int kInfoPreviewItemState = 122;

// Tools the panels look at: the colour tool's corners show HSV and RGB, the
// point values hide under tool 24, and the rectangle values show only for
// the rectangle tools (2, 3, 4, 7, 8, 11, 12).
constexpr int16_t kInfoColorTool = 19;
constexpr int16_t kInfoNoPointTool = 24;
bool info_tool_shows_rect(int16_t tool);

// String lists. 6: entry 1 the pixel unit name, 2..7 the unit names by unit
// kind, 9, 10, 11 the document panel's headings (width, height,
// resolution), 12 pixels per inch, 13 pixels per centimetre.
constexpr int16_t kInfoUnitStrings = 6;
enum : int16_t {
    kInfoPixelUnitName = 1,
    kInfoWidthHeading = 9,
    kInfoHeightHeading = 10,
    kInfoResolutionHeading = 11,
    kInfoPixelsPerInch = 12,
    kInfoPixelsPerCentimetre = 13,
};
// 9878: the panels' labels.
constexpr int16_t kInfoLabelStrings = 9878;
enum : int16_t {
    kInfoSeparatorLabel = 1,
    kInfoHorizontalLabel = 2,
    kInfoVerticalLabel = 3,
    kInfoWidthLabel = 4,
    kInfoHeightLabel = 5,
    kInfoTopLabel = 6,
    kInfoLeftLabel = 7,
    kInfoBottomLabel = 8,
    kInfoRightLabel = 9,
    kInfoRedLabel = 10,
    kInfoGreenLabel = 11,
    kInfoBlueLabel = 12,
    kInfoHueLabel = 13,
    kInfoSaturationLabel = 14,
    kInfoValueLabel = 15,
};

// The label size kind of every text of the palette.
constexpr int16_t kInfoLabelSizeKind = 6;
// The grey of an empty preview and of the paper in the layout preview.
constexpr uint32_t kInfoPreviewGrey = 0xAAAAAA;

// ---- The published values

// The cursor position in picture pixels.
void set_info_point(OktPoint point);
OktPoint get_info_point();

// The rectangle being dragged, in picture pixels: top-left (v top, h left)
// and bottom-right (v bottom, h right).
struct InfoRect {
    OktPoint top_left{};
    OktPoint bottom_right{};
    friend constexpr bool operator==(const InfoRect&, const InfoRect&) = default;
};
void set_info_rect(OktPoint top_left, OktPoint bottom_right);
InfoRect get_info_rect();

// 0..2 (kInfoMode*). A change sets command item states 119..121 and
// redraws the RGB panel (state 364); the same mode does nothing. Values
// outside 0..2 are refused.
void set_info_mode(int16_t mode);
int16_t get_info_mode();

// 0 or 1 (kInfoPreview*); always redraws the preview (state 359). Other
// values are refused.
void set_info_preview_kind(int16_t kind);
int16_t get_info_preview_kind();

// Shows the HSV and RGB icons and hides the corner icons while the colour
// tool is current (the reverse otherwise), redraws the panels 359..364 and
// invalidates the card in its window. Called by every tool switch and front
// document switch; nothing while the table has no card 37.
void info_refresh_for_tool();

// Back to the values at start (for tests).
void reset_info_box();

// ---- The panels

// Each draws its panel into the object's bounds in the current port: false
// for a null object (and, for the document panel, without a front
// document).
bool draw_info_preview(palette_obj* object);
bool draw_info_docinfo(palette_obj* object);
bool draw_info_xy(palette_obj* object);
bool draw_info_wh(palette_obj* object);
bool draw_info_tl(palette_obj* object);
bool draw_info_br(palette_obj* object);

// The page rectangle and the picture rectangle of the layout preview, in
// the object's scale with the paper at (0, 0). Both empty when the object
// or the front document is missing or any printer step fails. The printer
// opened for the query is closed again.
void info_page_layout(palette_obj* object, OktRect& page, OktRect& picture);

// ---- Pieces of the panels, exposed for their callers' tests

// A component written by the mode: "%d", "%d%%" of c x 100 / 255, or "%X";
// into a C text of at least 8 bytes.
void format_info_component(uint8_t component, int16_t mode, char* text);
// The HSV panel's percentages of a packed HSV word (hue bits 24-31,
// saturation 16-23, value 8-15): hue x 100 >> 8, the others x 100 / 255.
struct InfoHsvPercents {
    int hue = 0, saturation = 0, value = 0;
    friend constexpr bool operator==(const InfoHsvPercents&, const InfoHsvPercents&) = default;
};
InfoHsvPercents info_hsv_percents(uint32_t packed_hsv);

// A coordinate in the unit kind: "%d" for pixels, else "%6.2f" of the value
// in the unit (the value itself the percent reference), without leading
// blanks and with the locale's decimal separator. C text of 32 bytes.
void format_info_value(int32_t value, int16_t unit_kind, double resolution, char* text);

// The eight rows of the document panel as counted strings: headings in rows
// 1, 4 and 7, width and height in rows 2 and 5, their pixel counts in rows
// 3 and 6 for the length units (empty for pixels), the resolution in row 8.
struct InfoDocinfoRows {
    uint8_t rows[8][64] = {};
};
void info_docinfo_rows(const DocumentRecord& document, int16_t unit_kind, InfoDocinfoRows& out);

// The panels' row rectangles: `count` rows of `row_height` in `bounds`,
// centred when the bounds are taller (two rows: one at the top and one at
// the bottom; three: stacked).
void info_panel_rows(const OktRect& bounds, int16_t row_height, int count, OktRect* rows);

// The part of `box` a thumbnail of tw x th fills, keeping its proportions
// (centred along the spare direction).
OktRect info_fit_thumbnail(const OktRect& box, int32_t thumb_width, int32_t thumb_height);

// What the layout needs of the print record.
struct InfoPrintGeometry {
    int32_t vertical_resolution = 0, horizontal_resolution = 0; // dots per inch
    int32_t page_height = 0, page_width = 0;                    // the printable page, dots
    int32_t paper_top = 0, paper_left = 0;                      // the paper rectangle, dots
    int32_t paper_height = 0, paper_width = 0;
};
// The page and picture rectangles for a document of width x height pixels at
// `resolution` ppi in a box of box_width x box_height. Both empty for any
// size, resolution or scale of 0 or below.
void info_layout_rects(const InfoPrintGeometry& print, int32_t document_width, int32_t document_height,
                       double resolution, bool fit_to_page, int32_t box_width, int32_t box_height,
                       OktRect& page, OktRect& picture);

// Binds the Info commands' routines ("set_info_mode", "set_info_preview_kind").
void bind_info_box_commands();

// shell/info_box.cpp: the Info palette's values, its panels and its
// refresh.
#include "shell/info_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "color/current_colors.h"
#include "fileio/print_dialog.h"
#include "fileio/print_settings.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "palettes/thumbnail.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_print.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_startup.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "shell/dialog_units.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/label_drawing.h"
#include "shell/toolbox.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"
#include "toolkit/system_services.h"

namespace {

// Keeps the point, the rectangle, the colour mode and the preview kind that the Info palette
// shows, and draws its panels from them. The setters write one shared record; the panel functions
// read it back when they draw, together with the front document, the current tool and the current
// colour slots. Storing a point or a rectangle redraws nothing, while a new mode or preview kind
// asks for a redraw of the panel that depends on it. After a change of tool, info_refresh_for_tool
// switches the icons and redraws the panels. The layout preview opens the printer during the
// drawing to learn the page and paper sizes.
struct InfoValues {
    OktPoint point{};
    InfoRect rect{};
    int16_t mode = kInfoModeActual;
    int16_t preview_kind = kInfoPreviewCanvas;
};

// The record is a static of the function, so it is built with its defaults at the first call,
// whatever order other globals are built in. Callers get a reference and write through it.
InfoValues& info_values()
{
    static InfoValues values;
    return values;
}

constexpr uint32_t kInfoBlack = 0x000000;
constexpr uint32_t kInfoWhite = 0xFFFFFF;
constexpr int kInfoTwoRows = 2, kInfoThreeRows = 3;

void info_paint(uint32_t color, const OktRect& rect)
{
    set_fore_color_rgb(color);
    OktPaintRect(&rect);
}

void info_frame(const OktRect& rect)
{
    set_fore_color_rgb(kInfoBlack);
    OktFrameRect(&rect);
}

// Clamps before the cast, because converting a double outside the range of int16_t is undefined.
// 40000.0 becomes 32767.
int16_t clamp16(double value)
{
    return int16_t(std::clamp(value, -32768.0, 32767.0));
}

// The extent of "W" in the palette's label size: the row height and the
// label column of every panel.
LabelExtent info_label_extent()
{
    static const uint8_t kW[] = {1, 'W'};
    return measure_label_text(kW, kInfoLabelSizeKind);
}

void info_string(int16_t list, int16_t entry, uint8_t* text)
{
    // An empty string first, so that the text is still valid if the list call stores nothing.
    text[0] = 0;
    OktGetIndString(text, list, entry);
}

// A C text as a counted string, cut to the 63 characters the rows hold.
void info_counted(const char* text, uint8_t (&out)[64])
{
    // 63 characters and the length byte fill the 64 bytes of `out` exactly.
    const size_t length = std::min<size_t>(std::strlen(text), 63);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text, length);
}

// The unit name of a unit kind as a C text.
void info_unit_name(int16_t entry, char (&name)[256])
{
    uint8_t text[256];
    info_string(kInfoUnitStrings, entry, text);
    pstr_to_cstr(text, name);
}

// A value text as the panels show it: no leading blanks, the locale's
// decimal separator.
void info_localize(char* text)
{
    trim_leading_spaces(text);
    decimal_point_to_locale(text);
}

// A size in the unit, the size itself the percent reference. A size of 0
// in percent and a resolution of 0 would divide by 0: they read 0.
double info_units(int32_t pixels, int16_t unit_kind, double resolution)
{
    const double units = pixels_to_units(pixels, unit_kind, resolution, pixels);
    return std::isfinite(units) ? units : 0.0;
}

// Lays the row out from the left: label, separator, value. With row.left 10 and a label width of
// 12 the label takes 10 to 23, the separator 24 to 29 and the value 30 to the row's right edge.
// The label and the separator are drawn even when `show` is false, so a panel keeps its shape
// while it has no value to give.
void draw_info_row(const uint8_t* label, const char* value, const OktRect& row, int16_t label_width,
                   bool show)
{
    const int16_t label_right = int16_t(row.left + label_width + 1);
    draw_label_text(label, OktRect{row.top, row.left, row.bottom, label_right}, kInfoLabelSizeKind,
                    kLabelAlignLeft, false);
    uint8_t separator[256];
    info_string(kInfoLabelStrings, kInfoSeparatorLabel, separator);
    const int16_t separator_right = int16_t(label_right + 6);
    draw_label_text(separator, OktRect{row.top, int16_t(label_right + 1), row.bottom, separator_right},
                    kInfoLabelSizeKind, kLabelAlignLeft, false);
    if (value == nullptr || !show)
        return;
    uint8_t counted[64];
    info_counted(value, counted);
    draw_label_text(counted, OktRect{row.top, int16_t(separator_right + 1), row.bottom, row.right},
                    kInfoLabelSizeKind, kLabelAlignLeft, false);
}

void draw_info_label_row(int16_t label_entry, const char* value, const OktRect& row, int16_t label_width,
                         bool show)
{
    uint8_t label[256];
    info_string(kInfoLabelStrings, label_entry, label);
    draw_info_row(label, value, row, label_width, show);
}

// Without a front document there is no resolution to convert with, so the text stays empty and the
// row is drawn with its label alone.
void format_info_coordinate(int16_t label_entry, int32_t value, const OktRect& row, int16_t label_width,
                            bool show)
{
    const DocumentRecord* document = front_document();
    char text[32] = {};
    if (document != nullptr)
        format_info_value(value, general_prefs_unit_setting(), document->resolution, text);
    draw_info_label_row(label_entry, text, row, label_width, show && document != nullptr);
}

// Two coordinate rows: `first` at the top, `second` at the bottom.
bool draw_info_pair(palette_obj* object, int16_t first_label, int32_t first, int16_t second_label,
                    int32_t second, bool show)
{
    if (object == nullptr)
        return false;
    const LabelExtent e = info_label_extent();
    OktRect rows[kInfoTwoRows];
    // The rows are 3 pixels lower than the measured label height, which packs them closer than the
    // text's full extent. draw_info_triple uses the same figure, so both kinds of panel share one
    // row pitch.
    info_panel_rows(object->bounds, int16_t(e.height - 3), kInfoTwoRows, rows);
    format_info_coordinate(first_label, first, rows[0], e.width, show);
    format_info_coordinate(second_label, second, rows[1], e.width, show);
    return true;
}

// Three rows of the colour tool's panels.
void draw_info_triple(palette_obj* object, const int16_t (&labels)[3], const char (&values)[3][16])
{
    const LabelExtent e = info_label_extent();
    OktRect rows[kInfoThreeRows];
    info_panel_rows(object->bounds, int16_t(e.height - 3), kInfoThreeRows, rows);
    for (int i = 0; i < kInfoThreeRows; ++i)
        draw_info_label_row(labels[i], values[i], rows[i], e.width, true);
}

uint32_t info_active_rgb()
{
    return current_color_slot != nullptr ? *current_color_slot : 0;
}

uint32_t info_active_hsv()
{
    return current_color_slot_hls != nullptr ? *current_color_slot_hls : 0;
}

// The document's composited thumbnail at a largest side of `size`; null
// without a cache or for a size the cache does not make.
OktPixMap* info_thumbnail(DocumentRecord* document, int32_t size)
{
    // The upper limit is tested here because the size is narrowed to int16_t for the cache; a
    // larger one would change its value in the cast.
    if (document->thumbnail_cache == nullptr || size < 1 || size > 32767)
        return nullptr;
    return document->thumbnail_cache->GetDocumentThumbnail(document, int16_t(size));
}

// The previews copy into whatever port is current at the time of drawing, so the caller has to set
// the palette's port first.
OktPixMap* current_port_pixels()
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    return port != nullptr ? OktGetPortPixMap(port) : nullptr;
}

void draw_canvas_preview(DocumentRecord* document, OktRect box)
{
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    // The longer side of the box is asked for, so the thumbnail is usually at least as large as
    // needed and info_fit_thumbnail brings it to its final size.
    OktPixMap* thumbnail = info_thumbnail(document, std::max(width, height));
    if (thumbnail == nullptr) {
        info_paint(kInfoWhite, box);
        info_frame(box);
        return;
    }
    const OktRect source = thumbnail->bounds;
    const OktRect fitted = info_fit_thumbnail(box, source.right - source.left, source.bottom - source.top);
    OktCopyBits(thumbnail, current_port_pixels(), &source, &fitted, kOktDitherCopy, nullptr);
    info_frame(fitted);
}

// Shows the sheet of paper in grey, centred in the box, with the picture where it would be
// printed. Both rectangles come from info_page_layout relative to the paper's corner, so one
// offset moves them together and keeps the picture's place on the sheet. A picture larger than the
// paper is cut at the paper's edge.
void draw_layout_preview(palette_obj* object, DocumentRecord* document, const OktRect& box)
{
    OktRect page{}, picture{};
    info_page_layout(object, page, picture);
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    const int16_t dx = int16_t(box.left + (width - (page.right - page.left)) / 2);
    const int16_t dy = int16_t(box.top + (height - (page.bottom - page.top)) / 2);
    OktOffsetRect(&page, dx, dy);
    OktOffsetRect(&picture, dx, dy);
    OktRect cut{};
    OktSectRect(&picture, &page, &cut);
    info_paint(kInfoPreviewGrey, page);
    info_frame(page);
    // Also the way out when the layout could not be worked out: info_page_layout then leaves both
    // rectangles empty, and so is their intersection.
    if (OktEmptyRect(&cut))
        return;
    // The thumbnail is requested at the longer side of the whole picture, not of the visible part,
    // so that one thumbnail pixel stands for one preview pixel in the trimming below.
    OktPixMap* thumbnail =
        info_thumbnail(document, std::max(picture.right - picture.left, picture.bottom - picture.top));
    if (thumbnail == nullptr) {
        info_paint(kInfoWhite, cut);
    } else {
        OktRect source = thumbnail->bounds;
        // Each edge of the source moves by as much as the cut moved the same edge of the picture.
        // If the picture starts at -10 and the page at 0, the cut starts at 0 and the source 10
        // pixels into the thumbnail. Without this the whole thumbnail would be squeezed into the
        // visible part.
        source.left = int16_t(source.left + (cut.left - picture.left));
        source.top = int16_t(source.top + (cut.top - picture.top));
        source.right = int16_t(source.right + (cut.right - picture.right));
        source.bottom = int16_t(source.bottom + (cut.bottom - picture.bottom));
        OktCopyBits(thumbnail, current_port_pixels(), &source, &cut, kOktDitherCopy, nullptr);
    }
    info_frame(cut);
}

// Gives the first object bound to `state` the state word (0 shown, -1
// hidden and kept so while its card opens and closes).
void set_info_icon_word(int16_t state, int16_t word)
{
    if (palette_obj* icon = next_bound_object(nullptr, state))
        icon->state = word;
}

// Opens the printer only for the call: it is closed on every way out.
class InfoPrinterSession {
  public:
    InfoPrinterSession()
    {
        OktSetParameter(1, 61, 1);
        OktPrOpen();
        OktSetParameter(1, 61, 0);
        // Only an opening without an error is remembered, so the destructor never closes a printer
        // that was not opened.
        open_ = OktPrError() == 0;
    }
    ~InfoPrinterSession()
    {
        if (open_)
            OktPrClose();
    }
    // A copy would close the same printer a second time when it is destroyed, so copying is ruled
    // out.
    InfoPrinterSession(const InfoPrinterSession&) = delete;
    InfoPrinterSession& operator=(const InfoPrinterSession&) = delete;
    bool open() const { return open_; }

  private:
    bool open_ = false;
};

// What the layout needs of the printer, with the resolution closest to the
// document's that it offers; false when any step fails.
bool info_print_geometry(double resolution, InfoPrintGeometry& out)
{
    InfoPrinterSession printer;
    if (!printer.open())
        return false;
    OktPrintRecord* record = ensure_print_record();
    if (record == nullptr || OktPrError() != 0)
        return false;
    // This has to come before the fields are read: the choice of resolution can change the record,
    // and the page and paper sizes are measured in that resolution.
    choose_printer_resolution(resolution);
    out.vertical_resolution = record->vertical_resolution;
    out.horizontal_resolution = record->horizontal_resolution;
    // Only the extent of the page is kept, while the paper also keeps its top and left, because
    // info_layout_rects takes the page's corner as 0, 0 and measures the paper from there.
    out.page_height = record->page.bottom - record->page.top;
    out.page_width = record->page.right - record->page.left;
    out.paper_top = record->paper.top;
    out.paper_left = record->paper.left;
    out.paper_height = record->paper.bottom - record->paper.top;
    out.paper_width = record->paper.right - record->paper.left;
    return OktPrError() == 0 && out.page_height > 0 && out.page_width > 0;
}

// False means that the arguments do not start with a number. A number that is no mode still gives
// true, and set_info_mode then leaves everything as it was.
bool info_set_mode_routine(const CommandCall& call)
{
    int mode = 0;
    if (std::sscanf(call.row.arguments, "%d", &mode) != 1)
        return false;
    set_info_mode(int16_t(mode));
    return true;
}

bool info_set_preview_kind_routine(const CommandCall& call)
{
    int kind = 0;
    if (std::sscanf(call.row.arguments, "%d", &kind) != 1)
        return false;
    set_info_preview_kind(int16_t(kind));
    return true;
}

} // namespace

// Decides whether the width, height and edge rows carry numbers. For other tools the panels still
// draw their labels, with no value behind them.
bool info_tool_shows_rect(int16_t tool)
{
    switch (tool) {
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

// ---- The published values

void set_info_point(OktPoint point)
{
    info_values().point = point;
}

OktPoint get_info_point()
{
    return info_values().point;
}

// The corners are kept as given, without ordering them. draw_info_wh subtracts the first from the
// second, so corners given the other way round would show negative sizes.
void set_info_rect(OktPoint top_left, OktPoint bottom_right)
{
    info_values().rect = InfoRect{top_left, bottom_right};
}

InfoRect get_info_rect()
{
    return info_values().rect;
}

void set_info_mode(int16_t mode)
{
    InfoValues& values = info_values();
    // Returning early for the mode already set avoids a needless redraw. The loop below relies on
    // the modes being consecutive numbers from kInfoModeActual to kInfoModeHex.
    if (mode < kInfoModeActual || mode > kInfoModeHex || mode == values.mode)
        return;
    // Stored before the redraw, since draw_info_br asks get_info_mode for it.
    values.mode = mode;
    // Exactly one of the mode items ends with state 1, the others with 0, so the marks cannot
    // disagree with the stored mode.
    for (int16_t m = kInfoModeActual; m <= kInfoModeHex; ++m)
        set_command_item_state(kInfoModeItemState + m, mode == m ? 1 : 0);
    // Only the BR panel is redrawn, because the RGB components are the only values that depend on
    // the mode.
    redraw_state_objects(kInfoBRState, true);
}

int16_t get_info_mode()
{
    return info_values().mode;
}

void set_info_preview_kind(int16_t kind)
{
    if (kind != kInfoPreviewCanvas && kind != kInfoPreviewLayout)
        return;
    info_values().preview_kind = kind;
    redraw_state_objects(kInfoPreviewState, true);
}

int16_t get_info_preview_kind()
{
    return info_values().preview_kind;
}

// Puts back the defaults of the record only: no panel is redrawn and no command item is marked
// here.
void reset_info_box()
{
    info_values() = InfoValues{};
}

// Call it after current_tool has its new value, which decides everything here. With the colour
// tool the two corner icons are hidden and the HSV and RGB icons shown; with another tool it is
// the reverse. The words are set before the redraws so that these see the new state.
void info_refresh_for_tool()
{
    if (g_palette_table.size() <= size_t(kInfoPaletteCard) || g_palette_table[kInfoPaletteCard] == nullptr)
        return;
    score_card_object* card = g_palette_table[kInfoPaletteCard];
    const bool color_tool = current_tool == kInfoColorTool;
    const int16_t corner_word = color_tool ? score_card_object::kChildKeeps : 0;
    const int16_t color_word = color_tool ? 0 : score_card_object::kChildKeeps;
    set_info_icon_word(kInfoBRIconState, corner_word);
    set_info_icon_word(kInfoTLIconState, corner_word);
    set_info_icon_word(kInfoHSVIconState, color_word);
    set_info_icon_word(kInfoRGBIconState, color_word);
    // Relies on the panel states being consecutive numbers from kInfoPreviewState to kInfoBRState;
    // a panel's state outside that range would not be refreshed.
    for (int16_t state = kInfoPreviewState; state <= kInfoBRState; ++state)
        redraw_state_objects(state, true);
    if (OktWindowRecord* window = card->OwnerWindow()) {
        // The invalidation applies to the current port, so the card's window is made current for
        // it and the caller's port is put back afterwards.
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(window);
        OktInvalRect(&card->draw_rect);
        OktSetPort(saved);
    }
}

// ---- The panels

bool draw_info_preview(palette_obj* object)
{
    if (object == nullptr)
        return false;
    const OktRect box = object->bounds;
    DocumentRecord* document = front_document();
    if (document == nullptr) {
        info_paint(kInfoPreviewGrey, box);
        info_frame(box);
        return true;
    }
    if (get_info_preview_kind() == kInfoPreviewLayout)
        draw_layout_preview(object, document, box);
    else
        draw_canvas_preview(document, box);
    return true;
}

bool draw_info_docinfo(palette_obj* object)
{
    DocumentRecord* document = front_document();
    if (object == nullptr || document == nullptr)
        return false;
    InfoDocinfoRows rows;
    info_docinfo_rows(*document, general_prefs_unit_setting(), rows);
    // The eight rows are spaced by the label height less 2 from the top of the object, and are not
    // fitted to its height. With a label height of 12, row 3 starts 30 pixels down.
    const int16_t rh = int16_t(info_label_extent().height - 2);
    const OktRect& b = object->bounds;
    for (int i = 0; i < 8; ++i) {
        const int16_t top = int16_t(b.top + i * rh);
        draw_label_text(rows.rows[i], OktRect{top, b.left, int16_t(top + rh), b.right}, kInfoLabelSizeKind,
                        kLabelAlignLeft, false);
    }
    return true;
}

bool draw_info_xy(palette_obj* object)
{
    const OktPoint p = get_info_point();
    return draw_info_pair(object, kInfoHorizontalLabel, p.h, kInfoVerticalLabel, p.v,
                          current_tool != kInfoNoPointTool);
}

bool draw_info_wh(palette_obj* object)
{
    const InfoRect r = get_info_rect();
    return draw_info_pair(object, kInfoWidthLabel, r.bottom_right.h - r.top_left.h, kInfoHeightLabel,
                          r.bottom_right.v - r.top_left.v, info_tool_shows_rect(current_tool));
}

// The same panel serves two purposes: the top and left edges for ordinary tools, and hue,
// saturation and value in percent while the colour tool is in use. draw_info_br makes the same
// switch for its own contents.
bool draw_info_tl(palette_obj* object)
{
    if (object == nullptr)
        return false;
    if (current_tool != kInfoColorTool) {
        const InfoRect r = get_info_rect();
        return draw_info_pair(object, kInfoTopLabel, r.top_left.v, kInfoLeftLabel, r.top_left.h,
                              info_tool_shows_rect(current_tool));
    }
    const InfoHsvPercents p = info_hsv_percents(info_active_hsv());
    char values[3][16];
    std::snprintf(values[0], sizeof values[0], "%d%%", p.hue);
    std::snprintf(values[1], sizeof values[1], "%d%%", p.saturation);
    std::snprintf(values[2], sizeof values[2], "%d%%", p.value);
    draw_info_triple(object, {kInfoHueLabel, kInfoSaturationLabel, kInfoValueLabel}, values);
    return true;
}

bool draw_info_br(palette_obj* object)
{
    if (object == nullptr)
        return false;
    if (current_tool != kInfoColorTool) {
        const InfoRect r = get_info_rect();
        return draw_info_pair(object, kInfoBottomLabel, r.bottom_right.v, kInfoRightLabel, r.bottom_right.h,
                              info_tool_shows_rect(current_tool));
    }
    const uint32_t rgb = info_active_rgb();
    char values[3][16];
    // The packed colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the cast
    // to uint8_t drops the bits above each component.
    format_info_component(uint8_t(rgb >> 16), get_info_mode(), values[0]);
    format_info_component(uint8_t(rgb >> 8), get_info_mode(), values[1]);
    format_info_component(uint8_t(rgb), get_info_mode(), values[2]);
    draw_info_triple(object, {kInfoRedLabel, kInfoGreenLabel, kInfoBlueLabel}, values);
    return true;
}

// Both rectangles are emptied first, so every failure (no object, no document, no printer) gives
// the caller an empty layout instead of old values. The printer is opened and closed again within
// the call.
void info_page_layout(palette_obj* object, OktRect& page, OktRect& picture)
{
    page = OktRect{};
    picture = OktRect{};
    const DocumentRecord* document = front_document();
    if (object == nullptr || document == nullptr)
        return;
    InfoPrintGeometry print;
    if (!info_print_geometry(document->resolution, print))
        return;
    const OktRect& b = object->bounds;
    info_layout_rects(print, document->width, document->height, document->resolution, g_print_option != 0,
                      b.right - b.left, b.bottom - b.top, page, picture);
}

// ---- Pieces of the panels

void format_info_component(uint8_t component, int16_t mode, char* text)
{
    switch (mode) {
    case kInfoModePercentage:
        std::snprintf(text, 8, "%d%%", component * 100 / 255);
        return;
    case kInfoModeHex:
        std::snprintf(text, 8, "%X", unsigned(component));
        return;
    default:
        std::snprintf(text, 8, "%d", int(component));
        return;
    }
}

InfoHsvPercents info_hsv_percents(uint32_t packed_hsv)
{
    const int hue = int((packed_hsv >> 24) & 0xFF);
    const int saturation = int((packed_hsv >> 16) & 0xFF);
    const int value = int((packed_hsv >> 8) & 0xFF);
    // Hue is divided by 256 and the other two by 255, because hue is a circle whose end meets its
    // start: 128 gives 50 and 255 gives 99, never 100. A full saturation or value of 255 does give
    // 100.
    return InfoHsvPercents{(hue * 100) >> 8, saturation * 100 / 255, value * 100 / 255};
}

// `text` must hold 32 bytes. Pixels are printed as whole numbers; other units get two decimals,
// and the blanks that the width of 6 puts before a short number are taken off by info_localize.
void format_info_value(int32_t value, int16_t unit_kind, double resolution, char* text)
{
    if (unit_kind == kUnitPixels) {
        std::snprintf(text, 32, "%d", int(value));
        return;
    }
    std::snprintf(text, 32, "%6.2f", info_units(value, unit_kind, resolution));
    info_localize(text);
}

void info_docinfo_rows(const DocumentRecord& document, int16_t unit_kind, InfoDocinfoRows& out)
{
    // Clearing all rows first matters for the pixel unit, where the third row of each size is
    // never written and has to read empty.
    out = InfoDocinfoRows{};
    char pixel_name[256];
    info_unit_name(kInfoPixelUnitName, pixel_name);
    char text[512];
    // Fills three rows from `first`: the heading, the size in the chosen unit and the size in
    // pixels in brackets. When the unit is already pixels the second row says it all and the third
    // stays empty.
    const auto size_rows = [&](int first, int16_t heading, int32_t pixels) {
        info_string(kInfoUnitStrings, heading, out.rows[first]);
        if (out.rows[first][0] > 63)
            out.rows[first][0] = 63;
        if (unit_kind == kUnitPixels) {
            std::snprintf(text, sizeof text, "%d %s", int(pixels), pixel_name);
            info_localize(text);
            info_counted(text, out.rows[first + 1]);
            return;
        }
        char unit_name[256];
        info_unit_name(unit_kind, unit_name);
        std::snprintf(text, sizeof text, "%6.2f %s", info_units(pixels, unit_kind, document.resolution),
                      unit_name);
        info_localize(text);
        info_counted(text, out.rows[first + 1]);
        std::snprintf(text, sizeof text, "(%d %s)", int(pixels), pixel_name);
        info_localize(text);
        info_counted(text, out.rows[first + 2]);
    };
    size_rows(0, kInfoWidthHeading, document.width);
    size_rows(3, kInfoHeightHeading, document.height);
    info_string(kInfoUnitStrings, kInfoResolutionHeading, out.rows[6]);
    if (out.rows[6][0] > 63)
        out.rows[6][0] = 63;
    const bool per_inch = document.unit_codes[2] == 1;
    char unit_name[256];
    info_unit_name(per_inch ? kInfoPixelsPerInch : kInfoPixelsPerCentimetre, unit_name);
    // The stored resolution is per inch. Turning it into a value per centimetre is the same
    // division by 2.54 as turning centimetres into inches, so 300 reads 118.1.
    const double resolution = per_inch ? double(document.resolution) : cm_to_inches(document.resolution);
    std::snprintf(text, sizeof text, "%5.1f %s", resolution, unit_name);
    info_localize(text);
    info_counted(text, out.rows[7]);
}

// Centres the block of rows when the bounds are higher than it needs. For bounds from 0 to 40 and
// two rows of 9, 18 pixels are needed, the block runs from 11 to 29 and the rows are 11 to 20 and
// 20 to 29.
void info_panel_rows(const OktRect& bounds, int16_t row_height, int count, OktRect* rows)
{
    OktRect b = bounds;
    const int32_t needed = count * row_height;
    if (b.bottom - b.top > needed) {
        b.top = int16_t(b.top + (b.bottom - b.top - needed) / 2);
        b.bottom = int16_t(b.top + needed);
    }
    // Two rows are tied to the top and the bottom edge, so in bounds that are too low they overlap
    // but stay inside: from 0 to 16 they are 0 to 9 and 7 to 16. Three rows simply follow one
    // another and would run past the bottom.
    if (count == kInfoTwoRows) {
        rows[0] = OktRect{b.top, b.left, int16_t(b.top + row_height), b.right};
        rows[1] = OktRect{int16_t(b.bottom - row_height), b.left, b.bottom, b.right};
        return;
    }
    for (int i = 0; i < count; ++i)
        rows[i] =
            OktRect{int16_t(b.top + i * row_height), b.left, int16_t(b.top + (i + 1) * row_height), b.right};
}

// Scales by the smaller of the two ratios, so the thumbnail keeps its proportions, and centres it
// along the other direction. A 50 x 50 thumbnail in a box 100 wide and 50 high has ratios 2 and 1,
// becomes 50 wide and lies from 25 to 75. A thumbnail size of 0 is divided by as 1.
OktRect info_fit_thumbnail(const OktRect& box, int32_t thumb_width, int32_t thumb_height)
{
    OktRect b = box;
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    const double sx = double(w) / std::max(thumb_width, 1);
    const double sy = double(h) / std::max(thumb_height, 1);
    if (sx < sy) {
        // The added 0.5 rounds to the nearest pixel, and the minimum keeps that rounding from
        // passing the box.
        const auto v = int32_t(std::min<double>(h, thumb_height * sx + 0.5));
        b.top = int16_t(b.top + (h - v) / 2);
        b.bottom = int16_t(b.top + v);
    } else {
        const auto across = int32_t(std::min<double>(w, thumb_width * sy + 0.5));
        b.left = int16_t(b.left + (w - across) / 2);
        b.right = int16_t(b.left + across);
    }
    return b;
}

// Works in printer dots first, then scales to the box. Take 300 dots per inch, a page 3000 high
// and 2400 wide, paper 3300 by 2520 starting at -150, -60, and a document 1000 high and 1600 wide
// at 200 per inch. The picture is 1500 by 2400 dots, 750 below the page's top. A box 110 high and
// 84 wide scales by 1/30: the page is 110 by 84 and the picture runs from 30 to 80 down and 2 to
// 82 across.
void info_layout_rects(const InfoPrintGeometry& print, int32_t document_width, int32_t document_height,
                       double resolution, bool fit_to_page, int32_t box_width, int32_t box_height,
                       OktRect& page, OktRect& picture)
{
    page = OktRect{};
    picture = OktRect{};
    const double vr = print.vertical_resolution, hr = print.horizontal_resolution;
    const double ph = print.page_height, pw = print.page_width;
    // Every divisor of the layout: none may be 0 (nor negative, nor any
    // scale non-finite), or there is nothing to show.
    if (vr <= 0 || hr <= 0 || ph <= 0 || pw <= 0 || document_width <= 0 || document_height <= 0 ||
        print.paper_height <= 0 || print.paper_width <= 0 || box_width <= 0 || box_height <= 0)
        return;
    if (!fit_to_page && !(std::isfinite(resolution) && resolution > 0))
        return;
    // `k` is the inches one document pixel takes in print. Fitting to the page takes the smaller
    // of the two directions, so that the whole picture fits; otherwise the document's own
    // resolution decides.
    const double k =
        fit_to_page ? std::min(ph / vr / document_height, pw / hr / document_width) : 1.0 / resolution;
    const auto pic_h = int32_t(std::trunc(vr * k * document_height + 0.5));
    const auto pic_w = int32_t(std::trunc(hr * k * document_width + 0.5));
    // Negative when the picture is wider than the page: it then reaches past both sides equally,
    // and draw_layout_preview cuts off what lies outside the paper.
    const int32_t left_off = (print.page_width - pic_w) / 2;
    const int32_t top_off = (print.page_height - pic_h) / 2;
    const double s = std::min(double(box_height) / print.paper_height, double(box_width) / print.paper_width);
    const auto scaled = [s](double v) { return clamp16(std::trunc(v * s + 0.5)); };
    page = OktRect{0, 0, scaled(print.paper_height), scaled(print.paper_width)};
    // Subtracting the paper's origin turns positions measured from the page into positions
    // measured from the paper's corner, which is 0, 0 in `page`.
    picture = OktRect{scaled(top_off - print.paper_top), scaled(left_off - print.paper_left),
                      scaled(top_off + pic_h - print.paper_top), scaled(left_off + pic_w - print.paper_left)};
}

// The strings are the names under which the routines are bound, so a command that uses one has to
// spell it the same way.
void bind_info_box_commands()
{
    bind_command_routine("set_info_mode", info_set_mode_routine);
    bind_command_routine("set_info_preview_kind", info_set_preview_kind_routine);
}

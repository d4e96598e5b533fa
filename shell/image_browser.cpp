// shell/image_browser.cpp: the image browser, its records and its cells.
#include "shell/image_browser.h"

#include "fileio/image_formats.h"
#include "shell/browser_services.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"

#include "fileio/doc_preview.h"
#include "fileio/sort_elements.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "toolkit/be_io.h"
#include "toolkit/file_types.h"
#include "toolkit/label_width.h"
#include "toolkit/mb_chars.h"
#include "toolkit/system_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// The thumbnail file of the open browser, negative when there is none. run_image_browser sets it
// before the list can draw, draw_thumbnail reads it for each cell, and close_browser puts it back
// to -1 once the file is closed.
int16_t image_browser_thumbnail_file = -1;

namespace {

// The dialog's content round the list: 1 pixel of frame each side, 16 at
// the right for the scroll bar, 30 at the bottom for the buttons.
constexpr int16_t kBrowserFrameInset = 1;
constexpr int16_t kBrowserScrollBarRoom = 16;
constexpr int16_t kBrowserButtonStrip = 30;
// Two frame insets plus the scroll bar: 2 * 1 + 16 = 18. It must change together with those
// constants, or the view made in lay_out_dialog no longer holds a whole number of columns.
constexpr int16_t kBrowserExtraWidth = 18;
// Two frame insets plus the button strip: 2 * 1 + 30 = 32, tied to the whole number of rows in the
// same way.
constexpr int16_t kBrowserExtraHeight = 32;
// Below the menu bar the area starts this much lower, then is inset.
constexpr int16_t kBrowserAreaDrop = 40;
constexpr int16_t kBrowserAreaInset = 8;
// The buttons in the bottom-right corner.
constexpr int16_t kBrowserButtonWidth = 70;
constexpr int16_t kBrowserButtonHeight = 20;
constexpr int16_t kBrowserButtonGap = 10;
// The cell's text starts this far below the dividing line under the box.
constexpr int16_t kCellTextGap = 2;

struct BrowserType {
    uint32_t type;
    // Must not be 0, because image_browser_type_name_index returns 0 for a type that is not in the
    // table.
    int16_t name_index; // entry of list 1
};
// The accepted types and their names; 'RIFF' is the native document.
constexpr BrowserType kBrowserTypes[] = {
    {0x38425053, 208}, // '8BPS'
    {0x41564920, 361}, // 'AVI '
    {0x424D5020, 109}, // 'BMP '
    {0x47494666, 407}, // 'GIFf'
    {0x4A504547, 414}, // 'JPEG'
    {0x4D6F6F56, 304}, // 'MooV'
    {0x50435820, 110}, // 'PCX '
    {0x50494354, 107}, // 'PICT'
    {0x52494646, 105}, // 'RIFF'
    {0x54494646, 106}, // 'TIFF'
    {0x54504943, 111}, // 'TPIC'
};
constexpr uint32_t kNativeType = 0x52494646;

// The open browser: the dialog, its list and the state of its OK button.
struct BrowserSession {
    OktDialogRecord* dialog = nullptr;
    OktList* list = nullptr;
    // The view plus the scroll bar, in the dialog's local coordinates, so that browser_filter
    // hands clicks in the bar to the list too.
    OktRect list_rect{};
    // Stays false until the first null event; the list is made and filled with its drawing off.
    bool drawing_on = false;
    bool ok_active = true; // as the dialog opens; dimmed at once
};
BrowserSession g_browser;

// The record block being sorted: sort_elements takes a plain predicate.
const uint8_t* g_sorting_block = nullptr;

// Compares two offsets by the names they lead to. It works only while g_sorting_block points at
// the block those offsets belong to, which sort_by_name sees to. The offsets are copied out with
// memcpy, so the sort may pass pointers of any alignment.
bool offset_less(const void* a, const void* b)
{
    uint32_t left = 0, right = 0;
    std::memcpy(&left, a, sizeof left);
    std::memcpy(&right, b, sizeof right);
    return image_browser_name_less(g_sorting_block + left + kImageBrowserRecordHeader,
                                   g_sorting_block + right + kImageBrowserRecordHeader);
}

int16_t clamp16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, -32768, 32767));
}

void draw_centred(const uint8_t* text, int16_t left, int16_t right, int16_t baseline)
{
    const int16_t width = OktStringWidth(text);
    // Half of the room left over goes on each side: between 0 and 130, a text 50 wide starts at
    // 40. A text wider than the room sticks out on both sides.
    OktMoveTo(int16_t(left + (right - left - width) / 2), baseline);
    OktDrawString(text);
}

void draw_missing_thumbnail(const OktRect& box)
{
    uint8_t text[256];
    OktGetIndString(text, kImageBrowserMessages, kNoThumbnailString);
    OktFontInfo font{};
    OktGetFontInfo(&font);
    const int16_t middle = int16_t((box.top + box.bottom) / 2);
    // Centres the text's height, not its baseline, on the box. With the middle at 60, an ascent of
    // 9 and a descent of 3, the baseline falls at 63 and the text covers 54 to 66.
    draw_centred(text, box.left, box.right, int16_t(middle + (font.ascent - font.descent) / 2));
}

// The thumbnail is looked up as the Open dialog's preview is, in the
// thumbnail file; its box's border is the 120-pixel square's outside.
// The picture comes from outside: it is clipped to its box, so that what it
// draws past its frame cannot cover the cell's texts.
void draw_thumbnail(const OktRect& box, const uint8_t* name)
{
    bool drawn = false;
    OktRegion* clip = OktNewRgn();
    OktRegion* inside = OktNewRgn();
    if (image_browser_thumbnail_file >= 0 && clip != nullptr && inside != nullptr) {
        OktGetClip(clip);
        OktRectRgn(inside, &box);
        // Intersected with the clip already in force, so that the picture cannot draw outside the
        // area the list is updating either.
        OktSectRgn(inside, clip, inside);
        OktSetClip(inside);
        OktRect border = box;
        OktInsetRect(&border, -1, -1);
        const int16_t saved = OktCurResFile();
        // The preview is looked up with the thumbnail file as the current resource file. The
        // previous file is put back straight after, so that other resource calls do not search the
        // thumbnails.
        OktUseResFile(image_browser_thumbnail_file);
        drawn = draw_named_preview_picture(name, border);
        OktUseResFile(saved);
        OktSetClip(clip);
    }
    OktDisposeRgn(inside);
    OktDisposeRgn(clip);
    if (!drawn)
        draw_missing_thumbnail(box);
}

// Repaints the whole cell whether it is selected or not, so a deselected cell loses its ring
// simply by being drawn again. The ring comes last and lies over the picture and the texts.
void draw_cell(const OktRect& cell_rect, const uint8_t* data, int16_t length, bool selected)
{
    ImageBrowserCell cell;
    const bool holds = image_browser_read_record(data, length, &cell);
    // A cell without a record, such as those that fill up the last row, is painted white and gets
    // nothing more.
    set_fore_color_rgb(holds ? kImageBrowserCellGrey : 0xFFFFFF);
    OktPaintRect(&cell_rect);
    set_fore_color_rgb(0);
    if (!holds)
        return;
    OktTextFont(kSmallDialogFont);
    OktTextSize(kSmallDialogFontSize);
    OktRect box{int16_t(cell_rect.top + kImageBrowserPictureInset),
                int16_t(cell_rect.left + kImageBrowserPictureInset),
                int16_t(cell_rect.top + kImageBrowserPictureInset + kImageBrowserPictureSide),
                int16_t(cell_rect.left + kImageBrowserPictureInset + kImageBrowserPictureSide)};
    draw_thumbnail(box, cell.name);
    const int16_t divider = int16_t(box.bottom + 2);
    OktMoveTo(box.left, divider);
    OktLineTo(int16_t(cell_rect.right - kImageBrowserPictureInset - 1), divider);
    uint8_t name[256];
    // The name is copied because the conversion and the shortening change it in place, while
    // cell.name is what draw_thumbnail looks up.
    std::memcpy(name, cell.name, size_t(cell.name[0]) + 1);
    // File names are in the system set; the shortening appends the program
    // set's ellipsis, so it works on the name in that set.
    OktWinToMacText(name);
    (void)truncate_pstr_to_width(name, int16_t(cell_rect.right - cell_rect.left - kImageBrowserPictureInset));
    OktMacToWinText(name);
    // The two lines sit a whole line apart, so that descenders of the name
    // keep clear of the size line.
    OktFontInfo font{};
    OktGetFontInfo(&font);
    const int16_t name_baseline = int16_t(divider + kCellTextGap + font.ascent);
    const int16_t size_baseline = int16_t(name_baseline + font.descent + font.leading + font.ascent);
    draw_centred(name, cell_rect.left, cell_rect.right, name_baseline);
    uint8_t format[256], type_name[256] = {0};
    OktGetIndString(format, kImageBrowserMessages, kCellSizeFormatString);
    // A type without an entry leaves type_name empty, and the size line is then built without it.
    if (const int16_t index = image_browser_type_name_index(cell.file_type))
        OktGetIndString(type_name, kImageBrowserMessages, index);
    uint8_t line[256];
    image_browser_size_line(format, cell.height, cell.width, type_name, line);
    draw_centred(line, cell_rect.left, cell_rect.right, size_baseline);
    if (selected) {
        OktRect ring = cell_rect;
        OktInsetRect(&ring, kImageBrowserPictureInset, kImageBrowserPictureInset);
        OktPenSize(2, 2);
        OktFrameRect(&ring);
        OktPenNormal();
    }
}

// ---- The dialog

OktControl* ok_button()
{
    return dialog_item_control(g_browser.dialog, kImageBrowserOkItem);
}

bool cell_selected()
{
    // The search starts at the first cell, and with true it goes on to later cells, so a selection
    // anywhere in the list is found.
    OktCell cell{0, 0};
    return g_browser.list != nullptr && OktLGetSelect(true, &cell, g_browser.list);
}

// OK is on, with its ring, while a cell is selected; dimmed otherwise.
void update_ok_button()
{
    const bool on = cell_selected();
    // Acts on a change only, so calling this after each event causes no flicker. ok_active starts
    // as true, so the first call with nothing selected does dim the button.
    if (on == g_browser.ok_active)
        return;
    g_browser.ok_active = on;
    if (OktControl* ok = ok_button())
        OktHiliteControl(ok, on ? 0 : 255);
    if (on) {
        draw_default_button_ring(g_browser.dialog);
        return;
    }
    // The ring is taken away in the dialog's background colour.
    OktRGBColor saved{}, back{};
    OktSetPort(OktGetDialogPort(g_browser.dialog));
    OktGetForeColor(&saved);
    OktGetBackColor(&back);
    OktRGBForeColor(&back);
    OktRect box{};
    OktGetDialogItem(g_browser.dialog, kImageBrowserOkItem, nullptr, nullptr, &box);
    // This outline must cover the one from draw_default_button_ring: 4 pixels outside the button
    // with a pen of 3. A thinner or shifted frame would leave traces of the ring.
    OktInsetRect(&box, -4, -4);
    OktPenSize(3, 3);
    OktFrameRoundRect(&box, 16, 16);
    OktPenNormal();
    OktRGBForeColor(&saved);
}

// Item 3: the frame round the list, and the list.
void draw_list_frame(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktFrameRect(&box);
    // The frame can be drawn before the list exists, hence the test.
    if (g_browser.list != nullptr)
        OktLUpdate(nullptr, g_browser.list);
}

// Sees each event before the dialog does. Returning true ends OktModalDialog with the item stored
// here; returning false leaves the event to the dialog's normal handling. The OK button is brought
// up to date on the way out in both cases, so ok_active matches the selection when the next key
// arrives.
bool browser_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    bool done = false;
    switch (event->what) {
    case kOktNullEvent:
        // The first null event switches the list's drawing on and draws it once as a whole,
        // instead of cell by cell while it is being filled.
        if (!g_browser.drawing_on) {
            g_browser.drawing_on = true;
            OktLSetDrawingMode(true, g_browser.list);
            OktLUpdate(nullptr, g_browser.list);
        }
        break;
    case kOktActivateEvt:
        if (OktWindowFromHWND(event->message) == dialog)
            OktLActivate((event->modifiers & kOktActiveFlag) != 0, g_browser.list);
        break;
    case kOktMouseDown: {
        const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
        // list_rect includes the scroll bar, so scrolling goes through OktLClick as well. A click
        // outside it is left to the dialog, which handles the buttons.
        if (!OktPtInRect(local, &g_browser.list_rect))
            break;
        // A click in the list is the list's, never another item's.
        *item = OktLClick(local, event->modifiers, g_browser.list) ? kImageBrowserDoubleClickItem
                                                                   : kImageBrowserFrameItem;
        done = true;
        break;
    }
    case kOktKeyDown:
    case kOktAutoKey: {
        const uint8_t key = uint8_t(event->message & 0xFF);
        // Return (13) and Enter (3) choose OK only while it is active. When it is dimmed they are
        // reported as the frame item, which run_browser_loop ignores, so the dialog cannot take
        // them as its default button.
        if ((key == 13 || key == 3) && g_browser.ok_active) {
            *item = kImageBrowserOkItem;
            done = true;
        } else if (key == 27) {
            *item = kImageBrowserCancelItem;
            done = true;
        } else if (key == 13 || key == 3) {
            *item = kImageBrowserFrameItem; // a dimmed OK answers nothing
            done = true;
        }
        break;
    }
    default:
        break;
    }
    update_ok_button();
    return done;
}

void move_item(OktDialogRecord* dialog, int16_t item, const OktRect& box)
{
    int16_t type = 0;
    OktHandle handle = nullptr;
    // Type and handle are read first and written back unchanged, since OktSetDialogItem replaces
    // all of an item's properties and only the box is meant to change.
    OktGetDialogItem(dialog, item, &type, &handle, nullptr);
    OktSetDialogItem(dialog, item, type, handle, &box);
}

// Sizes the dialog to the grid, makes its list and places its items.
bool lay_out_dialog(const ImageBrowserLayout& layout, int32_t count)
{
    OktDialogRecord* dialog = g_browser.dialog;
    const int16_t width = int16_t(layout.dialog_bounds.right - layout.dialog_bounds.left);
    const int16_t height = int16_t(layout.dialog_bounds.bottom - layout.dialog_bounds.top);
    // The dialog gets its final size before anything else, because the list's view and the button
    // boxes are worked out from it.
    OktSizeWindow(dialog, width, height, false);
    OktMoveWindow(dialog, layout.dialog_bounds.left, layout.dialog_bounds.top, false);
    // In the order top, left, bottom, right. The view is width - 18 by height - 32, which is
    // exactly the columns and rows that image_browser_layout counted.
    const OktRect view{kBrowserFrameInset, kBrowserFrameInset,
                       int16_t(height - kBrowserFrameInset - kBrowserButtonStrip),
                       int16_t(width - kBrowserFrameInset - kBrowserScrollBarRoom)};
    const OktRect bounds{0, 0, image_browser_list_rows(count, layout.columns, layout.rows), layout.columns};
    OktSetNextListFlags(kImageBrowserSelectionFlags);
    // Cells are given as height, then width. Drawing starts off, there is no grow box, and only
    // the vertical scroll bar is asked for, as the columns always fit the view.
    g_browser.list = OktLNew(&view, &bounds, OktPoint{layout.cell_height, kImageBrowserCellWidth},
                             kImageBrowserListDefinition, dialog, false, false, false, true);
    if (g_browser.list == nullptr)
        return false;
    g_browser.list_rect = view;
    g_browser.list_rect.right = int16_t(view.right + kBrowserScrollBarRoom);
    // One pixel outside the view and the scroll bar. It runs from 0 to the full width of the
    // dialog and ends 30 pixels above its bottom, where the button strip starts.
    const OktRect frame{int16_t(view.top - 1), int16_t(view.left - 1), int16_t(view.bottom + 1),
                        int16_t(g_browser.list_rect.right + 1)};
    OktSetDialogItem(dialog, kImageBrowserFrameItem, kOktUserItem | kOktItemDisable, draw_list_frame, &frame);
    // Centres the 20-pixel buttons in the 30-pixel strip, so they end 5 pixels above the dialog's
    // bottom. OK then spans width - 80 to width - 10, and Cancel, one gap further left, width -
    // 160 to width - 90.
    const int16_t bottom = int16_t(height - (kBrowserButtonStrip - kBrowserButtonHeight) / 2);
    const int16_t ok_right = int16_t(width - kBrowserButtonGap);
    move_item(dialog, kImageBrowserOkItem,
              OktRect{int16_t(bottom - kBrowserButtonHeight), int16_t(ok_right - kBrowserButtonWidth), bottom,
                      ok_right});
    const int16_t cancel_right = int16_t(ok_right - kBrowserButtonWidth - kBrowserButtonGap);
    move_item(dialog, kImageBrowserCancelItem,
              OktRect{int16_t(bottom - kBrowserButtonHeight), int16_t(cancel_right - kBrowserButtonWidth),
                      bottom, cancel_right});
    return true;
}

void fill_list(const ImageBrowserRecords& records, int16_t columns)
{
    // Record i goes to cell i counted along the rows, so the records must already be sorted. Cells
    // past the last record stay empty.
    for (size_t i = 0; i < records.count(); ++i)
        OktLSetCell(records.record(i), records.record_length(i), image_browser_cell_of(int32_t(i), columns),
                    g_browser.list);
}

// The chosen file's name from the selected cell; false for none.
bool chosen_name(uint8_t* name)
{
    OktCell cell{0, 0};
    if (!OktLGetSelect(true, &cell, g_browser.list))
        return false;
    // The whole record is read, so that a name of any length comes back whole.
    uint8_t record[kImageBrowserRecordHeader + 256];
    int16_t length = int16_t(sizeof record);
    OktLGetCell(record, &length, cell, g_browser.list);
    ImageBrowserCell read;
    // An empty cell gives no record here. It counts as no choice, just like a record with an empty
    // name.
    if (!image_browser_read_record(record, length, &read) || read.name[0] == 0)
        return false;
    std::memcpy(name, read.name, size_t(read.name[0]) + 1);
    return true;
}

// Runs the dialog: true with the name when a file was chosen.
bool run_browser_loop(uint8_t* name)
{
    for (;;) {
        int16_t item = 0;
        // Each answer other than a valid choice or Cancel goes round again, including the frame
        // item that stands for plain list clicks and for Return on a dimmed OK.
        OktModalDialog(browser_filter, &item);
        switch (item) {
        case kImageBrowserOkItem:
        case kImageBrowserDoubleClickItem:
            // A double click on an empty cell chooses nothing: the browser stays.
            if (chosen_name(name))
                return true;
            break;
        case kImageBrowserCancelItem:
            return false;
        default:
            break;
        }
    }
}

// Serves both the normal end and a failed start, so the dialog and the file are tested first. The
// list goes before the dialog because it lives in the dialog's window. The session is reset last,
// since the calls above still need its pointers.
void close_browser(int16_t thumbnails)
{
    OktLDispose(g_browser.list);
    if (g_browser.dialog != nullptr)
        OktDisposeDialog(g_browser.dialog);
    if (thumbnails >= 0)
        OktCloseResFile(thumbnails);
    image_browser_thumbnail_file = -1;
    g_browser = BrowserSession{};
}

} // namespace

// ---- Records

bool ImageBrowserRecords::add(uint32_t file_type, int16_t width, int16_t height, const uint8_t* name)
{
    // A record is the fixed header, the name's length byte and its characters; a 10-character name
    // takes the header plus 11 bytes.
    const size_t length = size_t(kImageBrowserRecordHeader) + 1 + name[0];
    try {
        // Both vectors get their room before anything is written, so a failed allocation returns
        // false with the records unchanged and the appends below cannot throw. The block grows by
        // at least kImageBrowserRecordGrowth bytes, so that most files need no new allocation.
        if (block_.size() + length > block_.capacity())
            block_.reserve(block_.capacity() + std::max(kImageBrowserRecordGrowth, length));
        offsets_.reserve(offsets_.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Zeroed first, so header bytes beyond the type, width and height have a known value.
    // image_browser_read_record reads these fields at the same offsets 0, 4 and 6, and the two
    // must stay in step.
    uint8_t header[kImageBrowserRecordHeader] = {};
    std::memcpy(header, &file_type, 4);
    std::memcpy(header + 4, &width, 2);
    std::memcpy(header + 6, &height, 2);
    // Taken before the inserts, while the block's size is still the start of the new record.
    // Offsets, unlike pointers, stay valid when the block moves.
    offsets_.push_back(uint32_t(block_.size()));
    block_.insert(block_.end(), header, header + kImageBrowserRecordHeader);
    block_.insert(block_.end(), name, name + 1 + name[0]);
    return true;
}

int16_t ImageBrowserRecords::record_length(size_t i) const
{
    return int16_t(kImageBrowserRecordHeader + 1 + block_[offsets_[i] + kImageBrowserRecordHeader]);
}

void ImageBrowserRecords::sort_by_name()
{
    // Only the offsets are moved; the records stay where they are. The block must not grow during
    // the sort, or this pointer would go stale.
    g_sorting_block = block_.data();
    sort_elements(offsets_.data(), int32_t(offsets_.size()), int32_t(sizeof(uint32_t)), offset_less);
    g_sorting_block = nullptr;
}

bool image_browser_read_record(const uint8_t* record, int16_t length, ImageBrowserCell* cell)
{
    *cell = ImageBrowserCell{};
    // At least the name's length byte must follow the header. An empty or shorter cell returns
    // false, with the output cleared.
    if (record == nullptr || length <= kImageBrowserRecordHeader)
        return false;
    std::memcpy(&cell->file_type, record, 4);
    std::memcpy(&cell->width, record + 4, 2);
    std::memcpy(&cell->height, record + 6, 2);
    const int held = length - kImageBrowserRecordHeader - 1;
    // The name is cut to the bytes really present: if its length byte says 40 but 31 bytes follow,
    // 31 are copied and cell->name[0] becomes 31.
    const int name_length = std::min<int>(record[kImageBrowserRecordHeader], held);
    cell->name[0] = uint8_t(name_length);
    std::memcpy(cell->name + 1, record + kImageBrowserRecordHeader + 1, size_t(name_length));
    return true;
}

// ---- Layout

OktRect image_browser_screen_area()
{
    OktRect area = OktScreenBounds();
    // With a menu bar of 20 pixels on a screen starting at 0, the top moves to 60 and the inset
    // then makes it 68.
    area.top = int16_t(area.top + OktGetMBarHeight() + kBrowserAreaDrop);
    OktInsetRect(&area, kBrowserAreaInset, kBrowserAreaInset);
    return area;
}

// Finds the largest whole grid that fits, then centres a dialog of that size. The sums are done in
// 32 bits and clamped only when stored. A cell height of 0 or less falls back to
// kImageBrowserCellHeight, which also keeps the division below from dividing by zero.
ImageBrowserLayout image_browser_layout(const OktRect& area, int16_t cell_height)
{
    ImageBrowserLayout layout;
    layout.cell_height = cell_height > 0 ? cell_height : kImageBrowserCellHeight;
    const int32_t area_width = area.right - area.left;
    const int32_t area_height = area.bottom - area.top;
    // A screen too small for one cell still shows one.
    layout.columns = clamp16(std::max<int32_t>(1, (area_width - 16) / kImageBrowserCellWidth));
    layout.rows = clamp16(std::max<int32_t>(1, (area_height - 30) / layout.cell_height));
    // Adds the frame's 2 pixels, which the column count above leaves out. The dialog can thus be
    // up to 2 pixels wider than the area, and the inset of image_browser_screen_area takes that
    // up.
    const int32_t width = int32_t(layout.columns) * kImageBrowserCellWidth + kBrowserExtraWidth;
    const int32_t height = int32_t(layout.rows) * layout.cell_height + kBrowserExtraHeight;
    const int32_t left = area.left + (area_width - width) / 2;
    const int32_t top = area.top + (area_height - height) / 2;
    layout.dialog_bounds = OktRect{clamp16(top), clamp16(left), clamp16(top + height), clamp16(left + width)};
    return layout;
}

int16_t image_browser_list_rows(int32_t count, int16_t columns, int16_t visible_rows)
{
    const int32_t per_row = std::max<int32_t>(1, columns);
    // Rounds up, so that a partly filled last row counts: 10 files in 4 columns give (10 + 3) / 4
    // = 3 rows. If 5 rows are visible the result is 5, so the cells cover the whole view.
    const int32_t rows = (std::max<int32_t>(0, count) + per_row - 1) / per_row;
    return clamp16(std::max<int32_t>(rows, visible_rows));
}

OktCell image_browser_cell_of(int32_t index, int16_t columns)
{
    const int32_t per_row = std::max<int32_t>(1, columns);
    // Row first, then column: with 4 columns, index 5 goes to row 1, column 1. Must agree with the
    // row count of image_browser_list_rows.
    return OktCell{clamp16(index / per_row), clamp16(index % per_row)};
}

// ---- Types and names

bool image_browser_accepts(uint32_t file_type, bool native_only)
{
    if (native_only)
        return file_type == kNativeType;
    // With native_only off, the table alone decides, so a type added there is listed as well; its
    // size stays 0 by 0 until image_browser_probe_size has a case for it.
    return image_browser_type_name_index(file_type) != 0;
}

int16_t image_browser_type_name_index(uint32_t file_type)
{
    for (const BrowserType& entry : kBrowserTypes)
        if (entry.type == file_type)
            return entry.name_index;
    return 0;
}

bool image_browser_name_less(const uint8_t* a, const uint8_t* b)
{
    const int common = std::min(a[0], b[0]);
    for (int i = 1; i <= common; ++i)
        if (a[i] != b[i])
            return int8_t(a[i]) < int8_t(b[i]);
    // Equal as far as the shorter name goes: the shorter one comes first, and equal names give
    // false, as a sort predicate must.
    return a[0] < b[0];
}

// Expands the format without printf, so text from a resource cannot ask for arguments that do not
// exist. It takes %d and %s in order, or %1$d to %3$s by position, which lets a translation swap
// them. With height 600 and width 800, "%2$d x %1$d" gives "800 x 600".
void image_browser_size_line(const uint8_t* format, int16_t height, int16_t width, const uint8_t* type_name,
                             uint8_t* out)
{
    std::string line;
    int next = 0; // the next argument taken in order: height, width, type name
    const auto put_argument = [&](int argument) {
        // The position alone picks the value; whether the format says d or s makes no difference.
        if (argument == 2)
            line.append(reinterpret_cast<const char*>(type_name + 1), type_name[0]);
        else if (argument >= 0 && argument < 2)
            line += std::to_string(argument == 0 ? height : width);
    };
    const int length = format[0];
    for (int i = 1; i <= length; ++i) {
        const char c = char(format[i]);
        // A percent sign at the very end has nothing after it to read and is copied as it is.
        if (c != '%' || i == length) {
            line += c;
            continue;
        }
        const char d = char(format[i + 1]);
        if (d == '%') {
            line += '%';
            ++i;
        } else if ((d == 'd' || d == 's') && next < 3) {
            put_argument(next++);
            ++i;
        } else if (d >= '1' && d <= '3' && i + 3 <= length && format[i + 2] == '$' &&
                   (format[i + 3] == 'd' || format[i + 3] == 's')) {
            put_argument(d - '1');
            i += 3;
        } else {
            line += c;
        }
    }
    // A Pascal string's length byte holds at most 255, so the rest is cut off.
    if (line.size() > 255)
        line.resize(255);
    out[0] = uint8_t(line.size());
    std::memcpy(out + 1, line.data(), line.size());
}

// ---- The folder

bool image_browser_probe_size(int16_t volume, int32_t folder, const uint8_t* name, uint32_t file_type,
                              int16_t* width, int16_t* height)
{
    *width = 0;
    *height = 0;
    int16_t file = 0;
    // False means only that the file could not be opened. A file that opens but is not recognised
    // returns true with a size of 0 by 0.
    if (OktHOpen(volume, folder, name, kOktPermRead, &file) != kOktNoErr)
        return false;
    // The probes report height first and then width, the reverse of this function's own
    // parameters.
    int16_t h = 0, w = 0;
    int32_t frames = 0;
    bool known = false;
    switch (file_type) {
    case 0x38425053:
        known = psd_probe(file, &h, &w);
        break;
    case 0x424D5020:
        known = bmp_probe(file, &h, &w);
        break;
    case 0x47494666:
        known = gif_probe(file, &h, &w);
        break;
    case 0x4A504547:
        known = jpeg_probe(file, &h, &w);
        break;
    case 0x50435820:
        known = pcx_probe(file, &h, &w);
        break;
    case 0x50494354:
        known = pict_probe(file, &h, &w);
        break;
    case kNativeType:
        known = native_file_probe(file, &h, &w);
        break;
    case 0x54494646:
        known = tiff_probe(file, &h, &w);
        break;
    case 0x54504943:
        known = targa_probe(file, &h, &w);
        break;
    case 0x4D6F6F56:
        known = quicktime_movie_size(file, &h, &w, &frames);
        break;
    case 0x41564920:
        known = avi_movie_size(file, &h, &w, &frames);
        break;
    default:
        break;
    }
    // Reached from each case of the switch, so the file is closed whether or not its probe
    // succeeded.
    OktFSClose(file);
    if (known) {
        *width = w;
        *height = h;
    }
    return true;
}

bool image_browser_collect(int16_t volume, int32_t folder, bool native_only, ImageBrowserRecords* records)
{
    uint8_t name[256];
    // Catalogue entries are asked for by index from 1 until a call fails, which is how the end of
    // the folder shows. The index > 0 test also stops the loop if the 16-bit index wraps.
    for (int16_t index = 1; index > 0; ++index) {
        OktCatInfo info;
        // The buffer is cleared and info is built afresh on each round, because the call writes
        // the entry's name and attributes back through them.
        name[0] = 0;
        info.name = name;
        info.volume = volume;
        info.dirID = folder;
        info.index = index;
        if (OktPBGetCatInfoSync(&info) != kOktNoErr)
            break;
        if ((info.attributes & kOktAttrFolder) != 0)
            continue;
        TypeCode type = 0;
        // The type is worked out from the name alone; the file is not opened until it has been
        // accepted.
        file_type_for_name(name, &type);
        if (!image_browser_accepts(type, native_only))
            continue;
        int16_t width = 0, height = 0;
        (void)image_browser_probe_size(volume, folder, name, type, &width, &height);
        // Out of memory gives up the whole listing, unsorted, and run_image_browser then closes
        // without showing the dialog. A failed size probe does not: such a file is still listed,
        // with size 0 by 0.
        if (!records->add(type, width, height, name))
            return false;
    }
    records->sort_by_name();
    return true;
}

// ---- Drawing

void image_browser_cell_proc(int16_t message, bool selected, const OktRect* cell_rect, OktCell,
                             const uint8_t* data, int16_t length, OktList*)
{
    if (cell_rect == nullptr)
        return;
    switch (message) {
    case kOktListDrawMsg:
    // Highlighting takes the same path as drawing, because draw_cell paints the selected look
    // itself instead of inverting the cell.
    case kOktListHiliteMsg:
        draw_cell(*cell_rect, data, length, selected);
        break;
    default:
        break;
    }
}

// ---- The browser

bool run_image_browser(int16_t volume, int32_t folder, uint8_t* name, bool native_only)
{
    // Worked out before the dialog exists, as it needs just the screen and the cell height; the
    // number of files affects only the rows to scroll through.
    const ImageBrowserLayout layout = image_browser_layout(
        image_browser_screen_area(),
        is_japanese_system() ? kImageBrowserCellHeightJapanese : kImageBrowserCellHeight);
    g_browser = BrowserSession{};
    g_browser.dialog = OktGetNewDialog(kImageBrowserDialogId, nullptr, kOktDialogInFront);
    if (g_browser.dialog == nullptr)
        return false;
    uint8_t thumbnails_name[256];
    OktGetIndString(thumbnails_name, kImageBrowserFileNames, kThumbnailFileString);
    // Opening a resource file makes it the current one, so the caller's file is remembered here
    // and restored whether or not the opening succeeded.
    const int16_t saved_file = OktCurResFile();
    const int16_t thumbnails = thumbnails_name[0] != 0
                                   ? OktHOpenResFile(volume, folder, thumbnails_name, kOktPermRead)
                                   : int16_t(-1);
    OktUseResFile(saved_file);
    image_browser_thumbnail_file = thumbnails;
    ImageBrowserRecords records;
    // Must come before lay_out_dialog, which makes the list with this definition number.
    set_list_definition_proc(kImageBrowserListDefinition, image_browser_cell_proc);
    if (!image_browser_collect(volume, folder, native_only, &records) ||
        !lay_out_dialog(layout, int32_t(records.count()))) {
        close_browser(thumbnails);
        return false;
    }
    fill_list(records, layout.columns);
    // Nothing is selected yet, so this dims OK before the dialog is shown.
    update_ok_button();
    OktInitCursor();
    disable_menus_for_modal(true);
    OktShowWindow(g_browser.dialog);
    // name is written only when this returns true; after Cancel the caller's buffer is as it was.
    const bool chosen = run_browser_loop(name);
    // Undone before the browser closes, so each call that disables the menus is paired with one
    // that enables them, whatever the choice was.
    disable_menus_for_modal(false);
    close_browser(thumbnails);
    return chosen;
}

// shell/image_browser.h: the image browser (dialog 61), a modal grid of the
// pictures of one folder with their thumbnails, names and sizes, from which
// the Open command takes the file to open.
//
// Thumbnails are 'PICT' resources of a resource file kept in the folder (its
// name is string 13 of list 3), one per picture, named after the picture's
// file, upper-cased, and drawn as the Open dialog draws its preview
// (fileio/doc_preview.h): the longer side 120 pixels, centred. The thumbnail
// file is outside data: a missing file, a missing picture or a picture whose
// frame is empty shows string 104 of list 1 in the cell, never an error.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_lists.h"
#include "platform/okt_types.h"

struct OktDialogRecord;

constexpr int16_t kImageBrowserDialogId = 61;
// Items of dialog 61: OK, Cancel and the user item that frames the list; a
// double click in the list ends the dialog as this item, taken as OK.
constexpr int16_t kImageBrowserOkItem = 1;
constexpr int16_t kImageBrowserCancelItem = 2;
constexpr int16_t kImageBrowserFrameItem = 3;
constexpr int16_t kImageBrowserDoubleClickItem = 20;

// One cell of the grid: 127 x 161 pixels (159 high on a Japanese system).
constexpr int16_t kImageBrowserCellWidth = 127;
constexpr int16_t kImageBrowserCellHeight = 161;
constexpr int16_t kImageBrowserCellHeightJapanese = 159;
// The square the thumbnail is fitted into, at the cell's top inset by 3.
constexpr int16_t kImageBrowserPictureSide = 120;
constexpr int16_t kImageBrowserPictureInset = 3;
// The list: definition 1004 draws the cells; selection flags 130 (one cell
// at a time, empty cells never selected).
constexpr int16_t kImageBrowserListDefinition = 1004;
constexpr uint8_t kImageBrowserSelectionFlags = 130;
// A cell holding a record is filled light grey, an empty one white.
constexpr uint32_t kImageBrowserCellGrey = 0xC0C0C0;

// Texts: list 1 entry 104 in place of a missing thumbnail, entry 154 the
// format of the size line (height, width, type name); list 3 entry 13 the
// thumbnail file's name.
constexpr int16_t kImageBrowserMessages = 1;
constexpr int16_t kNoThumbnailString = 104;
constexpr int16_t kCellSizeFormatString = 154;
constexpr int16_t kImageBrowserFileNames = 3;
constexpr int16_t kThumbnailFileString = 13;

// The cell record: i32 file type, i16 picture width, i16 picture height,
// 4 bytes not used, then the file name as a counted string. A list cell
// holds one record; a record of 12 bytes or fewer names no file.
constexpr int16_t kImageBrowserRecordHeader = 12;
constexpr int16_t kImageBrowserRecordMaximum = 255; // what OK reads of a cell
// The record block grows by this much when full.
constexpr size_t kImageBrowserRecordGrowth = 500;

// The records of a folder's accepted files, kept in one growing block with
// a table of their offsets. The block grows by kImageBrowserRecordGrowth
// bytes; a failed allocation makes add() false and leaves the store as it
// was.
class ImageBrowserRecords {
  public:
    // Appends the record of one file; `name` is counted.
    [[nodiscard]] bool add(uint32_t file_type, int16_t width, int16_t height, const uint8_t* name);
    // Orders the records by name (image_browser_name_less).
    void sort_by_name();
    size_t count() const { return offsets_.size(); }
    // The i-th record's bytes and length (header and counted name).
    const uint8_t* record(size_t i) const { return block_.data() + offsets_[i]; }
    int16_t record_length(size_t i) const;
    size_t block_capacity() const { return block_.capacity(); }

  private:
    std::vector<uint8_t> block_;
    std::vector<uint32_t> offsets_;
};

// The fields of one record.
struct ImageBrowserCell {
    uint32_t file_type = 0;
    int16_t width = 0;
    int16_t height = 0;
    uint8_t name[256] = {}; // counted
};
// Reads a record of `length` bytes: false (and an empty name) for 12 bytes
// or fewer; a name longer than the record is cut to what it holds.
bool image_browser_read_record(const uint8_t* record, int16_t length, ImageBrowserCell* cell);

// The grid a screen area holds and the dialog's place in it.
struct ImageBrowserLayout {
    int16_t columns = 1; // at least 1, however small the area
    int16_t rows = 1;    // visible rows, at least 1
    int16_t cell_height = kImageBrowserCellHeight;
    OktRect dialog_bounds{}; // global: columns x 127 + 18 by rows x cell height + 32, centred in the area
};
// The area the browser may fill: the screen below the menu bar and 40 more
// pixels, inset by 8.
OktRect image_browser_screen_area();
ImageBrowserLayout image_browser_layout(const OktRect& area, int16_t cell_height);
// Rows of the list: ceil(count / columns), at least the visible rows.
int16_t image_browser_list_rows(int32_t count, int16_t columns, int16_t visible_rows);
// The cell of the i-th record: row i / columns, column i mod columns.
OktCell image_browser_cell_of(int32_t index, int16_t columns);

// The types the browser lists ('8BPS', 'AVI ', 'BMP ', 'GIFf', 'JPEG',
// 'MooV', 'PCX ', 'PICT', 'RIFF', 'TIFF', 'TPIC'; only 'RIFF' when native
// only), and the entry of list 1 that names each (0 for another type).
bool image_browser_accepts(uint32_t file_type, bool native_only);
int16_t image_browser_type_name_index(uint32_t file_type);
// Names compare character by character as signed bytes; a name that is the
// beginning of a longer one comes first. Both are counted.
bool image_browser_name_less(const uint8_t* a, const uint8_t* b);

// The size line of a cell: `format` (counted; string 154 of list 1) with
// "%d" and "%s" taking the height, the width and the type name in that
// order, "%1$d", "%2$d" and "%3$s" naming one of them, "%%" a percent sign;
// any other "%" stands as it is. Counted, cut to 255 characters.
void image_browser_size_line(const uint8_t* format, int16_t height, int16_t width, const uint8_t* type_name,
                             uint8_t* out);

// The pixel size of a picture file by the probe of its type (0 x 0 when the
// probe cannot tell); false when the file cannot be opened.
bool image_browser_probe_size(int16_t volume, int32_t folder, const uint8_t* name, uint32_t file_type,
                              int16_t* width, int16_t* height);
// The records of the folder's accepted files, sorted by name. False when a
// record cannot be stored.
[[nodiscard]] bool image_browser_collect(int16_t volume, int32_t folder, bool native_only,
                                         ImageBrowserRecords* records);

// The thumbnail file in use by the cell drawing (-1: none); the browser sets
// it while it is open.
extern int16_t image_browser_thumbnail_file;
// The cell drawing of list definition 1004.
void image_browser_cell_proc(int16_t message, bool selected, const OktRect* cell_rect, OktCell cell,
                             const uint8_t* data, int16_t length, OktList* list);

// Shows the browser on the folder; true with the chosen file's counted name
// in `name` (256 bytes) when the user picked one (OK or a double click),
// false when cancelled or when the dialog or its records could not be made.
bool run_image_browser(int16_t volume, int32_t folder, uint8_t* name, bool native_only);

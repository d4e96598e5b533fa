// materials/library_item_list.cpp: the mover's item lists, their cells and
// the in-use tests.
#include "materials/library_item_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "brush/brush_looks.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/paper_grain.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/recording_auto.h"
#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shell/app_startup.h"
#include "shell/dialog_support.h"

namespace {

// Resource types that have a drawn preview in this file. Draw_resource_preview turns away types
// other than these four, so a new kind of resource item needs both a constant here and a branch
// there.
constexpr OktResType kPaperItemType = OktFourCC("QWPG");
constexpr OktResType kGradationThumbType = OktFourCC("QWRI");
constexpr OktResType kWeaveThumbType = OktFourCC("QWWI");
constexpr OktResType kScriptItemType = OktFourCC("RECS");
constexpr OktRGBColor kCellWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr OktRGBColor kCellGrey{0xC0C0, 0xC0C0, 0xC0C0};
constexpr OktRGBColor kCellRed{0xFFFF, 0, 0};
constexpr OktRGBColor kCellBlack{0, 0, 0};
// Rows 0xAA and 0x55 are 10101010 and 01010101, so set and clear pixels alternate in both
// directions. The fill marks a cell whose preview could not be drawn.
constexpr OktPattern kGreyPattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
// The list's flags byte: scroll while a drag leaves the view vertically.
constexpr uint8_t kItemListFlags = 2;
constexpr int kPreviewInset = 5;
// Tested against an entry's flags in session_item_names, and only for the entry the automatic
// recording holds.
constexpr uint16_t kEntryBeingWritten = 0x0100;

// Indexed by side - 1. A procedure put here is only remembered; it reaches the list definition
// when bind_side_definition next runs for that side.
OktListDefProc g_cell_procs[2] = {};
// True while this file has a non-null procedure set for the side's list definition, so that a
// release clears only what was bound here.
bool g_definition_bound[2] = {};

// Sides count from 1 while the arrays count from 0. The bind and release helpers index with side -
// 1 unchecked, so a side from outside has to pass this test first.
bool valid_side(int16_t side)
{
    return side == 1 || side == 2;
}

void release_side_definition(int16_t side)
{
    // Makes a second release harmless: with nothing bound the definition is left untouched.
    if (!g_definition_bound[side - 1])
        return;
    set_list_definition_proc(kLibraryListDefinition[side - 1], nullptr);
    g_definition_bound[side - 1] = false;
}

// Takes the old procedure out before setting the current one. With no procedure registered for the
// side the definition is set to null and the side counts as unbound.
void bind_side_definition(int16_t side)
{
    release_side_definition(side);
    set_list_definition_proc(kLibraryListDefinition[side - 1], g_cell_procs[side - 1]);
    g_definition_bound[side - 1] = g_cell_procs[side - 1] != nullptr;
}

// A list of `names` (counted strings) in `rect` of the window `port`,
// filled row by row; null when the list cannot be made.
OktList* make_item_list(OktPort* port, const OktRect& rect, int16_t side,
                        const std::vector<std::vector<uint8_t>>& names)
{
    // The definition has to be bound before OktLNew below, which makes the list with this side's
    // definition id.
    bind_side_definition(side);
    OktSetPort(port);
    OktEraseRect(&rect);
    const LibraryListGrid grid = library_list_grid(rect, int32_t(names.size()));
    // A rectangle too small for one whole cell gives no list. The test also protects the division
    // and remainder by grid.columns further down.
    if (grid.columns <= 0 || grid.visible_rows <= 0)
        return nullptr;
    // The view is cut to whole cells, so no partly visible row or column appears at the bottom or
    // right edge of the rectangle.
    const OktRect view{rect.top, rect.left, int16_t(rect.top + grid.visible_rows * kLibraryItemCell),
                       int16_t(rect.left + grid.columns * kLibraryItemCell)};
    const OktRect bounds{0, 0, grid.rows, grid.columns};
    OktSetNextListFlags(kLibraryListOptions);
    // The window argument is a plain static_cast of `port`, so callers must pass the port of a
    // real window. Drawing starts switched off, which lets the cells be filled without each one
    // being drawn; OktLSetDrawingMode turns it on once all names are in.
    OktList* list = OktLNew(&view, &bounds, OktPoint{kLibraryItemCell, kLibraryItemCell},
                            kLibraryListDefinition[side - 1], static_cast<OktWindowRecord*>(port), false,
                            false, false, true);
    if (list == nullptr)
        return nullptr;
    list->listFlags = kItemListFlags;
    if (list->vScroll != nullptr) {
        OktRect bar{};
        OktGetControlBounds(list->vScroll, &bar);
        OktMoveControl(list->vScroll, bar.left, int16_t(bar.top + 1));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // Item i goes to row i / columns and column i % columns: with 4 columns, item 9 lands in
        // row 2, column 1. The cell holds the name's characters without a count byte, and cells
        // past the last name stay empty.
        const OktCell cell{int16_t(i / size_t(grid.columns)), int16_t(i % size_t(grid.columns))};
        OktLSetCell(names[i].data(), int16_t(names[i].size()), cell, list);
    }
    OktLSetDrawingMode(true, list);
    return list;
}

// Drops the count byte and keeps the characters it counts. The caller must make sure that
// counted[0] bytes really follow, since nothing is checked here.
std::vector<uint8_t> name_bytes(const uint8_t* counted)
{
    return std::vector<uint8_t>(counted + 1, counted + 1 + counted[0]);
}

// The list of a missing library: nothing, and the rectangle erased.
OktList* no_library(OktPort* port, const OktRect& rect, int16_t side)
{
    // The side's definition is renewed even though no list is made, so a procedure registered
    // meanwhile takes effect here too.
    bind_side_definition(side);
    OktSetPort(port);
    OktEraseRect(&rect);
    // Marks the area for an update, so that whatever the window shows there without a list gets
    // drawn again.
    OktInvalRect(&rect);
    return nullptr;
}

// Leaves the port's foreground colour at `color`; the caller has to set it back.
void paint(const OktRect& rect, const OktRGBColor& color)
{
    OktRGBForeColor(&color);
    OktPaintRect(&rect);
}

// Copies a 32-bit picture of `width` x `height` pixels (0x00RRGGBB, rows
// from the top) scaled into `square`.
void copy_picture(OktPort* port, const uint32_t* pixels, int16_t width, int16_t height, const OktRect& square)
{
    OktPixMap source;
    source.baseAddr = const_cast<uint32_t*>(pixels);
    // Rows are packed at 4 bytes a pixel with no padding, so a picture 32 wide has 128 bytes a
    // row. The flag bit shares the field and marks the structure as a pixel map rather than a
    // one-bit bitmap.
    source.rowBytes = int16_t((width * 4) | kOktPixMapFlag);
    source.bounds = {0, 0, height, width};
    const OktRect from = source.bounds;
    OktCopyBits(&source, OktGetPortPixMap(port), &from, &square, kOktDitherCopy, nullptr);
}

// A script's 64 x 64 icon (white held as all bits set) into `square`.
void copy_script_icon(OktPort* port, const SessionIcon& icon, const OktRect& square)
{
    // Works on a copy because the icon is const. The mask clears the top byte, so white held as
    // 0xFFFFFFFF becomes the 0x00FFFFFF that copy_picture takes.
    std::vector<uint32_t> pixels(icon.pixels.begin(), icon.pixels.end());
    for (uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFFu;
    copy_picture(port, pixels.data(), kScriptIconSide, kScriptIconSide, square);
}

uint32_t be32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; a first byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

int16_t be16(const uint8_t* p)
{
    // The two bytes are joined as unsigned and then reinterpreted, so negative coordinates
    // survive: FF FE gives -2.
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

bool draw_block_preview(OktPort* port, PortfolioFile* file, const uint8_t* name, const OktRect& square)
{
    OktHandle thumbnail = file != nullptr ? read_library_item_thumbnail(file, name) : nullptr;
    if (thumbnail == nullptr)
        return false;
    // A thumbnail shorter than the full square is not drawn, because the copy would read past its
    // end. The handle belongs to this function and is disposed in both cases.
    const bool whole = OktGetHandleSize(thumbnail) >= kLibraryThumbnailBytes;
    if (whole)
        copy_picture(port, reinterpret_cast<const uint32_t*>(*thumbnail), kLibraryThumbnailSide,
                     kLibraryThumbnailSide, square);
    OktDisposeHandle(thumbnail);
    return whole;
}

bool draw_session_preview(OktPort* port, SessionFile* file, const uint8_t* name, const OktRect& square)
{
    if (file == nullptr)
        return false;
    const int16_t entry = session_file_find_entry(file, name);
    SessionIcon icon;
    // The entry number is tested before it is used for reading, so a name that is not in the file
    // ends here and the cell falls back to the missing-preview pattern.
    if (entry < 0 || !session_file_read_entry(file, entry, &icon))
        return false;
    copy_script_icon(port, icon, square);
    return true;
}

// The paper's 8-bit grey map, tiled from its top left corner into `square`.
bool draw_paper_preview(OktPort* port, OktHandle resource, const OktRect& square)
{
    const int32_t size = OktGetHandleSize(resource);
    // The size is tested before the header is read, and the header's counts are checked against
    // the size before they are used for the row address and the remainders below.
    if (size < int32_t(kPaperHeaderSize))
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*resource);
    const PaperHeader header = read_paper_header(bytes, true);
    if (!paper_resource_fits(header, size_t(size), false))
        return false;
    std::vector<uint32_t> tile(size_t(kLibraryItemPreview) * kLibraryItemPreview);
    for (int y = 0; y < kLibraryItemPreview; ++y) {
        const uint8_t* row = bytes + header.first_row + size_t(y % header.rows) * header.width;
        for (int x = 0; x < kLibraryItemPreview; ++x) {
            // Coordinates wrap at the map's edges: with a map 10 wide, x = 13 reads column 3. The
            // grey byte is repeated in red, green and blue, so 0x80 becomes 0x808080.
            const uint32_t grey = row[x % header.width];
            tile[size_t(y * kLibraryItemPreview + x)] = grey << 16 | grey << 8 | grey;
        }
    }
    copy_picture(port, tile.data(), kLibraryItemPreview, kLibraryItemPreview, square);
    return true;
}

// A 32-bit picture in its stored form: bounds top, left, bottom, right as
// 16-bit words, then the pixels, all big-endian.
bool draw_pixel_map_preview(OktPort* port, OktHandle resource, const OktRect& square)
{
    const int32_t size = OktGetHandleSize(resource);
    if (size < 8)
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*resource);
    const int32_t height = int32_t(be16(bytes + 4)) - be16(bytes);
    const int32_t width = int32_t(be16(bytes + 6)) - be16(bytes + 2);
    // The product is taken in 64 bits, since two 16-bit extents times 4 can pass the 32-bit range.
    // Bounds 0, 0, 10, 20 need 800 bytes of pixels after the 8-byte head, so 808 in all; a longer
    // resource is accepted.
    if (height <= 0 || width <= 0 || int64_t(height) * width * 4 > int64_t(size) - 8)
        return false;
    std::vector<uint32_t> pixels(size_t(height) * size_t(width));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = be32(bytes + 8 + 4 * i) & 0xFFFFFF;
    copy_picture(port, pixels.data(), int16_t(width), int16_t(height), square);
    return true;
}

// The resource named `name` of `type` in `file` alone, loaded; *loaded
// tells whether it was before.
OktHandle named_resource(int16_t file, OktResType type, const uint8_t* name, bool* loaded)
{
    if (file == -1)
        return nullptr;
    const int16_t saved = OktCurResFile();
    OktUseResFile(file);
    // With loading off the lookup does not read the data, so a non-null master pointer below means
    // the resource was already in memory. The caller relies on that to release only what this call
    // loaded. Loading is switched on again before OktLoadResource.
    OktSetResLoad(false);
    OktHandle handle = OktGet1NamedResource(type, name);
    OktSetResLoad(true);
    *loaded = handle != nullptr && *handle != nullptr;
    if (handle != nullptr && !*loaded)
        OktLoadResource(handle);
    OktUseResFile(saved);
    // A handle whose data could not be loaded is reported as not found, so callers may dereference
    // a non-null result.
    if (handle != nullptr && *handle == nullptr)
        return nullptr;
    return handle;
}

// A resource-file script: the 'SESP' icon with the script's id.
bool draw_script_resource_preview(OktPort* port, int16_t file, const uint8_t* name, const OktRect& square)
{
    if (file == -1)
        return false;
    const int16_t saved = OktCurResFile();
    OktUseResFile(file);
    // Only the script's id is wanted, so its data, which may be large, is not read in. The id is
    // taken before the handle is released.
    OktSetResLoad(false);
    OktHandle script = OktGet1NamedResource(kScriptItemType, name);
    OktSetResLoad(true);
    bool drawn = false;
    if (script != nullptr) {
        int16_t id = 0;
        OktResType type = 0;
        uint8_t same[256];
        OktGetResInfo(script, &id, &type, same);
        // An empty master pointer means the script was not in memory before this lookup. A loaded
        // one is left alone, as other code may be using it.
        if (*script == nullptr)
            OktReleaseResource(script);
        // Loading is on again here, so the icon's data comes in with the handle. The file is still
        // the current one, which keeps the search from finding an icon with the same id in another
        // file.
        OktHandle stored = OktGet1Resource(kScriptIconType, id);
        SessionIcon icon;
        if (stored != nullptr && *stored != nullptr &&
            decode_script_icon(reinterpret_cast<const uint8_t*>(*stored), OktGetHandleSize(stored), &icon)) {
            copy_script_icon(port, icon, square);
            drawn = true;
        }
        if (stored != nullptr)
            OktReleaseResource(stored);
    }
    OktUseResFile(saved);
    return drawn;
}

// Selections, brush looks and lighting have no preview yet: the paths of a
// selection library are not read, and no brush-look or lighting preview
// picture can be made; their cells show the missing-preview grey.
bool draw_resource_preview(OktPort* port, uint32_t item_type, int16_t file, const uint8_t* name,
                           const OktRect& square)
{
    if (item_type == kScriptItemType)
        return draw_script_resource_preview(port, file, name, square);
    if (item_type != kPaperItemType && item_type != kGradationThumbType && item_type != kWeaveThumbType)
        return false;
    bool loaded = false;
    OktHandle resource = named_resource(file, item_type, name, &loaded);
    if (resource == nullptr)
        return false;
    const bool drawn = item_type == kPaperItemType ? draw_paper_preview(port, resource, square)
                                                   : draw_pixel_map_preview(port, resource, square);
    // Releasing a resource that was loaded beforehand would pull it from under whoever holds it,
    // so only one loaded for this preview goes.
    if (!loaded)
        OktReleaseResource(resource);
    return drawn;
}

// The names of the resources of `item_type` in `resource_file` alone.
std::vector<std::vector<uint8_t>> resource_item_names(int16_t resource_file, uint32_t item_type)
{
    const int16_t saved = OktCurResFile();
    OktUseResFile(resource_file);
    // A negative count is treated as none, which leaves the loop below with nothing to do.
    const int16_t count = std::max<int16_t>(OktCount1Resources(item_type), 0);
    std::vector<int16_t> ids;
    // Stays off through both passes: names and ids come from the resource map, so no item data is
    // read. It also lets the second pass recognise handles without data, which are the ones it
    // releases.
    OktSetResLoad(false);
    for (int16_t i = 1; i <= count; ++i) {
        OktHandle handle = OktGet1IndResource(item_type, i);
        if (handle == nullptr)
            continue;
        int16_t id = 0;
        OktResType type = 0;
        uint8_t name[256];
        OktGetResInfo(handle, &id, &type, name);
        ids.push_back(id);
    }
    std::vector<std::vector<uint8_t>> names;
    // The ids are gathered completely before anything is released, so the walk by index is not
    // disturbed by handles going away. A resource that can no longer be found by its id is passed
    // over.
    for (const int16_t id : ids) {
        OktHandle handle = OktGet1Resource(item_type, id);
        if (handle == nullptr)
            continue;
        int16_t same = 0;
        OktResType type = 0;
        uint8_t name[256] = {};
        OktGetResInfo(handle, &same, &type, name);
        names.push_back(name_bytes(name));
        if (*handle == nullptr)
            OktReleaseResource(handle);
    }
    OktSetResLoad(true);
    OktUseResFile(saved);
    return names;
}

// The names of the block file's top-level items, in the file's order.
std::vector<std::vector<uint8_t>> block_item_names(PortfolioFile* file)
{
    std::vector<std::vector<uint8_t>> names;
    // The walk continues from the file's own position, so without the rewind items before that
    // position would be missed.
    rewind_library_file(file);
    uint32_t type = 0;
    RecordAddress address;
    int32_t length = 0;
    // Each payload returned is owned by the loop and disposed at its end, also when the record is
    // too short or is not listed. The walk ends at the first null.
    while (OktHandle payload = next_library_floater(file, &type, &address, &length)) {
        const int32_t size = OktGetHandleSize(payload);
        if (size >= int32_t(sizeof(LibraryFloaterRecord))) {
            LibraryFloaterRecord record;
            std::memcpy(&record, *payload, sizeof record);
            // Members of groups are 'FLOT' records too and lack the top-level flag, so this keeps
            // them out of the list. The count must be below 64, the size of the name field
            // including its count byte, or name_bytes would read beyond the field.
            if ((record.flags & kFloaterFlagTopLevel) != 0 && record.name[0] < sizeof record.name)
                names.push_back(name_bytes(record.name));
        }
        OktDisposeHandle(payload);
    }
    return names;
}

// The names of the session file's entries, without the one the automatic
// recording is writing.
std::vector<std::vector<uint8_t>> session_item_names(SessionFile* file)
{
    // No entry number is negative in the loop below, so -1 means nothing is skipped.
    int16_t skipped = -1;
    if (const Session* automatic = auto_record_session();
        automatic != nullptr && automatic->file_stream != nullptr && automatic->file_stream->file == file)
        skipped = automatic->entry;
    std::vector<std::vector<uint8_t>> names;
    const int16_t used = session_file_used_count(file);
    for (int16_t n = 0; n < used; ++n) {
        const int16_t entry = session_file_nth_used_entry(file, n);
        // Both conditions are needed: the entry must be the one the automatic recording uses and
        // still be marked as being written. Once the mark is gone the same entry is listed like
        // the others.
        if (entry < 0 ||
            (entry == skipped && (session_file_entry_flags(file, entry) & kEntryBeingWritten) != 0))
            continue;
        uint8_t name[32] = {};
        session_file_copy_entry_name(file, entry, name);
        names.push_back(name_bytes(name));
    }
    return names;
}

// The shared steps of the three lists: the old list disposed, nothing for
// a bad side, the erased rectangle for no library, else the names
// `collect` gives.
template <typename Collect>
OktList* build_item_list(OktPort* port, OktList* old_list, bool has_library, const OktRect& rect,
                         int16_t side, Collect&& collect)
{
    // The old list goes first, before the side's definition is bound anew, so it is disposed while
    // the procedure it was drawn with is still set. This happens for a bad side as well, so the
    // caller must not use old_list afterwards.
    OktLDispose(old_list);
    if (!valid_side(side))
        return nullptr;
    if (!has_library)
        return no_library(port, rect, side);
    // `collect` runs only after the library test, so the name collectors may use their file
    // without testing it again.
    return make_item_list(port, rect, side, collect());
}

} // namespace

LibraryListGrid library_list_grid(const OktRect& rect, int32_t items)
{
    LibraryListGrid grid;
    // The added 1 lets a rectangle one pixel short of a whole cell still count that cell: a width
    // of 3 cells less 1 pixel gives 3 columns. Negative extents give 0.
    grid.columns = int16_t(std::max(0, (rect.right - rect.left + 1) / kLibraryItemCell));
    grid.visible_rows = int16_t(std::max(0, (rect.bottom - rect.top + 1) / kLibraryItemCell));
    grid.rows = grid.visible_rows;
    if (grid.columns > 0 && items > 0) {
        // Rounds up, so a partly filled last row counts: 13 items in 4 columns need (13 + 3) / 4 =
        // 4 rows, 12 items need 3. The grid never has fewer rows than are visible, and the result
        // is held to what a 16-bit row number can take.
        const int32_t needed = (items + grid.columns - 1) / grid.columns;
        grid.rows = int16_t(std::min<int32_t>(std::max<int32_t>(grid.visible_rows, needed), INT16_MAX));
    }
    return grid;
}

OktList* build_resource_item_list(OktPort* port, OktList* old_list, int16_t resource_file,
                                  const OktRect& rect, int16_t side, uint32_t item_type)
{
    return build_item_list(port, old_list, resource_file != -1, rect, side,
                           [&] { return resource_item_names(resource_file, item_type); });
}

OktList* build_block_item_list(OktPort* port, OktList* old_list, PortfolioFile* file, const OktRect& rect,
                               int16_t side)
{
    return build_item_list(port, old_list, file != nullptr, rect, side,
                           [&] { return block_item_names(file); });
}

OktList* build_session_item_list(OktPort* port, OktList* old_list, SessionFile* file, const OktRect& rect,
                                 int16_t side)
{
    return build_item_list(port, old_list, file != nullptr, rect, side,
                           [&] { return session_item_names(file); });
}

// Draws one cell from the name stored in it: white when empty, otherwise the preview on grey, or a
// pattern when there is no preview. Every way out leaves the foreground colour black for the
// drawing that follows.
void draw_library_item_cell(OktPort* port, uint32_t item_type, int16_t resource_file, LibraryKind kind,
                            bool stored_in_file, PortfolioFile* block_file, SessionFile* session_file,
                            const uint8_t* name, int16_t name_length, const OktRect& cell, bool selected,
                            bool hide_name)
{
    (void)stored_in_file;
    (void)hide_name;
    OktSetPort(port);
    if (name_length <= 0) {
        paint(cell, kCellWhite);
        OktRGBForeColor(&kCellBlack);
        return;
    }
    paint(cell, kCellGrey);
    uint8_t counted[256];
    // The cell's name has no count byte, but the lookups by name need one, so it is put back here.
    // The limit of 255 keeps count and characters within the 256-byte buffer.
    counted[0] = uint8_t(std::min<int16_t>(name_length, 255));
    std::memcpy(counted + 1, name, counted[0]);
    const OktRect square{int16_t(cell.top + kPreviewInset), int16_t(cell.left + kPreviewInset),
                         int16_t(cell.top + kPreviewInset + kLibraryItemPreview),
                         int16_t(cell.left + kPreviewInset + kLibraryItemPreview)};
    const LibraryKindRow* row = library_kind_row(kind);
    bool drawn = false;
    // The kind's storage decides first. Scripts can come from a session file or a resource file,
    // so without an open session file they fall through to the resource branch, where item_type
    // selects the script icon.
    if (row != nullptr && row->storage == LibraryStorage::BlockFile)
        drawn = draw_block_preview(port, block_file, counted, square);
    else if (kind == kLibraryKindScripts && session_file != nullptr)
        drawn = draw_session_preview(port, session_file, counted, square);
    else
        drawn = draw_resource_preview(port, item_type, resource_file, counted, square);
    if (!drawn) {
        OktRGBForeColor(&kCellBlack);
        OktFillRect(&cell, &kGreyPattern);
        return;
    }
    if (selected) {
        OktRGBForeColor(&kCellRed);
        OktFrameRect(&cell);
    }
    OktRGBForeColor(&kCellBlack);
}

void release_library_list_definitions()
{
    release_side_definition(1);
    release_side_definition(2);
}

// Does not touch a list that already exists; the procedure is bound when the side's next list is
// built. A side other than 1 or 2 is ignored.
void set_library_cell_proc(int16_t side, OktListDefProc proc)
{
    if (valid_side(side))
        g_cell_procs[side - 1] = proc;
}

bool is_library_file_in_use(const PortfolioFile* file)
{
    // Null stands for no file and is answered first, as it would otherwise compare equal to a
    // library that is not open.
    if (file == nullptr)
        return false;
    for (const LibraryKind kind : {kLibraryKindPortfolio, kLibraryKindPatterns, kLibraryKindNozzles})
        if (open_block_library(kind) == file)
            return true;
    return mover_block_file(1) == file && mover_block_file(2) == file;
}

bool is_library_resource_file_in_use(int16_t reference)
{
    // -1 stands for no file, as elsewhere here, and must not match a library whose own reference
    // is -1.
    if (reference == -1)
        return false;
    for (const LibraryKind kind : {kLibraryKindPaper, kLibraryKindSelections, kLibraryKindGradations,
                                   kLibraryKindWeaves, kLibraryKindLighting})
        if (open_resource_library(kind) == reference)
            return true;
    // Brush looks, scripts and the preferences file are not among the kinds in the loop, so their
    // references are compared separately.
    return reference == get_look_library_file() || reference == get_script_library_file() ||
           reference == prefs_file_refnum;
}

// The block libraries' shared opening, item walk, body rows and name confinement.
#include "materials/library_item_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_kinds.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/pixmap.h"
#include "raster/tile_rows.h"
#include "shell/program_folder.h"
#include "toolkit/be_io.h"
#include "toolkit/path_confinement.h"

// Opens the block libraries' files, walks their items and turns stored bytes into layers or cell
// pictures and layers back into bytes. An OpenLibraryFile holds the file a kind has open; it is
// replaced only after its successor has opened, and the functions that compare or report on it
// just read it. The item walk rewinds the file before it reads. PlaybackLibrary::open puts both
// names through library_name_confined before it opens or creates a file, and its destructor closes
// only what that call opened.
PortfolioFile* open_library_of_type(const uint8_t* name, int16_t volume, int32_t folder, uint32_t file_type)
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    PortfolioFile* file = portfolio_file_open(name, volume, folder);
    // The type can be read only from an opened file's header, so a file of another type has to be
    // closed again here or it would stay open with no owner.
    if (file != nullptr && file->header.file_type != file_type) {
        portfolio_file_close(file);
        return nullptr;
    }
    return file;
}

bool open_library_file_into(OpenLibraryFile& library, const uint8_t* name, int16_t volume, int32_t folder,
                            uint32_t file_type)
{
    PortfolioFile* file = open_library_of_type(name, volume, folder, file_type);
    if (file == nullptr)
        return false;
    // The old file is closed only now, when the new one is known to be open and of the right type.
    portfolio_file_close(library.file);
    library.file = file;
    // The count byte goes along with the characters: a count of 12 copies 13 bytes, and the
    // largest, 255, exactly fills the 256-byte field. memmove allows `name` to be library.name
    // itself.
    std::memmove(library.name, name, size_t(name[0]) + 1);
    library.volume = volume;
    library.folder = folder;
    return true;
}

bool switch_open_library(const OpenLibraryFile& library, const uint8_t* name, int16_t volume, int32_t folder,
                         bool (*open)(const uint8_t* name, int16_t volume, int32_t folder),
                         void (*after)(const uint8_t* previous, int16_t volume, int32_t folder))
{
    // `library` is const here, but `open` may replace the very object it refers to, so the old
    // name, volume and folder are copied out before the call.
    uint8_t previous[256] = {};
    std::memmove(previous, library.name, size_t(library.name[0]) + 1);
    const int16_t previous_volume = library.volume;
    const int32_t previous_folder = library.folder;
    if (!open(name, volume, folder))
        return false;
    after(previous, previous_volume, previous_folder);
    return true;
}

bool library_open_in_legacy_folder(const OpenLibraryFile& library)
{
    return library.file != nullptr && is_legacy_library_folder(library.volume, library.folder);
}

PortfolioFile* library_file_if_open_as(const OpenLibraryFile& library, const uint8_t* name, int16_t volume,
                                       int32_t folder)
{
    // The counts are compared first, so memcmp reads no further than both names reach. The match
    // is by bytes: names that differ only in letter case are different files here.
    const bool same = library.file != nullptr && name[0] == library.name[0] &&
                      std::memcmp(name + 1, library.name + 1, name[0]) == 0 && volume == library.volume &&
                      folder == library.folder;
    return same ? library.file : nullptr;
}

void visit_top_level_items(PortfolioFile* file, TopLevelItemVisitor visit, void* context)
{
    if (file == nullptr || file->header.item_count < 1)
        return;
    rewind_library_file(file);
    uint32_t type = 0;
    RecordAddress address;
    int32_t length = 0;
    int32_t seen = 0;
    // Only top-level items count towards the header's number. With item_count 2 and the records
    // top, nested, top, the loop runs three times and visits two.
    while (seen < file->header.item_count) {
        OktHandle record = next_library_floater(file, &type, &address, &length);
        if (record == nullptr)
            return;
        LibraryFloaterRecord head;
        // The size is tested before the copy, so a record shorter than the head structure is
        // skipped and not read past its end.
        const bool whole = OktGetHandleSize(record) >= kLibraryFloaterRecordSize;
        if (whole)
            std::memcpy(&head, *record, sizeof head);
        // `head` is a copy, so the record can go before the visitor runs, and a visitor that stops
        // the walk leaves nothing to free.
        OktDisposeHandle(record);
        if (!whole || (head.flags & kFloaterFlagTopLevel) == 0)
            continue;
        ++seen;
        if (!visit(context, head, address))
            return;
    }
}

void library_item_name(const LibraryFloaterRecord& head, uint8_t* out)
{
    // A stored count above the limit is cut to it, so `out` needs room for kLibraryFloaterNameMax
    // characters and the count byte.
    out[0] = std::min<uint8_t>(head.name[0], kLibraryFloaterNameMax);
    std::memcpy(out + 1, head.name + 1, out[0]);
}

OktHandle library_thumbnail_cell(PortfolioFile* file, const RecordAddress& thumbnail)
{
    constexpr int16_t kCellSide = 30;
    uint32_t type = 0;
    OktHandle record = read_library_floater(file, thumbnail, &type);
    PixelMapHandle cell = nullptr;
    // The type and the size are both checked before a pixel is read, and no cell is allocated for
    // a record that fails.
    if (record != nullptr && type == kRecordTypeThumbnail &&
        OktGetHandleSize(record) >= kLibraryThumbnailBytes)
        cell = pixmap_new(kCellSide, kCellSide);
    if (cell != nullptr) {
        const auto* from = reinterpret_cast<const uint32_t*>(*record);
        auto* to = reinterpret_cast<uint32_t*>(*cell + sizeof(PixelMapHeader));
        // Drops the one-pixel border. Row 0 starts at source pixel 1 x 32 + 1 = 33 and row 29 at
        // 30 x 32 + 1 = 961, ending at 990 of 1023. The cell's rows are packed 30 pixels apart.
        for (int y = 0; y < kCellSide; ++y)
            std::memcpy(to + y * kCellSide, from + (y + 1) * kLibraryThumbnailSide + 1,
                        kCellSide * sizeof(uint32_t));
    }
    OktDisposeHandle(record);
    return cell;
}

bool library_name_confined(const uint8_t* name, int16_t volume, int32_t folder)
{
    if (name == nullptr || name[0] == 0)
        return false;
    char path[1024];
    // Without a path for the folder there is nothing to hold the name against, so the name is
    // refused.
    if (!build_folder_path(nullptr, volume, folder, path, sizeof path))
        return false;
    std::string confined;
    const std::string_view bare(reinterpret_cast<const char*>(name + 1), name[0]);
    // Only the verdict is used; the confined path is dropped, and callers go on with the counted
    // name, volume and folder.
    return confine_recorded_name(path, bare, &confined) == PathRefusal::kNone;
}

PlaybackLibrary::~PlaybackLibrary()
{
    // A file passed in as `current` belongs to the open library, and closing it here would leave
    // that library with a closed file.
    if (opened_here_)
        portfolio_file_close(file_);
}

bool PlaybackLibrary::open(const uint8_t* received, const uint8_t* file_name, int16_t volume, int32_t folder,
                           PortfolioFile* current, uint32_t create_type)
{
    // A name from a token is a name in that folder, never a path, in the
    // form it came in and in the form it is opened by.
    if (!library_name_confined(received, volume, folder) || !library_name_confined(file_name, volume, folder))
        return false;
    // opened_here_ stays false on this path, which is what keeps the destructor away from the
    // borrowed file.
    if (current != nullptr) {
        file_ = current;
        return true;
    }
    file_ = portfolio_file_open(file_name, volume, folder);
    // A `create_type` of 0 makes this a pure lookup. Otherwise a failed open leads to one attempt
    // to create the file and a second open.
    if (file_ == nullptr && create_type != 0 && portfolio_file_create(file_name, volume, folder, create_type))
        file_ = portfolio_file_open(file_name, volume, folder);
    opened_here_ = file_ != nullptr;
    return opened_here_;
}

FloaterRecord* layer_from_body_rows(const uint8_t* body, size_t size, size_t rows_at, int32_t height,
                                    int32_t width)
{
    // The sides are limited before they are multiplied or narrowed to int16_t below.
    if (body == nullptr || height < 1 || width < 1 || height > kPictureMaxSide || width > kPictureMaxSide)
        return nullptr;
    // The sum is done in 64 bits so that it cannot wrap. For rows_at 10, height 2 and width 3 the
    // body must be 10 + 24 = 34 bytes; a longer one is refused as well as a shorter one.
    if (uint64_t(size) != uint64_t(rows_at) + uint64_t(height) * uint64_t(width) * 4u)
        return nullptr;
    FloaterRecord* layer = layer_new_image(int16_t(height), int16_t(width), kLibraryLayerTransparent);
    if (layer == nullptr)
        return nullptr;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    const uint8_t* from = body + rows_at;
    for (int32_t y = 0; y < height; ++y) {
        // `from` runs on through both loops without being reset, because the rows follow each
        // other with no padding.
        for (int32_t x = 0; x < width; ++x, from += 4)
            row[size_t(x)] = load_be32(from);
        (void)tile_grid_put_row(&layer->color_plane, int16_t(y), 0, int16_t(width), row.data());
    }
    layer->h = 0;
    layer->v = 0;
    layer->bounds = OktRect{0, 0, int16_t(height), int16_t(width)};
    return layer;
}

bool append_body_rows(FloaterRecord* record, int32_t height, int32_t width, std::vector<uint8_t>& body)
{
    if (record == nullptr || height < 1 || width < 1)
        return false;
    // The start is kept as an offset because resize may move the storage; the write pointer is
    // taken after it. Bytes already in `body` stay in front.
    const size_t start = body.size();
    body.resize(start + size_t(height) * size_t(width) * 4u);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    uint8_t* to = body.data() + start;
    for (int32_t y = 0; y < height; ++y) {
        // A row that cannot be read is written as transparent pixels, so the body still gets
        // height x width x 4 bytes, the length layer_from_body_rows insists on.
        if (!tile_grid_get_row(&record->color_plane, int16_t(y), 0, int16_t(width), row.data()))
            std::fill(row.begin(), row.end(), kLibraryLayerTransparent);
        for (int32_t x = 0; x < width; ++x, to += 4)
            store_be32(to, row[size_t(x)]);
    }
    return true;
}

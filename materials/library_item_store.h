// materials/library_item_store.h: what the block libraries (portfolio,
// nozzles, patterns) share when they open their files, list their items and
// store a played-back body or make one: the open library file and its
// opening, the walk over the top-level items and their cell pictures, the
// library name's confinement, the library a played-back item goes to, and
// the body's pixel rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

struct FloaterRecord;
struct LibraryFloaterRecord;
struct PortfolioFile;
struct RecordAddress;

// The block library file `name` in (volume, folder) opened when its type is
// `file_type`; null when it cannot be opened or is of another kind.
PortfolioFile* open_library_of_type(const uint8_t* name, int16_t volume, int32_t folder, uint32_t file_type);

// The library file a kind has open: the file, its name (counted) and folder.
struct OpenLibraryFile {
    PortfolioFile* file = nullptr;
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
};
// Opens `name` in (volume, folder) when it is a library of `file_type`; then
// the file `library` had is closed and the new one, its name and folder
// taken. False leaves `library` as it was.
bool open_library_file_into(OpenLibraryFile& library, const uint8_t* name, int16_t volume, int32_t folder,
                            uint32_t file_type);
// Opens `name` in (volume, folder) as the kind's library through `open`;
// when it opens, `after` is told the library that was open before (its name,
// volume and folder). False when it does not open.
bool switch_open_library(const OpenLibraryFile& library, const uint8_t* name, int16_t volume, int32_t folder,
                         bool (*open)(const uint8_t* name, int16_t volume, int32_t folder),
                         void (*after)(const uint8_t* previous, int16_t volume, int32_t folder));
// True when a library is open and it lies in one of the legacy folders.
bool library_open_in_legacy_folder(const OpenLibraryFile& library);
// The open file when it is the file `name` (the same bytes) in (volume,
// folder); otherwise null.
PortfolioFile* library_file_if_open_as(const OpenLibraryFile& library, const uint8_t* name, int16_t volume,
                                       int32_t folder);

// Each top-level item of the block library `file` in file order, until the
// header's item count of them is seen or the file ends: its head record and
// address. `visit` returns false to stop the walk.
using TopLevelItemVisitor = bool (*)(void* context, const LibraryFloaterRecord& head,
                                     const RecordAddress& address);
void visit_top_level_items(PortfolioFile* file, TopLevelItemVisitor visit, void* context);
template <class Visit> void for_each_top_level_item(PortfolioFile* file, Visit visit)
{
    visit_top_level_items(
        file,
        [](void* context, const LibraryFloaterRecord& head, const RecordAddress& address) {
            return (*static_cast<Visit*>(context))(head, address);
        },
        &visit);
}
// The item's name (counted, at most 31 characters) into `out`.
void library_item_name(const LibraryFloaterRecord& head, uint8_t* out);
// A selector cell's 30 x 30 picture: rows and columns 1 to 30 of the item's
// 32 x 32 thumbnail record at `thumbnail`; null when that is not a thumbnail
// or memory runs out.
OktHandle library_thumbnail_cell(PortfolioFile* file, const RecordAddress& thumbnail);

// True when the counted `name` is a plain file name inside the folder
// (volume, folder): no folder part, no "..", no device, no link leading out.
// A name from a token or a body is checked before anything is opened or
// created by it.
bool library_name_confined(const uint8_t* name, int16_t volume, int32_t folder);

// The library file a played-back item is looked up in or stored into; what
// it opened is closed when it goes.
class PlaybackLibrary {
  public:
    PlaybackLibrary() = default;
    ~PlaybackLibrary();
    PlaybackLibrary(const PlaybackLibrary&) = delete;
    PlaybackLibrary& operator=(const PlaybackLibrary&) = delete;

    // `received` is the library name as the token gave it and `file_name`
    // its playback form; both must be plain names in the folder. `current`
    // is the open library when it is that file, used as it is; otherwise
    // the file is opened here and, when missing and `create_type` is not 0,
    // first created as a library of that type. False when there is none.
    bool open(const uint8_t* received, const uint8_t* file_name, int16_t volume, int32_t folder,
              PortfolioFile* current, uint32_t create_type);
    PortfolioFile* file() const { return file_; }
    bool opened_here() const { return opened_here_; }

  private:
    PortfolioFile* file_ = nullptr;
    bool opened_here_ = false;
};

// A transparent layer of height x width whose rows are the body's pixels
// from byte `rows_at` (big-endian 32-bit words, row by row); null when the
// body is not exactly rows_at + height x width x 4 bytes or memory runs out.
FloaterRecord* layer_from_body_rows(const uint8_t* body, size_t size, size_t rows_at, int32_t height,
                                    int32_t width);
// Appends the record's colour rows (height x width, big-endian words) to
// `body`; false when memory runs out.
bool append_body_rows(FloaterRecord* record, int32_t height, int32_t width, std::vector<uint8_t>& body);

// materials/paper_library.cpp: opening the paper library, its thumbnails,
// choosing and announcing the current paper, and adding papers to it or to
// another library by name.
#include "materials/paper_library.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "materials/collaboration_services.h"
#include "materials/library_body.h"
#include "materials/library_dialog.h"
#include "materials/library_kinds.h"
#include "materials/library_lookup.h"
#include "materials/paper_grain.h"
#include "materials/paper_library_internal.h"
#include "materials/paper_texture_maker.h"
#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "raster/pixmap.h"
#include "raster/tile_store.h"
#include "script/command_dispatch.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/dialog_files.h"
#include "shell/general_prefs.h"
#include "shell/loop_services.h"
#include "shell/program_folder.h"
#include "shell/res_file_scope.h"
#include "toolkit/counted_string.h"
#include "toolkit/path_confinement.h"
#include "toolkit/recorded_paths.h"

namespace {

// read_only belongs to the library open now and is set anew with each one accepted.
// suppress_selection is up only while restore_previous_paper works, so that its own reloads are
// not recorded as choices.
struct PaperLibraryState {
    bool read_only = false;
    bool suppress_selection = false;
};
PaperLibraryState g_paper_library;

void store_counted(uint8_t* to, size_t capacity, const uint8_t* from)
{
    // Cuts the name to capacity - 1 characters and clears the rest of the field. The field is
    // cleared before the copy, so from must not point into to.
    const size_t n = std::min<size_t>(from[0], capacity - 1);
    std::memset(to, 0, capacity);
    std::memcpy(to + 1, from + 1, n);
    to[0] = uint8_t(n);
}

int16_t paper_count_in(int16_t file, OktResType type)
{
    ResFileScope guard;
    // The count covers the current resource file alone, so the file asked about has to be made
    // current first.
    OktUseResFile(file);
    return OktCount1Resources(type);
}

void flush_paper_library(int16_t file)
{
    if (file > 0 && !g_paper_library.read_only)
        OktUpdateResFile(file);
}

// Takes the resource out of its file and disposes of it; false (the
// handle left to the file) when the file keeps it.
bool remove_resource(OktHandle h)
{
    OktRemoveResource(h);
    // The error must be read straight after the call it belongs to, since the next resource call
    // sets it again.
    if (OktResError() != 0)
        return false;
    OktDisposeHandle(h);
    return true;
}

// Adds `h` (taken over) to the current resource file under type, id and
// name and writes it. False when the file refused either step: then nothing
// of it stays in the file's map, which must never keep a handle that is
// disposed here.
bool add_written_resource(OktHandle h, OktResType type, int16_t id, const uint8_t* name)
{
    OktAddResource(h, type, id, name);
    if (OktResError() != 0) {
        OktDisposeHandle(h);
        return false;
    }
    OktWriteResource(h);
    if (OktResError() != 0) {
        OktRemoveResource(h);
        OktDisposeHandle(h);
        return false;
    }
    // The bytes are in the file by now. Detaching cuts the handle loose but keeps the file's
    // entry, so disposing of the handle does not take the resource out again.
    OktDetachResource(h);
    // A handle the file would not let go of is the file's now.
    if (OktResError() == 0)
        OktDisposeHandle(h);
    return true;
}

} // namespace

// ---- Names

bool paper_names_equal_ignoring_case(const uint8_t* a, const uint8_t* b)
{
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i) {
        // Only A to Z are folded. Bytes above 127, such as accented letters, must match exactly.
        const auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool confine_paper_library_name(const uint8_t* name, int16_t volume, int32_t folder)
{
    if (name == nullptr || name[0] == 0)
        return false;
    char path[1024];
    if (!build_folder_path(nullptr, volume, folder, path, sizeof path))
        return false;
    std::string out;
    // Counted names have no closing zero, so the view starts after the length byte and takes its
    // length from it. The joined path in out is not used; only the verdict counts.
    const std::string_view bare(reinterpret_cast<const char*>(name + 1), name[0]);
    return confine_recorded_name(path, bare, &out) == PathRefusal::kNone;
}

// ---- Queries

const uint8_t* paper_library_name()
{
    return current_paper().library_name;
}

int16_t paper_library_volume()
{
    return current_paper().library_volume;
}

int32_t paper_library_folder()
{
    return current_paper().library_folder;
}

int16_t paper_library_file()
{
    // A value of 0 or less means that no library is open; it is -1 before the first one.
    return current_paper().library_file;
}

const uint8_t* current_paper_name()
{
    return current_paper().paper_name;
}

bool paper_library_read_only()
{
    return g_paper_library.read_only;
}

bool paper_selection_suppressed()
{
    return g_paper_library.suppress_selection;
}

// ---- Opening

bool open_paper_library_file(const uint8_t* name, int16_t volume, int32_t folder)
{
    if (name == nullptr || name[0] == 0)
        return false;
    // Checked before the file system sees the name, so a refused name is never opened. It gets the
    // same alert as a file that will not open.
    if (!confine_paper_library_name(name, volume, folder)) {
        set_alert_param(1, name);
        (void)alert_message(kPaperAlertCannotOpenLibrary);
        return false;
    }
    CurrentPaper& paper = current_paper();
    // Remembered so that the old library is closed only after the new one has been accepted.
    const int16_t previous = paper.library_file;
    int16_t file = -1;
    {
        ResFileScope guard;
        // Writing is tried first, because adding papers and keeping thumbnails need it. A file
        // that refuses is still usable read-only.
        file = OktHOpenResFile(volume, folder, name, kOktResReadWrite);
        if (file == -1)
            file = OktHOpenResFile(volume, folder, name, kOktResReadOnly);
    }
    if (file == -1) {
        set_alert_param(1, name);
        (void)alert_message(kPaperAlertCannotOpenLibrary);
        return false;
    }
    // A file open already (read-only elsewhere) keeps how it was opened first.
    const bool read_only = !OktResFileWritable(file);
    bool is_32bit = false;
    // 8-bit papers decide: a file with both kinds counts as an 8-bit library, and the 32-bit flag
    // is set only when there are no 8-bit papers at all.
    if (paper_count_in(file, kPaper8BitType) == 0) {
        if (paper_count_in(file, kPaper32BitType) == 0) {
            // Not a paper library: the previous one stays open and current.
            if (file != previous) {
                ResFileScope guard;
                OktCloseResFile(file);
            }
            (void)alert_message(kPaperAlertNotPaperLibrary);
            return false;
        }
        is_32bit = true;
    }
    // Opening a file that is open already can return the same reference number. Closing it then
    // would close the library just accepted, hence the comparison.
    if (previous > 0 && previous != file) {
        ResFileScope guard;
        OktCloseResFile(previous);
    }
    // Past every check, so a refusal above leaves the old library whole. File number and 32-bit
    // flag must change together, because load_paper uses the flag to pick the resource type it
    // looks for in this file.
    paper.library_file = file;
    store_counted(paper.library_name, sizeof paper.library_name, name);
    paper.library_volume = volume;
    paper.library_folder = folder;
    paper.library_is_32bit = is_32bit ? 1 : 0;
    g_paper_library.read_only = read_only;
    command_change_flags |= kPaperChangeBit;
    return true;
}

bool open_paper_library_at_startup(const char* name)
{
    uint8_t counted[256] = {};
    cstr_to_pstr(name, counted);
    if (!open_paper_library_file(counted, program_folder.volume, program_folder.dirID))
        return false;
    // With no previous library given, a declined transfer has no file to go back to and restores
    // at most the paper.
    reload_current_paper(nullptr, 0, 0);
    return true;
}

void open_paper_library()
{
    CountedString previous{};
    // Copied because opening overwrites the current library's name, and select_paper may need the
    // old one to go back to.
    pstr_copy(previous, paper_library_name());
    const int16_t volume = paper_library_volume();
    const int32_t folder = paper_library_folder();
    int16_t chosen_volume = 0;
    int32_t chosen_folder = 0;
    CountedString name{};
    if (!open_library_dialog(kPaperLibraryKind, &chosen_volume, &chosen_folder, name))
        return;
    if (open_paper_library_file(name, chosen_volume, chosen_folder))
        reload_current_paper(previous, volume, folder);
}

void reopen_default_paper_library()
{
    // Acts only while the open library lies in a legacy folder. The library named in the
    // preferences is then opened from the program folder instead.
    if (!is_legacy_library_folder(paper_library_volume(), paper_library_folder()))
        return;
    CountedString name{};
    cstr_to_pstr(general_prefs().paper_library, name);
    if (open_paper_library_file(name, program_folder.volume, program_folder.dirID))
        reload_current_paper(nullptr, 0, 0);
}

void reload_current_paper(const uint8_t* previous_library, int16_t volume, int32_t folder)
{
    CountedString remembered{};
    // The name as it is before the thumbnails and the selector are redone. select_paper gets it as
    // the paper to return to, beside the name that is current afterwards.
    pstr_copy(remembered, current_paper_name());
    build_paper_thumbnails();
    refresh_paper_selector();
    if (!g_paper_library.suppress_selection)
        select_paper(paper_library_name(), current_paper_name(), remembered, previous_library, volume,
                     folder);
    command_change_flags |= kPaperChangeBit;
}

// ---- Thumbnails

OktHandle make_paper_thumbnail()
{
    PixelMapHandle map = pixmap_new(kPaperThumbnailSide, kPaperThumbnailSide);
    if (map == nullptr)
        return nullptr;
    // The pixels follow the map's header without gaps, one 32-bit word each, so row r starts at r
    // x kPaperThumbnailSide. The pointer holds only while the map's block stays in place; the loop
    // makes no allocation that could move it.
    auto* pixels = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(*map) + sizeof(PixelMapHeader));
    for (int16_t row = 0; row < kPaperThumbnailSide; ++row)
        get_paper_grain_row32(row, 0, kPaperThumbnailSide, pixels + row * kPaperThumbnailSide);
    return map;
}

void build_paper_thumbnails()
{
    const int16_t file = paper_library_file();
    if (file <= 0)
        return;
    // A read-only library keeps the thumbnails it has.
    if (g_paper_library.read_only)
        return;
    ResFileScope guard;
    // A missing thumbnail is drawn from the grain buffer, so its paper is really loaded, with the
    // settings of the moment. After such a pass the buffer holds the last paper loaded here, which
    // need not be the chosen one.
    OktUseResFile(file);
    const int16_t papers = OktCount1Resources(kPaper8BitType);
    for (int16_t index = 1; index <= papers; ++index) {
        int16_t id = 0;
        CountedString name{};
        OktHandle paper = library_resource_at(kPaper8BitType, index, false, &id, name);
        if (paper == nullptr)
            continue;
        // Paper and thumbnail belong together by id. The name is compared as well, because an id
        // can have passed to another paper; such a thumbnail is replaced.
        OktHandle thumbnail = library_resource_unloaded(kPaperThumbnailType, id);
        if (thumbnail != nullptr) {
            int16_t thumb_id = 0;
            OktResType thumb_type = 0;
            CountedString thumb_name{};
            OktGetResInfo(thumbnail, &thumb_id, &thumb_type, thumb_name);
            if (pstr_equal(thumb_name, name))
                continue;
            // If the file keeps the old thumbnail, no new one is added, so two never share an id.
            if (!remove_resource(thumbnail))
                continue;
        }
        OktUseResFile(file);
        if (!load_paper(name)) {
            OktUseResFile(file);
            continue;
        }
        // Made current again after the load, because add_written_resource adds to whichever file
        // is current.
        OktUseResFile(file);
        OktHandle made = make_paper_thumbnail();
        if (made == nullptr)
            continue;
        (void)add_written_resource(made, kPaperThumbnailType, id, name);
    }
    // Thumbnails of papers that are gone, last first.
    for (int16_t index = OktCount1Resources(kPaperThumbnailType); index >= 1; --index) {
        // Removing a resource moves the later ones down by one. Going backwards, those were
        // visited already: taking out number 3 of 5 only renumbers 4 and 5.
        int16_t id = 0;
        CountedString name{};
        OktHandle thumbnail = library_resource_at(kPaperThumbnailType, index, false, &id, name);
        if (thumbnail == nullptr)
            continue;
        OktHandle paper = library_resource_unloaded(kPaper8BitType, id);
        if (paper != nullptr) {
            OktReleaseResource(paper);
            continue;
        }
        (void)remove_resource(thumbnail);
    }
    // Written once after both passes, not after each thumbnail.
    OktUpdateResFile(file);
}

// ---- Choosing

void set_paper(int16_t index)
{
    CPaperSelector* selector = paper_selector();
    if (selector == nullptr)
        return;
    const uint8_t* cell_name = selector->GetCellName(index);
    if (cell_name == nullptr)
        return;
    CountedString name{};
    CountedString remembered{};
    // Copied because the selector owns the cell's text, and the name is still needed after the
    // load and the redraws.
    pstr_copy(name, cell_name);
    pstr_copy(remembered, current_paper_name());
    CurrentPaper& paper = current_paper();
    paper.scale = 0x10000;
    paper.contrast = 0x10000;
    paper.brightness = 0x8000;
    paper.inverted = 0;
    const bool loaded = load_paper(name);
    OktInitCursor();
    // After a failed load the old name stays, and pushing it below sets the name control back to
    // it.
    if (loaded)
        store_counted(paper.paper_name, sizeof paper.paper_name, name);
    set_state_flag(kStatePaperInvert, paper.inverted, true);
    set_state_text(kStatePaperName, paper.paper_name, true);
    redraw_state_objects(kStatePaperPreview, true);
    if (!g_paper_library.suppress_selection)
        select_paper(paper_library_name(), name, remembered, nullptr, 0, 0);
}

namespace {

// The stored bytes of the named paper of the open library, for a body.
bool make_paper_body(const uint8_t* item, std::vector<uint8_t>& body)
{
    const int16_t file = paper_library_file();
    if (file <= 0)
        return false;
    ResFileScope guard;
    OktUseResFile(file);
    // Found without its data, so that size limit and memory can be settled before anything is
    // read. Loading goes back on at once, since the switch is global.
    OktSetResLoad(false);
    OktHandle resource = OktGet1NamedResource(kPaper8BitType, item);
    OktSetResLoad(true);
    if (resource == nullptr)
        return false;
    const int32_t size = OktSizeResource(resource);
    // The size is tested before the cache is asked to give way, so a paper beyond the limit costs
    // no tiles.
    if (size <= 0 || size > kMaxPaperBodySize || !tile_cache_make_room(size)) {
        OktReleaseResource(resource);
        (void)alert_message(kPaperAlertNoMemory);
        return false;
    }
    OktLoadResource(resource);
    // The handle may stay empty or come up short when the read fails. Copying size bytes from it
    // is allowed only after this test.
    if (*resource == nullptr || OktGetHandleSize(resource) < size) {
        OktReleaseResource(resource);
        (void)alert_message(kPaperAlertNoMemory);
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
    // The body is a copy, so the resource can go back to its file straight away.
    body.assign(bytes, bytes + size);
    OktReleaseResource(resource);
    return true;
}

// The declined transfer: the previous library and paper again, nothing
// recorded.
void restore_previous_paper(const uint8_t* previous_paper, const uint8_t* previous_library,
                            int16_t previous_volume, int32_t previous_folder)
{
    // Reopening the library runs reload_current_paper, which would otherwise select and record
    // again from inside a declined selection. Each way out has to clear the flag, the failing one
    // included.
    g_paper_library.suppress_selection = true;
    current_paper().scale = 0x10000;
    // The library is reopened only when its name, volume or folder differs; otherwise the paper
    // alone is put back.
    if (previous_library != nullptr &&
        (!pstr_equal(previous_library, paper_library_name()) || previous_volume != paper_library_volume() ||
         previous_folder != paper_library_folder())) {
        if (!open_paper_library_file(previous_library, previous_volume, previous_folder)) {
            g_paper_library.suppress_selection = false;
            // The earlier library cannot be had again, so playback is told to stop instead of
            // going on with the wrong papers.
            playback_state().abort = 1;
            return;
        }
        reload_current_paper(nullptr, 0, 0);
    }
    if (previous_paper != nullptr && !pstr_equal(previous_paper, current_paper_name()))
        (void)load_paper_with_defaults(previous_paper);
    g_paper_library.suppress_selection = false;
    OktInitCursor();
}

} // namespace

// Records the choice of a paper in two steps: the paper's own bytes where the embedding asks for
// them, through make_paper_body, then the texture change. A cancelled transfer goes back to the
// previous library and paper, so callers pass both as copies taken before the change.
void select_paper(const uint8_t* library, const uint8_t* paper, const uint8_t* previous_paper,
                  const uint8_t* previous_library, int16_t previous_volume, int32_t previous_folder)
{
    CountedString recorded{};
    // library_name_for_recording rewrites the buffer it gets, and library may be the current
    // paper's own field, so it works on a copy.
    pstr_copy(recorded, library);
    library_name_for_recording(recorded);
    const LibraryEmbedKind embed{
        kPaperCollaborationKind, kTokenPaperBody, kPaperAlertTransferTime, false, kItemBytes,
        make_paper_body};
    switch (embed_library_item(embed, recorded, paper, previous_paper != nullptr)) {
    case LibraryEmbedResult::Cancelled:
        restore_previous_paper(previous_paper, previous_library, previous_volume, previous_folder);
        return;
    case LibraryEmbedResult::Failed:
        return;
    case LibraryEmbedResult::NotNeeded:
    case LibraryEmbedResult::Recorded:
        break;
    }
    // Reached only when the bytes were recorded or not needed. After a cancelled or failed
    // transfer no texture change is recorded.
    record_texture_change(nullptr, recorded, paper);
}

// ---- Adding

bool paper_body_is_whole(const uint8_t* body, size_t size, bool is_32bit)
{
    if (body == nullptr || size < kPaperHeaderSize || size > size_t(kMaxPaperBodySize))
        return false;
    const PaperHeader header = read_paper_header(body, !is_32bit);
    // Worked out in 64 bits, because the largest header, 65535 x 65535 x 4, comes to about 17
    // billion bytes. The size must match exactly: an 8-bit paper of 64 x 64 starting at 22 takes
    // 22 + 4096 = 4118 bytes, and 4119 is refused, although paper_resource_fits alone would accept
    // it.
    const uint64_t pixels = uint64_t(header.width) * uint64_t(header.rows) * (is_32bit ? 4u : 1u);
    return uint64_t(header.first_row) + pixels == uint64_t(size) &&
           paper_resource_fits(header, size, is_32bit);
}

bool load_paper_from_library(bool test_only, const uint8_t* library, int16_t volume, int32_t folder,
                             const uint8_t* paper, OktHandle resource)
{
    // Ends a refused call: the paper handed in is disposed of, so the caller has nothing to clean
    // up. It may be used only while the handle is still this function's own.
    const auto give_up = [&] {
        if (resource != nullptr)
            OktDisposeHandle(resource);
        return false;
    };
    if (library == nullptr || paper == nullptr || paper[0] == 0)
        return give_up();
    CountedString file_name{};
    pstr_copy(file_name, library);
    // Converted before it is confined, so that the check sees the very name that will be opened.
    library_name_for_playback(file_name, kPaperLibraryFileType);
    // A name from a token or a body: a plain file name in the folder.
    if (!confine_paper_library_name(file_name, volume, folder))
        return give_up();
    if (!test_only) {
        // The body is checked before any file is opened or created, so a damaged one leaves no
        // empty library behind. It is read as an 8-bit paper, the type it is stored under below.
        if (resource == nullptr || *resource == nullptr ||
            !paper_body_is_whole(reinterpret_cast<const uint8_t*>(*resource),
                                 size_t(OktGetHandleSize(resource)), false))
            return give_up();
    }
    // All three must match, since libraries in different folders can share a name. A match uses
    // the reference that is open already.
    const bool current = paper_library_file() > 0 && pstr_equal(file_name, paper_library_name()) &&
                         volume == paper_library_volume() && folder == paper_library_folder();
    ResFileScope guard;
    int16_t file = current ? paper_library_file() : -1;
    bool opened_here = false;
    if (!current) {
        file = OktHOpenResFile(volume, folder, file_name, kOktResReadWrite);
        if (file == -1) {
            if (test_only)
                return false;
            // Only a real addition creates a missing library; a test simply answers false.
            if (create_resource_file_at(file_name, volume, folder, kPaperLibraryFileType,
                                        kPaperLibraryCreator) != 0)
                return give_up();
            file = OktHOpenResFile(volume, folder, file_name, kOktResReadWrite);
            if (file == -1)
                return give_up();
        }
        // The open can return the current library's reference even though the names did not match.
        // That file must stay open, so it does not count as opened here.
        opened_here = file != paper_library_file();
    }
    if (current && g_paper_library.read_only && !test_only)
        return give_up();
    const auto close_here = [&] {
        if (opened_here)
            OktCloseResFile(file);
    };
    OktUseResFile(file);
    OktSetResLoad(false);
    OktHandle found = OktGet1NamedResource(kPaper8BitType, paper);
    OktSetResLoad(true);
    // A paper of that name is kept as it is. The new body is dropped, and the answer is still
    // true, because the library holds the paper asked for.
    if (found != nullptr) {
        OktReleaseResource(found);
        close_here();
        if (resource != nullptr)
            OktDisposeHandle(resource);
        return true;
    }
    if (test_only) {
        close_here();
        return false;
    }
    int16_t id = 0;
    // The id offered is unused but may lie below the range for added papers, so it is asked for
    // again, up to 64 times. If none fits, the paper is refused, not stored under a low id.
    for (int tries = 0; tries < 64; ++tries) {
        id = OktUnique1ID(kPaper8BitType);
        if (id >= kFirstAddedPaperId)
            break;
    }
    if (id < kFirstAddedPaperId) {
        close_here();
        return give_up();
    }
    OktUseResFile(file);
    // add_written_resource has taken the handle over, also when it fails. Calling give_up here
    // would dispose of it a second time.
    if (!add_written_resource(resource, kPaper8BitType, id, paper)) {
        close_here();
        return false;
    }
    OktUpdateResFile(file);
    close_here();
    // Only the open library has thumbnails and a selector on show; another file needs no refresh.
    if (current)
        reload_current_paper(nullptr, 0, 0);
    return true;
}

bool store_new_paper(OktHandle resource, const uint8_t* name)
{
    const int16_t file = paper_library_file();
    if (file <= 0 || resource == nullptr || g_paper_library.read_only) {
        if (resource != nullptr)
            OktDisposeHandle(resource);
        (void)alert_message(kPaperAlertNotAdded);
        return false;
    }
    OktHandle old = nullptr;
    {
        ResFileScope guard;
        OktUseResFile(file);
        OktSetResLoad(false);
        // Looked up without its data, because the old paper is needed only as something to ask
        // about and later remove. The handle stays the file's own.
        old = OktGet1NamedResource(kPaper8BitType, name);
        OktSetResLoad(true);
    }
    if (old != nullptr) {
        set_alert_param(1, name);
        // Answer 2 declines the replacement: the new paper is disposed of and the old one stays
        // untouched.
        if (caution_alert_message(kPaperAlertReplacePaper) == 2) {
            OktDisposeHandle(resource);
            return false;
        }
    }
    bool stored = false;
    {
        ResFileScope guard;
        OktUseResFile(file);
        // The new paper goes in first; the old one of that name leaves only
        // once the new one is in the file, so a failed store loses nothing.
        const int16_t id = OktUnique1ID(kPaper8BitType);
        // For a moment the file holds two papers of the same name under different ids. The old one
        // is therefore removed through its handle, not by another search for the name.
        stored = add_written_resource(resource, kPaper8BitType, id, name);
        if (!stored) {
            (void)alert_message(kPaperAlertNotAdded);
        } else if (old != nullptr) {
            OktUseResFile(file);
            (void)remove_resource(old);
        }
        OktUpdateResFile(file);
    }
    // The new paper has a new id, so the rebuild draws its thumbnail and drops that of the
    // replaced paper. After a failed store the thumbnails are checked without a new selection.
    if (stored)
        reload_current_paper(nullptr, 0, 0);
    else
        build_paper_thumbnails();
    flush_paper_library(file);
    return stored;
}

// ---- Commands

namespace {

bool open_paper_library_routine(const CommandCall&)
{
    // open_paper_library reports nothing back, so the routine answers true for a cancelled dialog
    // as well.
    open_paper_library();
    return true;
}

bool capture_texture_routine(const CommandCall&)
{
    capture_texture();
    return true;
}

bool make_paper_texture_routine(const CommandCall&)
{
    make_paper_texture_command();
    return true;
}

bool set_paper_routine(const CommandCall& call)
{
    // The command's value is the selector cell's index; set_paper ignores one for which the
    // selector has no name.
    set_paper(int16_t(call.value));
    return true;
}

// After the mover for papers (the command runs the mover first): the
// library's contents may have changed.
bool paper_mover_routine(const CommandCall&)
{
    reload_current_paper(nullptr, 0, 0);
    return true;
}

int16_t open_paper_library_reference()
{
    // Turns 0 and every negative value into -1, so that callers have a single sign for no open
    // library.
    return paper_library_file() > 0 ? paper_library_file() : int16_t(-1);
}

} // namespace

void bind_paper_library_commands()
{
    // The strings are the keys under which the dispatcher finds the routines and must match its
    // names exactly. The last call hands over a function instead of a file number, because the
    // open library changes while the program runs.
    bind_command_routine("open_paper_library", open_paper_library_routine);
    bind_command_routine("capture_texture", capture_texture_routine);
    bind_command_routine("make_paper_texture_command", make_paper_texture_routine);
    bind_command_routine("set_paper", set_paper_routine);
    bind_command_routine("paper_mover", paper_mover_routine);
    register_open_resource_library(kLibraryKindPaper, open_paper_library_reference);
}

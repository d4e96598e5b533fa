/*
 * Queues files handed to the program and opens them one after another, each by its type. A call
 * that finds the queue idle runs the opening loop itself; a call made from inside an opener only
 * adds its entry, and the loop already running picks it up. The shared read index holds this
 * together, since it moves on only after an opener returns. Paths are first turned into a name,
 * volume and folder, then take the same route.
 */
#include "shell/file_open_queue.h"

#include <cstring>

#include "brush/brush_looks.h"
#include "fileio/document_commands.h"
#include "fileio/file_routing.h"
#include "fileio/printing.h"
#include "materials/gradation_library.h"
#include "materials/weave_library.h"
#include "platform/okt_files.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/startup_services.h"

FileOpenQueue file_open_queue;

namespace {

FileOpener g_opener = open_file_by_type;

// File types that are never opened as documents; open_file_by_type has a branch for only some of
// them and does nothing with the rest.
constexpr uint32_t kLibraryTypes[] = {
    OktFourCC("QWSE"), OktFourCC("QWPB"), OktFourCC("QWBL"), OktFourCC("QWGZ"),
    OktFourCC("QWPF"), OktFourCC("QWPP"), OktFourCC("P4SD"), OktFourCC("QWWZ"),
    OktFourCC("NOZL"), OktFourCC("PATL"), OktFourCC("PICD"),
};
constexpr int16_t kAlertLibraryNotPrintable = 44;
constexpr uint32_t kLookLibraryType = OktFourCC("QWBL");

bool is_library_type(uint32_t type)
{
    for (uint32_t library : kLibraryTypes)
        if (type == library)
            return true;
    return false;
}

uint32_t file_type_of(const FileOpenEntry& entry)
{
    uint8_t name[256];
    // The look-up takes a writable name, so it gets a copy and the queued entry stays unchanged.
    std::memcpy(name, entry.name, size_t(entry.name[0]) + 1);
    OktCatInfo info;
    info.name = name;
    info.volume = entry.volume;
    info.dirID = entry.folder_id;
    info.index = 0;
    // A failed look-up is not reported here; the file goes on with the unknown type.
    return OktPBGetCatInfoSync(&info) == kOktNoErr ? info.fileType : kOktUnknownType;
}

// Index 255 is the last slot and 256 is slot 0 again. As 256 divides the range of a 32-bit index,
// the slots stay in step even when the index itself wraps.
FileOpenEntry& slot(uint32_t index)
{
    return file_open_queue.entries[index % kFileOpenQueueSlots];
}

} // namespace

void set_file_opener(FileOpener opener)
{
    g_opener = opener ? opener : open_file_by_type;
}

bool queue_open_file(const uint8_t* name, int16_t volume, int32_t folder_id, bool print,
                     uint8_t* print_dialog_pending)
{
    FileOpenQueue& q = file_open_queue;
    // The unsigned difference is the number of unread entries, right even after a wrap: write 2
    // less read 0xFFFFFFFE is 4.
    if (!name || name[0] == 0 || q.write_index - q.read_index >= kFileOpenQueueSlots)
        return false;
    const uint32_t old_write = q.write_index;
    FileOpenEntry& entry = slot(old_write);
    entry = FileOpenEntry{};
    entry.volume = volume;
    entry.folder_id = folder_id;
    std::memcpy(entry.name, name, size_t(name[0]) + 1);
    ++q.write_index;
    // Unequal means entries were unread before this one. While entry 5 is being opened, read is 5
    // and write 6; a nested call stores at 6, makes write 7 and returns, and the outer loop opens
    // it next.
    if (q.read_index != old_write)
        return true; // an opening run is under way and takes this one too
    while (q.read_index != q.write_index) {
        // A copy: the opener may queue more files, which never reach this
        // slot while it is unread, but the copy keeps the entry steady anyway.
        const FileOpenEntry current = slot(q.read_index);
        g_opener(current, print, print_dialog_pending);
        // Moved on only after the opener returns. Any earlier, a nested call would take the queue
        // for idle and start a second loop inside the first.
        ++q.read_index;
    }
    return true;
}

bool queue_open_path(const char* path, bool print, uint8_t* print_dialog_pending)
{
    if (!path)
        return false;
    const char* slash = std::strrchr(path, '/');
    if (std::strlen(slash ? slash + 1 : path) > 255) {
        // A name that does not fit an entry is refused, not cut.
        report_cannot_open_path(path, kOktBadName);
        return false;
    }
    OktFileReply reply;
    const OktErr error = OktPathToFileReply(path, &reply);
    if (error != kOktNoErr || !reply.good) {
        report_cannot_open_path(path, error);
        return false;
    }
    int16_t volume = 0;
    int32_t folder_id = 0;
    // The reply's reference number is resolved to a volume and folder here, because entries store
    // those two.
    if (OktGetWDInfo(reply.vRefNum, &volume, &folder_id, nullptr) != kOktNoErr)
        return false;
    return queue_open_file(reply.fName, volume, folder_id, print, print_dialog_pending);
}

void open_file_by_type(const FileOpenEntry& entry, bool print, uint8_t* print_dialog_pending)
{
    const uint32_t type = file_type_of(entry);
    // Library files end in this block whether or not they could be opened; none is tried as a
    // document.
    if (is_library_type(type)) {
        if (print)
            (void)alert_message(kAlertLibraryNotPrintable);
        else if (type == kLookLibraryType && open_look_library(entry.volume, entry.folder_id, entry.name))
            refresh_look_selector();
        else if (type == kWeaveLibraryFileType &&
                 open_weave_library_file(entry.name, entry.volume, entry.folder_id))
            refresh_weave_selector();
        else if (type == kGradationLibraryFileType)
            open_gradation_library_named(entry.name, entry.volume, entry.folder_id);
        return;
    }
    OktFileSpec spec;
    spec.volume = entry.volume;
    spec.parID = entry.folder_id;
    std::memcpy(spec.name, entry.name, size_t(entry.name[0]) + 1);
    if (!open_document_and_show(&spec, false) || !print)
        return;
    // The document just shown is taken to be the front one, and is fetched before printing so that
    // the same one is closed afterwards.
    DocumentRecord* document = front_document();
    // The flag is passed to this print and cleared after it, so later files sharing the flag print
    // with false. With `print` set, the pointer must not be null.
    print_document(*print_dialog_pending != 0);
    close_document(document);
    *print_dialog_pending = 0;
}

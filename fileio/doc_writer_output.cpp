// fileio/doc_writer_output.cpp: the output file of a save, written beside
// the document and renamed over it only when it is complete and on disk.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "fileio/doc_writer.h"
#include "platform/okt_files.h"
#include "platform/plat_atomic_write.h"
#include "platform/plat_codepage.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "toolkit/buffered_file.h"

namespace {

constexpr int64_t kSmallVolume = 0x200000;
constexpr int64_t kSmallVolumeSlack = 0x10000;
// Bytes written between two hand-overs to the disk: large enough for few
// calls, small enough for the disk to start early.
constexpr int32_t kWritebackStep = 8 << 20;

struct OutputFile {
    BufferedFile file;
    bool open = false;
    bool same_kind = false;
    // Makes, owns and finally renames the temporary file the buffered file writes.
    PlatAtomicWriter replacement;
    int32_t handed_to_disk = 0; // file bytes stream_output_file has handed over
};

OutputFile g_output;

// The UTF-8 path of the document's file, or false.
bool document_path(const DocumentRecord* document, std::string* out)
{
    const uint8_t length = document->file_name[0];
    char buffer[4096];
    if (length == 0 ||
        OktGetFullPath(document->file_volume, document->file_parent, nullptr, buffer, sizeof buffer) != 0)
        return false;
    std::string folder, name;
    if (!plat_system_to_utf8(buffer, std::strlen(buffer), &folder) ||
        !plat_system_to_utf8(reinterpret_cast<const char*>(document->file_name + 1), length, &name))
        return false;
    *out = folder + "/" + name;
    return true;
}

// The alert for a temporary file that could not be made.
int16_t creation_alert(int err)
{
    if (err == EMFILE || err == ENFILE)
        return kAlertDocTooManyFiles;
    return err == ENOSPC || err == EDQUOT ? kAlertDocDiskFull : kAlertDocCannotCreate;
}

// Opens the replacement's temporary file as the framework file the buffered
// file writes through.
OktErr open_temp(const std::string& temp, int16_t* ref)
{
    bool exact = true;
    const std::string system_path = plat_utf8_to_system(temp, &exact);
    OktFileReply reply;
    if (!exact)
        return kOktBadName;
    if (const OktErr err = OktPathToFileReply(system_path.c_str(), &reply))
        return err;
    return OktHOpen(reply.vRefNum, 0, reply.fName, kOktPermWrite, ref);
}

void close_output_handle()
{
    if (g_output.open) {
        OktParamBlock pb;
        pb.refNum = g_output.file.pb.refNum;
        OktPBCloseSync(&pb);
        g_output.open = false;
    }
}

} // namespace

bool create_output_file(DocumentRecord* document, int32_t bytes_needed, uint32_t file_type, uint32_t creator)
{
    discard_output_file();
    int64_t need = bytes_needed < 0 ? -int64_t(bytes_needed) : int64_t(bytes_needed);
    std::string path;
    if (!document_path(document, &path)) {
        alert_message(kAlertDocCannotCreate);
        return false;
    }
    if (const int err = g_output.replacement.open(path)) {
        alert_message(creation_alert(err));
        return false;
    }
    const std::string& target = g_output.replacement.target();
    g_output.same_kind = false;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        need = need > existing.st_size ? need - existing.st_size : 0;
        OktCatInfo info;
        uint8_t counted[256];
        std::memcpy(counted, document->file_name, document->file_name[0] + 1u);
        info.name = counted;
        info.volume = document->file_volume;
        info.dirID = document->file_parent;
        g_output.same_kind =
            OktPBGetCatInfoSync(&info) == 0 && info.fileType == file_type && info.creator == creator;
    }
    struct statvfs space {};
    if (::statvfs(std::filesystem::path(target).parent_path().c_str(), &space) == 0) {
        // On a volume smaller than 2 MB the estimate is held to the volume less 64 KB.
        const int64_t total = int64_t(space.f_blocks) * int64_t(space.f_frsize);
        if (total < kSmallVolume)
            need = std::min(need, std::max<int64_t>(total - kSmallVolumeSlack, 0));
        if (int64_t(space.f_bavail) * int64_t(space.f_frsize) < need) {
            discard_output_file();
            alert_message(kAlertDocDiskFull);
            return false;
        }
    }
    int16_t ref = 0;
    if (const OktErr err = open_temp(g_output.replacement.temp_path(), &ref)) {
        discard_output_file();
        alert_message(err == kOktTooManyFiles ? kAlertDocTooManyFiles : kAlertDocCannotWrite);
        return false;
    }
    g_output.file = BufferedFile{};
    g_output.file.pb.refNum = ref;
    g_output.open = true;
    g_output.handed_to_disk = 0;
    return true;
}

void stream_output_file()
{
    // The buffered file's position counts the bytes that reached the kernel.
    const int32_t written = g_output.file.pb.posOffset;
    if (!g_output.open || written - g_output.handed_to_disk < kWritebackStep)
        return;
    g_output.replacement.start_writeback(size_t(written));
    g_output.handed_to_disk = written;
}

BufferedFile* output_file()
{
    return g_output.open ? &g_output.file : nullptr;
}

bool output_replaces_same_kind()
{
    return g_output.same_kind;
}

bool commit_output_file()
{
    if (!g_output.open)
        return false;
    g_output.file.Flush();
    const bool written = g_output.file.stickyError == 0;
    close_output_handle();
    if (!written || g_output.replacement.commit() != 0) {
        discard_output_file();
        return false;
    }
    return true;
}

void discard_output_file()
{
    close_output_handle();
    g_output.replacement.discard();
}

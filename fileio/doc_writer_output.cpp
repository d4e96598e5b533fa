// fileio/doc_writer_output.cpp: the output file of a save, written beside
// the document and renamed over it only when it is complete and on disk.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "fileio/doc_writer.h"
#include "platform/okt_files.h"
#include "platform/plat_codepage.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "toolkit/buffered_file.h"

namespace {

constexpr int64_t kSmallVolume = 0x200000;
constexpr int64_t kSmallVolumeSlack = 0x10000;

struct OutputFile {
    BufferedFile file;
    bool open = false;
    bool same_kind = false;
    int16_t volume = 0;
    std::string folder; // UTF-8, no trailing '/'
    std::string target; // UTF-8 full paths
    std::string temp;
};

OutputFile g_output;

// The UTF-8 path of the document's folder, or false.
bool document_folder_path(const DocumentRecord* document, std::string* out)
{
    char buffer[4096];
    if (OktGetFullPath(document->file_volume, document->file_parent, nullptr, buffer, sizeof buffer) != 0)
        return false;
    return plat_system_to_utf8(buffer, std::strlen(buffer), out);
}

bool document_name_utf8(const DocumentRecord* document, std::string* out)
{
    const uint8_t length = document->file_name[0];
    if (length == 0)
        return false;
    return plat_system_to_utf8(reinterpret_cast<const char*>(document->file_name + 1), length, out);
}

// Flushes a file or folder to disk by path.
bool sync_path(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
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
    std::string name;
    if (!document_folder_path(document, &g_output.folder) || !document_name_utf8(document, &name)) {
        alert_message(kAlertDocCannotCreate);
        return false;
    }
    g_output.target = g_output.folder + "/" + name;
    g_output.same_kind = false;
    struct stat existing {};
    if (::stat(g_output.target.c_str(), &existing) == 0) {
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
    if (::statvfs(g_output.folder.c_str(), &space) == 0) {
        // On a volume smaller than 2 MB the estimate is held to the volume less 64 KB.
        const int64_t total = int64_t(space.f_blocks) * int64_t(space.f_frsize);
        if (total < kSmallVolume)
            need = std::min(need, std::max<int64_t>(total - kSmallVolumeSlack, 0));
        if (int64_t(space.f_bavail) * int64_t(space.f_frsize) < need) {
            alert_message(kAlertDocDiskFull);
            return false;
        }
    }
    // The temporary name is plain ASCII, so it is the same in the system set.
    std::string temp = g_output.folder + "/.lumarti-save-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        alert_message(errno == EMFILE || errno == ENFILE ? kAlertDocTooManyFiles : kAlertDocCannotCreate);
        return false;
    }
    ::close(fd);
    g_output.temp = temp;
    const std::string base = temp.substr(g_output.folder.size() + 1);
    uint8_t counted[256];
    counted[0] = uint8_t(base.size());
    std::memcpy(counted + 1, base.data(), base.size());
    int16_t ref = 0;
    const OktErr err = OktHOpen(document->file_volume, document->file_parent, counted, kOktPermWrite, &ref);
    if (err != 0) {
        ::unlink(g_output.temp.c_str());
        g_output.temp.clear();
        alert_message(err == kOktTooManyFiles ? kAlertDocTooManyFiles : kAlertDocCannotWrite);
        return false;
    }
    g_output.file = BufferedFile{};
    g_output.file.pb.refNum = ref;
    g_output.volume = document->file_volume;
    g_output.open = true;
    return true;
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
    const bool done = written && sync_path(g_output.temp, O_RDONLY) &&
                      ::rename(g_output.temp.c_str(), g_output.target.c_str()) == 0;
    if (!done) {
        discard_output_file();
        return false;
    }
    g_output.temp.clear();
    // The rename is durable only once the folder itself is on disk.
    sync_path(g_output.folder, O_RDONLY | O_DIRECTORY);
    return true;
}

void discard_output_file()
{
    close_output_handle();
    if (!g_output.temp.empty())
        ::unlink(g_output.temp.c_str());
    g_output.temp.clear();
}

// Open files: framework file references over POSIX descriptors. Transfers
// are positioned (pread/pwrite) from the reference's own mark, so threads
// that use different references never disturb each other.
#include "platform/okt_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/okt_files_internal.h"
#include "platform/plat_mapped_read.h"

using namespace okt_files_internal;

namespace {

// Keeps a table of open files and carries out reads, writes, positioning, length changes and
// mapping on them by a small reference number. An open turns volume, folder and name into a path,
// opens a descriptor and enters it in the table; later calls look the reference up and work on the
// shared OpenFile they get back. The plain and the block reads and writes meet in transfer, which
// finds the position, runs read_at or write_at and stores the new mark. Two locks are used: the
// table's mutex guards the slots, and a file's markMutex guards its mark.
constexpr size_t kMaxOpenFiles = 4096; // references 1 .. 4096

// Owns its descriptor: the destructor closes it when the last shared_ptr goes. The access flags
// and the device and inode pair are set before the file enters the table and stay fixed after
// that, so they are read without markMutex.
struct OpenFile {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::mutex markMutex;
    int64_t mark = 0;
    ~OpenFile()
    {
        if (fd >= 0)
            close(fd);
    }
};

struct FileTable {
    std::mutex mutex;
    // A closed file leaves a null slot, so the other references keep their numbers.
    std::vector<std::shared_ptr<OpenFile>> slots; // reference = index + 1
};

FileTable& file_table()
{
    static FileTable t;
    return t;
}

// Returns a shared copy rather than a bare pointer, so a file closed by another thread during a
// transfer keeps its descriptor until that transfer lets go. Null for a number out of range or an
// empty slot.
std::shared_ptr<OpenFile> lookup(int16_t refNum)
{
    FileTable& t = file_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (refNum < 1 || size_t(refNum) > t.slots.size())
        return nullptr;
    return t.slots[size_t(refNum - 1)];
}

// Compares device and inode, not paths, so two names linked to one file count as the same file.
// The caller must hold the table's mutex.
bool open_for_writing(const FileTable& t, dev_t device, ino_t inode)
{
    for (const auto& f : t.slots) {
        if (f && f->canWrite && f->device == device && f->inode == inode)
            return true;
    }
    return false;
}

// Enters an opened descriptor; gives -49 or -42 (closing fd) when it cannot.
OktErr enter(std::shared_ptr<OpenFile> file, int16_t* refNum)
{
    FileTable& t = file_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Checked under the same lock that fills the slot; otherwise two threads opening one file for
    // writing could both pass.
    if (file->canWrite && open_for_writing(t, file->device, file->inode))
        return kOktAlreadyOpenForWriting;
    size_t index = 0;
    while (index < t.slots.size() && t.slots[index])
        ++index;
    // The search gets this far only when all 4096 slots are taken. The limit also keeps index + 1
    // within int16_t.
    if (index == kMaxOpenFiles)
        return kOktTooManyFiles;
    if (index == t.slots.size())
        t.slots.emplace_back();
    t.slots[index] = std::move(file);
    *refNum = int16_t(index + 1);
    return kOktNoErr;
}

int open_flags(int8_t permission)
{
    switch (permission) {
    case kOktPermRead:
        return O_RDONLY;
    case kOktPermWrite:
        return O_WRONLY;
    // Any value other than read or write opens for both, which matches how OktHOpen sets canRead
    // and canWrite.
    default:
        return O_RDWR;
    }
}

// Returns -1 on failure with errno still set, for the caller to translate.
int64_t file_length(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

// The absolute position a transfer or SetFPos asks for; -40 before the start.
OktErr target_position(const OpenFile& f, int16_t posMode, int32_t offset, int64_t* where)
{
    int64_t base = 0;
    // The two low bits choose the base; the newline flag and its byte lie above them. With the
    // mark at 100 in a 250-byte file, offset -10 gives 240 from the end and 90 relative to the
    // mark, while -150 relative gives -50 and is refused.
    switch (posMode & 3) {
    case kOktFromMark:
        base = f.mark;
        // Plain from-mark mode ignores the caller's offset.
        offset = 0;
        break;
    case kOktFromStart:
        break;
    case kOktFromEOF:
        base = file_length(f.fd);
        if (base < 0)
            return errno_to_okt(errno);
        break;
    case kOktFromMarkRelative:
        base = f.mark;
        break;
    }
    *where = base + offset;
    return *where < 0 ? kOktPositionError : OktErr(kOktNoErr);
}

// Caps only the upper side, as the marks and lengths passed in are never negative.
int32_t saturate32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// The count holds even when err is set: bytes moved before the failure are still reported.
struct Transfer {
    OktErr err = kOktNoErr;
    int32_t done = 0;
};

Transfer read_at(OpenFile& f, int64_t where, char* buffer, int32_t count, int newline)
{
    Transfer t;
    if (!f.canRead)
        return Transfer{kOktPermission, 0};
    // pread may return fewer bytes than asked, so the loop goes on until the count is met, the
    // file ends or an error comes. A count of 0 succeeds even at the end of the file.
    while (t.done < count) {
        const ssize_t n = pread(f.fd, buffer + t.done, size_t(count - t.done), where + t.done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            t.err = errno_to_okt(errno);
            break;
        }
        if (n == 0) {
            t.err = kOktEndOfFile;
            break;
        }
        t.done += int32_t(n);
    }
    // The search runs after the whole block is read, so the buffer may hold bytes past the line
    // end that are not counted. With 7 bytes left, "ab", the line-end byte and "cdef", a request
    // for 80 first ends with kOktEndOfFile; the match at index 2 then makes done 3 and clears the
    // error, since the line is complete.
    if (newline >= 0) {
        const void* end = std::memchr(buffer, newline, size_t(t.done));
        if (end) {
            t.done = int32_t(static_cast<const char*>(end) - buffer) + 1;
            t.err = kOktNoErr;
        }
    }
    return t;
}

Transfer write_at(OpenFile& f, int64_t where, const char* buffer, int32_t count)
{
    Transfer t;
    if (!f.canWrite)
        return Transfer{kOktPermission, 0};
    while (t.done < count) {
        const ssize_t n = pwrite(f.fd, buffer + t.done, size_t(count - t.done), where + t.done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes is reported as a full disk; retrying it could loop forever.
        if (n <= 0) {
            t.err = n < 0 ? errno_to_okt(errno) : OktErr(kOktDiskFull);
            break;
        }
        t.done += int32_t(n);
    }
    return t;
}

// One read or write at (posMode, offset) that moves the mark past the bytes
// transferred; *newMark receives it.
template <class Buffer, class Fn>
OktErr transfer(int16_t refNum, int16_t posMode, int32_t offset, Buffer buffer, int32_t* count,
                int32_t* newMark, Fn fn)
{
    // The request is saved and *count cleared first, so every early return reports 0 bytes.
    const int32_t wanted = *count;
    *count = 0;
    if (wanted < 0)
        return kOktParamError;
    std::shared_ptr<OpenFile> f = lookup(refNum);
    if (!f)
        return kOktBadReference;
    // Held across the input or output itself, so two transfers on one reference run one after the
    // other and each starts at the mark the other left.
    std::lock_guard<std::mutex> lock(f->markMutex);
    int64_t where = 0;
    if (OktErr err = target_position(*f, posMode, offset, &where))
        return err;
    const Transfer t = fn(*f, where, buffer, wanted);
    // Stored also when fn failed part way, so the next from-mark transfer continues after the
    // bytes that did get through.
    f->mark = where + t.done;
    *count = t.done;
    if (newMark)
        *newMark = saturate32(f->mark);
    return t.err;
}

OktErr read_transfer(int16_t refNum, int16_t posMode, int32_t offset, void* buffer, int32_t* count,
                     int32_t* newMark)
{
    // For posMode 0x0D81 the mode is from-start and the line-end byte 0x0D. The 0xFF mask strips
    // the sign extension of bytes from 0x80 up, and -1 means no line end, which leaves byte 0
    // usable as one.
    const int newline = (posMode & kOktNewLineMode) ? (posMode >> 8) & 0xFF : -1;
    return transfer(refNum, posMode, offset, static_cast<char*>(buffer), count, newMark,
                    [newline](OpenFile& f, int64_t where, char* b, int32_t n) {
                        return read_at(f, where, b, n, newline);
                    });
}

OktErr write_transfer(int16_t refNum, int16_t posMode, int32_t offset, const void* buffer, int32_t* count,
                      int32_t* newMark)
{
    return transfer(refNum, posMode, offset, static_cast<const char*>(buffer), count, newMark, write_at);
}

} // namespace

// The creator and file type are ignored. O_EXCL makes the call fail on an existing name instead of
// touching that file.
OktErr OktHCreate(int16_t volume, int32_t dirID, const uint8_t* name, uint32_t, uint32_t)
{
    std::string path;
    if (OktErr err = file_path(volume, dirID, name, &path))
        return err;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno_to_okt(errno);
    close(fd);
    return kOktNoErr;
}

OktErr OktHDelete(int16_t volume, int32_t dirID, const uint8_t* name)
{
    std::string path;
    if (OktErr err = file_path(volume, dirID, name, &path))
        return err;
    return unlink(path.c_str()) == 0 ? OktErr(kOktNoErr) : errno_to_okt(errno);
}

OktErr OktHOpen(int16_t volume, int32_t dirID, const uint8_t* name, int8_t permission, int16_t* refNum)
{
    std::string path;
    if (OktErr err = file_path(volume, dirID, name, &path))
        return err;
    auto file = std::make_shared<OpenFile>();
    file->fd = open(path.c_str(), open_flags(permission) | O_CLOEXEC);
    if (file->fd < 0)
        return errno_to_okt(errno);
    struct stat st;
    // From here on an early return drops the only shared_ptr, and that closes the descriptor.
    if (fstat(file->fd, &st) != 0)
        return errno_to_okt(errno);
    if (!S_ISREG(st.st_mode))
        return kOktFileNotFound;
    file->canRead = permission != kOktPermWrite;
    file->canWrite = permission != kOktPermRead;
    file->device = st.st_dev;
    file->inode = st.st_ino;
    return enter(std::move(file), refNum);
}

OktErr OktFSRead(int16_t refNum, int32_t* count, void* buffer)
{
    return read_transfer(refNum, kOktFromMark, 0, buffer, count, nullptr);
}

OktErr OktFSWrite(int16_t refNum, int32_t* count, const void* buffer)
{
    return write_transfer(refNum, kOktFromMark, 0, buffer, count, nullptr);
}

OktErr OktSetFPos(int16_t refNum, int16_t posMode, int32_t posOffset)
{
    std::shared_ptr<OpenFile> f = lookup(refNum);
    if (!f)
        return kOktBadReference;
    std::lock_guard<std::mutex> lock(f->markMutex);
    int64_t where = 0;
    if (OktErr err = target_position(*f, posMode, posOffset, &where))
        return err;
    const int64_t length = file_length(f->fd);
    if (length < 0)
        return errno_to_okt(errno);
    // A target past the end puts the mark at the end and still reports it: 300 in a 250-byte file
    // gives mark 250 and kOktEndOfFile. A target before the start returned earlier with the mark
    // unchanged.
    f->mark = where < length ? where : length;
    return where > length ? OktErr(kOktEndOfFile) : OktErr(kOktNoErr);
}

// Empties the slot, and enter hands out the lowest free one, so a number kept after closing may
// soon name another file.
OktErr OktFSClose(int16_t refNum)
{
    FileTable& t = file_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (refNum < 1 || size_t(refNum) > t.slots.size() || !t.slots[size_t(refNum - 1)])
        return kOktBadReference;
    t.slots[size_t(refNum - 1)].reset();
    return kOktNoErr;
}

// posOffset goes in by value and comes back as the new mark; when the call fails before the
// transfer starts, it keeps the caller's value.
OktErr OktPBReadSync(OktParamBlock* pb)
{
    pb->actCount = pb->reqCount;
    return pb->result = read_transfer(pb->refNum, pb->posMode, pb->posOffset, pb->buffer, &pb->actCount,
                                      &pb->posOffset);
}

OktErr OktMapForReading(int16_t refNum, int64_t offset, int64_t length, PlatMappedView** view)
{
    std::shared_ptr<OpenFile> f = lookup(refNum);
    if (!f)
        return kOktBadReference;
    if (!f->canRead)
        return kOktPermission;
    const int64_t file_end = file_length(f->fd);
    if (file_end < 0)
        return errno_to_okt(errno);
    // Subtracting avoids the overflow that offset + length could have. In a 250-byte file at
    // offset 200, length 50 passes and 51 is refused; an offset past the end makes the difference
    // negative, which no length satisfies.
    if (offset < 0 || length < 1 || length > file_end - offset)
        return kOktPositionError;
    PlatMappedView* mapped = nullptr;
    // The mapping returns its error code directly, so err is translated here, not errno.
    if (const int err = plat_map_read(f->fd, uint64_t(offset), size_t(length), mapped); err != 0)
        return errno_to_okt(err);
    *view = mapped;
    return kOktNoErr;
}

OktErr OktPBWriteSync(OktParamBlock* pb)
{
    pb->actCount = pb->reqCount;
    return pb->result = write_transfer(pb->refNum, pb->posMode, pb->posOffset, pb->buffer, &pb->actCount,
                                       &pb->posOffset);
}

OktErr OktPBGetEOFSync(OktParamBlock* pb)
{
    std::shared_ptr<OpenFile> f = lookup(pb->refNum);
    if (!f)
        return pb->result = kOktBadReference;
    const int64_t length = file_length(f->fd);
    if (length < 0)
        return pb->result = errno_to_okt(errno);
    pb->misc = saturate32(length);
    return pb->result = kOktNoErr;
}

OktErr OktPBSetEOFSync(OktParamBlock* pb)
{
    std::shared_ptr<OpenFile> f = lookup(pb->refNum);
    if (!f)
        return pb->result = kOktBadReference;
    if (!f->canWrite)
        return pb->result = kOktPermission;
    if (pb->misc < 0)
        return pb->result = kOktParamError;
    if (ftruncate(f->fd, pb->misc) != 0)
        return pb->result = errno_to_okt(errno);
    std::lock_guard<std::mutex> lock(f->markMutex);
    // Shortening pulls the mark back to the new end: mark 200 with a new length of 120 becomes
    // 120. Lengthening leaves it where it was.
    if (f->mark > pb->misc)
        f->mark = pb->misc;
    return pb->result = kOktNoErr;
}

OktErr OktPBCloseSync(OktParamBlock* pb)
{
    return pb->result = OktFSClose(pb->refNum);
}

OktErr OktPBFlushVolSync(OktParamBlock* pb)
{
    // Any folder of the volume names its file system to syncfs.
    FolderLoc folder;
    if (OktErr err = resolve_folder(pb->volume, 0, &folder))
        return pb->result = err;
    const int fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return pb->result = errno_to_okt(errno);
    // The result is worked out before close, which could overwrite errno.
    const OktErr err = syncfs(fd) == 0 ? OktErr(kOktNoErr) : errno_to_okt(errno);
    close(fd);
    return pb->result = err;
}

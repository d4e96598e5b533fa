// toolkit/qz_fstream.cpp: the buffered stream over a toolkit file object.
#include "toolkit/qz_fstream.h"

#include <climits>
#include <cstring>
#include <new>

#include "toolkit/mem_mgr.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"
#include "toolkit/stream_paths.h"

namespace {

// Stream positions are 32-bit, so a larger file size or position is taken as INT32_MAX.
int32_t clamp_position(uint64_t value)
{
    return value > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(value);
}

int32_t smaller(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

} // namespace

// A constructor has no result, so the caller learns of a failure from Failed(), as
// TQZfstreamContext::OpenStream does.
TQZfstream::TQZfstream(const char* name, uint32_t mode, int32_t bufferSize, bool* created)
{
    OpenByName(name, mode, bufferSize, created);
}

TQZfstream::TQZfstream(IQZFile* file, uint32_t mode, int32_t bufferSize, bool* created)
{
    // With kQZStreamKeepFileMode the file's own mode stands and noCreate_ is left alone. A null
    // file falls through to Open, which records the failure.
    if (file && mode != kQZStreamKeepFileMode) {
        // The file object is given only the access bits: the stream's own
        // option bits mean nothing to it.
        noCreate_ = (mode & kQZStreamNoCreate) != 0;
        if (const QZResult r = file->SetOpenMode(mode & (kQZStreamRead | kQZStreamWrite)); r != kQZNoError) {
            if (created)
                *created = false;
            Fail(kQZStreamNotSupported);
            return;
        }
    }
    Open(file, bufferSize, created);
}

TQZfstream::~TQZfstream()
{
    Release();
}

// Pending bytes are written while the file is still open, then it is closed and this stream's
// reference given up. Open also calls this to let go of an earlier file, and a second call finds
// nothing left to do.
void TQZfstream::Release()
{
    if (file_) {
        if (OpenMode() & kQZStreamWrite)
            FlushBuffer();
        file_->Close();
        file_->Release();
        file_ = nullptr;
    }
    memmgr_free(buffer_);
    buffer_ = nullptr;
    bufferSize_ = 0;
}

QZResult TQZfstream::Open(IQZFile* file, int32_t bufferSize, bool* created)
{
    if (created)
        *created = false;
    if (!file) {
        Fail(kQZStreamNotSupported);
        return kQZOutOfMemory;
    }
    // The reference is taken before Release, because file may be the one already held and Release
    // could otherwise drop its last reference.
    file->AddRef();
    Release();
    file_ = file;
    valid_ = offset_ = windowStart_ = length_ = 0;
    dirty_ = loaded_ = false;

    bool made = false;
    uint32_t mode = 0;
    QZResult r = file->SetFromFile(file); // makes its path absolute
    if (r == kQZNoError)
        r = file->GetOpenMode(mode);
    // The file was given access bits only, so the option is put back into the stream's mode from
    // noCreate_.
    if (noCreate_)
        mode |= kQZStreamNoCreate;
    SetOpenMode(mode);
    if (r == kQZNoError) {
        r = file->Open();
        // Creation is tried only after kQZCannotOpen and only for writing. Create leaves the file
        // closed, hence the second Open.
        if (r == kQZCannotOpen && (mode & kQZStreamWrite) && !(mode & kQZStreamNoCreate)) {
            r = file->Create();
            made = r == kQZNoError;
            if (made)
                r = file->Open();
        }
    }
    // Reading, alone or with writing, keeps the contents and takes over their length. Writing
    // alone cuts the file to nothing.
    if (r == kQZNoError && (mode & kQZStreamRead)) {
        uint64_t size = 0;
        r = file->GetSize(size);
        length_ = clamp_position(size);
    } else if (r == kQZNoError && (mode & kQZStreamWrite)) {
        r = file->SetLength(0);
    }
    if (r == kQZNoError && bufferSize > 0) {
        // Halves the request until an allocation succeeds: 4096, 2048, 1024 and so on. bufferSize_
        // records the size obtained. A requested size of 0 or less skips this and leaves the
        // stream without a buffer.
        for (int32_t size = bufferSize; size > 0 && !buffer_; size /= 2) {
            buffer_ = static_cast<uint8_t*>(memmgr_alloc(uint32_t(size)));
            bufferSize_ = buffer_ ? size : 0;
        }
        if (!buffer_)
            r = kQZOutOfMemory;
    }
    if (r != kQZNoError) {
        Fail(kQZStreamNotSupported);
        return r;
    }
    if (created)
        *created = made;
    return kQZNoError;
}

QZResult TQZfstream::OpenByName(const char* name, uint32_t mode, int32_t bufferSize, bool* created)
{
    if (created)
        *created = false;
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    if (!file.Get()) {
        Fail(kQZStreamNotSupported);
        return kQZOutOfMemory;
    }
    noCreate_ = (mode & kQZStreamNoCreate) != 0;
    // The path comes first because SetOpenMode checks access to the file it names.
    QZResult r = file->SetFullPath(TQZDynamicString(name ? name : ""), false);
    if (r == kQZNoError)
        r = file->SetOpenMode(mode & (kQZStreamRead | kQZStreamWrite));
    if (r != kQZNoError) {
        Fail(kQZStreamNotSupported);
        return r;
    }
    // Open takes its own reference, so the file outlives the local one dropped on return.
    return Open(file.Get(), bufferSize, created);
}

QZResult TQZfstream::CloseFile()
{
    return file_ ? file_->Close() : kQZNoError;
}

int32_t TQZfstream::Tell()
{
    // The descriptor may stand elsewhere, so the position comes from the window: a start of 4096
    // and an offset of 10 give 4106.
    if (Buffered())
        return windowStart_ + offset_;
    uint64_t position = 0;
    if (file_)
        file_->GetPosition(position);
    return clamp_position(position);
}

// Makes position the start of the window and fills it if the stream reads. Unsaved bytes are
// forgotten, so callers flush first. In write-only mode, or at or past length_, the window is left
// empty without touching the file.
void TQZfstream::LoadWindow(int32_t position)
{
    windowStart_ = position;
    offset_ = valid_ = 0;
    dirty_ = false;
    loaded_ = true;
    if (!(OpenMode() & kQZStreamRead) || position >= length_)
        return;
    // Never asks beyond the known end: with a buffer of 4096, a length of 5000 and position 4096,
    // 904 bytes are wanted.
    const int32_t wanted = smaller(bufferSize_, length_ - position);
    uint32_t count = 0;
    QZResult r = file_->Seek(position, 0);
    if (r == kQZNoError)
        r = file_->Read(buffer_, uint32_t(wanted), &count);
    valid_ = int32_t(count);
    if (r != kQZNoError)
        Fail(kQZStreamPastEnd); // the file is shorter than it was
}

void TQZfstream::FlushBuffer()
{
    if (!file_ || !dirty_)
        return;
    // Cleared before writing, so a failed write is reported once and not repeated by the next
    // flush.
    dirty_ = false;
    if (valid_ <= 0)
        return;
    // Loading a window moves the descriptor past it, so it must go back to the window's start
    // before the valid bytes are written.
    QZResult r = file_->Seek(windowStart_, 0);
    if (r == kQZNoError)
        r = file_->Write(buffer_, uint32_t(valid_), nullptr);
    if (r != kQZNoError)
        Fail(kQZStreamOutOfRange);
}

void TQZfstream::SeekFile(int32_t position)
{
    FlushBuffer();
    windowStart_ += valid_;
    offset_ = valid_ = 0;
    if (position < 0) {
        Fail(kQZStreamOutOfRange);
        return;
    }
    if (file_->Seek(position, 0) != kQZNoError)
        AddState(kQZStreamEnd);
    LoadWindow(position);
}

void TQZfstream::ReadDirect(void* buffer, int32_t n)
{
    uint32_t count = 0;
    const QZResult r = file_->Read(buffer, uint32_t(n), &count);
    SetLastCount(int32_t(count));
    // Fewer bytes than asked for mark the end of the file, not a failure. The count is set either
    // way.
    if (r == kQZShortTransfer)
        AddState(kQZStreamEnd);
    else if (r != kQZNoError)
        Fail(kQZStreamPastEnd);
}

void TQZfstream::Read(void* buffer, int32_t n)
{
    // State and count start afresh on each call, so an earlier end or error does not stop this
    // read.
    SetState(0);
    SetLastCount(0);
    if (!file_ || !(OpenMode() & kQZStreamRead)) {
        Fail(kQZStreamNotSupported);
        return;
    }
    if (n <= 0)
        return;
    if (!Buffered()) {
        ReadDirect(buffer, n);
        return;
    }
    // No window has been read since opening or since a full one was written out, so one is loaded
    // at the current position.
    if (!loaded_)
        SeekFile(Tell());
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    // Empties the window, then loads the one that follows. With a buffer of 4 and a file of 10,
    // reading 6 bytes from the start copies 4, loads bytes 4 to 7 and copies 2.
    while (done < n) {
        if (offset_ < valid_) {
            const int32_t k = smaller(n - done, valid_ - offset_);
            std::memcpy(out + done, buffer_ + offset_, std::size_t(k));
            offset_ += k;
            done += k;
            continue;
        }
        const int32_t next = windowStart_ + valid_;
        if (next >= length_ || Failed()) {
            AddState(kQZStreamEnd);
            break;
        }
        // A window can hold both read and written bytes; loading the next without this would lose
        // the written ones.
        FlushBuffer();
        LoadWindow(next);
        // An empty window would bring no progress, and the loop would not end.
        if (valid_ == 0) {
            AddState(kQZStreamEnd);
            break;
        }
    }
    SetLastCount(done);
}

void TQZfstream::WriteDirect(const void* buffer, int32_t n)
{
    if (file_->Write(buffer, uint32_t(n), nullptr) != kQZNoError) {
        Fail(kQZStreamOutOfRange);
        return;
    }
    uint64_t position = 0;
    file_->GetPosition(position);
    // The length only grows here, since overwriting bytes in the middle does not shorten the file.
    if (clamp_position(position) > length_)
        length_ = clamp_position(position);
}

void TQZfstream::Write(const void* buffer, int32_t n)
{
    SetState(0);
    if (!file_ || !(OpenMode() & kQZStreamWrite)) {
        Fail(kQZStreamNotSupported);
        return;
    }
    if (n <= 0)
        return;
    if (!Buffered()) {
        WriteDirect(buffer, n);
        return;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    // With a buffer of 4 and offset_ at 3, writing 6 bytes goes 1, 4, 1: two full windows are
    // written out and the last byte waits for a flush.
    for (int32_t done = 0; done < n;) {
        const int32_t k = smaller(n - done, bufferSize_ - offset_);
        std::memcpy(buffer_ + offset_, in + done, std::size_t(k));
        offset_ += k;
        done += k;
        // valid_ marks the furthest byte in use, so overwriting the front of a window keeps the
        // bytes behind it.
        if (offset_ > valid_)
            valid_ = offset_;
        dirty_ = true;
        if (windowStart_ + offset_ > length_)
            length_ = windowStart_ + offset_;
        if (offset_ == bufferSize_) {
            // A full window goes out at once; the next one starts empty.
            FlushBuffer();
            windowStart_ += bufferSize_;
            offset_ = valid_ = 0;
            loaded_ = false;
        }
    }
}

void TQZfstream::SeekDirect(int32_t offset, int32_t whence)
{
    // From the end, offsets count backwards: 10 means ten bytes before it. Widening before the
    // negation keeps the smallest 32-bit value from overflowing.
    const QZResult r = whence == 2 ? file_->Seek(-int64_t(offset), 2) : file_->Seek(offset, whence);
    if (r != kQZNoError) {
        Fail(kQZStreamOutOfRange);
        return;
    }
    if (Tell() == length_)
        AddState(kQZStreamEnd);
}

void TQZfstream::Seek(int32_t offset, int32_t whence)
{
    SetState(0);
    if (!file_) {
        Fail(kQZStreamNotSupported);
        return;
    }
    if (whence < 0 || whence > 2)
        return;
    if (!Buffered()) {
        SeekDirect(offset, whence);
        return;
    }
    // relative is the target's distance from the window's start, in 64 bits so that the sums
    // cannot overflow. With a start of 100 and offset_ 20, moving 5 from the current position
    // gives relative 25 and target 125.
    int64_t relative = 0;
    if (whence == 0)
        relative = int64_t(offset) - windowStart_;
    else if (whence == 1)
        relative = int64_t(offset_) + offset;
    else
        relative = int64_t(length_) - windowStart_ - offset;
    const int64_t target = windowStart_ + relative;
    if (target < 0 || target > INT32_MAX) {
        Fail(kQZStreamOutOfRange);
        return;
    }
    if (target > length_)
        AddState(kQZStreamEnd);
    // Inside the valid bytes, or right at their end, only offset_ moves and nothing is flushed.
    // Other targets, the window's very start included, go through SeekFile.
    if (relative > 0 && relative <= valid_)
        offset_ = int32_t(relative);
    else
        SeekFile(int32_t(target));
}

void TQZfstream::PutBack(char ch)
{
    if (!file_ || !(OpenMode() & kQZStreamRead)) {
        Fail(kQZStreamNotSupported);
        return;
    }
    // Without a buffer there is nowhere to put ch, so the stream only steps back one byte.
    if (!Buffered()) {
        if (file_->Seek(-1, 1) != kQZNoError)
            Fail(kQZStreamOutOfRange);
        return;
    }
    if (offset_ > 0) {
        // The byte changes in the window alone; dirty_ is not set, so putting back does not by
        // itself cause a write.
        buffer_[--offset_] = uint8_t(ch);
        return;
    }
    if (windowStart_ == 0) {
        Fail(kQZStreamOutOfRange);
        return;
    }
    const int32_t oldStart = windowStart_;
    // Steps back one window, or to 0 if less lies before it. From start 100 with a buffer of 64,
    // newStart is 36 and the wanted byte is at 63; from start 40 they are 0 and 39.
    const int32_t newStart = oldStart < bufferSize_ ? 0 : oldStart - bufferSize_;
    SeekFile(newStart);
    const int32_t at = oldStart - 1 - newStart;
    if (at >= valid_) { // the file no longer reaches back there
        Fail(kQZStreamOutOfRange);
        return;
    }
    offset_ = at;
    buffer_[at] = uint8_t(ch);
}

void TQZfstream::SeekToEnd()
{
    if (!file_)
        return;
    // Buffered bytes go out first so that the size asked for next includes them.
    FlushBuffer();
    uint64_t size = 0;
    if (file_->GetSize(size) == kQZNoError)
        length_ = clamp_position(size);
    Seek(0, 2);
}

QZResult TQZfstream::SetCreatorAndType(uint32_t creator, uint32_t type)
{
    if (!file_)
        return kQZBadParameter;
    TQZFileInfo info;
    // The record is read first because SetInfo also applies its times and flags, which should go
    // back unchanged.
    if (const QZResult r = file_->GetInfo(info); r != kQZNoError)
        return r;
    info.creator = creator;
    info.type = type;
    return file_->SetInfo(info);
}

TQZiostream& TQZfstream::ReadToken(char* buffer, std::size_t size)
{
    return ReadFileName(buffer, size);
}

TQZiostream& TQZfstream::WriteQuoted(const char* text)
{
    return WriteFileName(text);
}

TQZiostream& TQZfstream::ReadFileName(char* buffer, std::size_t size)
{
    char token[kQZTokenMaxChars + 1];
    // The base class is named explicitly: this class's ReadToken calls ReadFileName, so a plain
    // call would recurse without end.
    TQZiostream::ReadToken(token, sizeof token);
    TQZDynamicString base;
    if (file_)
        file_->GetPath(base);
    if (!resolve_relative_path(token, buffer, size, base.Text()))
        Fail(kQZStreamOutOfRange);
    return *this;
}

TQZiostream& TQZfstream::WriteFileName(const char* path)
{
    char relative[PATH_MAX];
    TQZDynamicString base;
    if (file_)
        file_->GetPath(base);
    // Paths are written relative to this stream's own file, and ReadFileName resolves them against
    // it again. On failure nothing is written.
    if (!make_relative_path(path ? path : "", relative, sizeof relative, base.Text())) {
        Fail(kQZStreamOutOfRange);
        return *this;
    }
    // Named explicitly for the same reason as in ReadFileName: this class's WriteQuoted leads back
    // here.
    return TQZiostream::WriteQuoted(relative);
}

TQZiostreamContext* TQZfstream::CreateContext()
{
    if (!file_)
        return nullptr;
    TQZDynamicString path;
    file_->GetPath(path);
    // Records what OpenStream needs to reopen the file at the same place. The buffer size is the
    // one obtained, not the one first asked for. The result is null if allocation fails.
    return new (std::nothrow) TQZfstreamContext(path.Text(), OpenMode(), bufferSize_, Tell());
}

// ---- reopen record ----

static char* copy_name(const char* name)
{
    const uint32_t length = cstr_length(name);
    char* copy = static_cast<char*>(memmgr_alloc(length + 1));
    if (copy)
        cstr_copy_b(copy, name ? name : "", length + 1);
    return copy;
}

TQZfstreamContext::TQZfstreamContext(const char* name, uint32_t mode, int32_t bufferSize, int32_t position)
    : name_(copy_name(name)), mode_(mode), bufferSize_(bufferSize), position_(position)
{
}

TQZfstreamContext::~TQZfstreamContext()
{
    memmgr_free(name_);
}

TQZiostream* TQZfstreamContext::OpenStream()
{
    if (!name_)
        return nullptr;
    auto* stream = new (std::nothrow) TQZfstream(name_, mode_, bufferSize_, nullptr);
    if (!stream)
        return nullptr;
    // A stream that could not open is deleted here, so the caller gets either a working stream,
    // which it then owns, or null.
    if (stream->Failed()) {
        delete stream;
        return nullptr;
    }
    stream->Seek(position_, 0);
    return stream;
}

void TQZfstreamContext::SetValue(const void* a, const void* b, int32_t selector)
{
    // Selector 1 replaces the name, but only if a matches the one recorded. The copy is made
    // before the old name is freed, so a failed allocation keeps the old one.
    if (selector == 1 && a && b && name_ && cstr_compare(static_cast<const char*>(a), name_) == 0) {
        if (char* copy = copy_name(static_cast<const char*>(b))) {
            memmgr_free(name_);
            name_ = copy;
        }
    } else if (selector == 2 && !a && b) {
        // Selector 2, with a null, takes b as the address of a new open mode.
        std::memcpy(&mode_, b, sizeof mode_);
    }
}

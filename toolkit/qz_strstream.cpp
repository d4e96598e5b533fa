// toolkit/qz_strstream.cpp: the memory stream.
#include "toolkit/qz_strstream.h"

#include <cstring>

#include "toolkit/mem_mgr.h"

namespace {

// Both the size of a new owned buffer and the slack added to each enlargement, so a run of small
// writes does not reallocate every time.
constexpr int32_t kGrowableSize = 4096;

int32_t text_length(const char* text)
{
    return text ? int32_t(std::strlen(text)) : 0;
}

} // namespace

TQZstrstream::TQZstrstream()
{
    owned_ = static_cast<char*>(memmgr_alloc(kGrowableSize));
    start_ = current_ = owned_;
    limit_ = owned_ ? kGrowableSize : 0;
    // Without a buffer the pointers stay null and the limit 0, and since nothing is owned a later
    // write is refused.
    SetState(owned_ ? kQZStreamEnd : kQZStreamEnd | kQZStreamFail);
}

TQZstrstream::TQZstrstream(const char* text)
{
    // Only read: the open mode (0) has no write bit and the buffer is not owned.
    start_ = current_ = const_cast<char*>(text);
    limit_ = text_length(text);
    if (limit_ == 0)
        SetState(kQZStreamEnd);
}

TQZstrstream::TQZstrstream(void* data, int32_t size, uint32_t mode)
{
    SetOpenMode(mode);
    if (!data && size != 0) {
        Fail(kQZStreamNoBuffer);
        return;
    }
    if (size < 1 && (mode & kQZStreamWrite)) {
        Fail(kQZStreamNotSupported);
        return;
    }
    start_ = current_ = static_cast<char*>(data);
    limit_ = size == 0 ? text_length(start_) : size;
}

TQZstrstream::TQZstrstream(const void* data, int32_t size)
{
    // Binary data is never taken for a C string: an empty block is empty.
    SetOpenMode(kQZStreamRead);
    if (!data || size < 1)
        return;
    start_ = current_ = const_cast<char*>(static_cast<const char*>(data));
    limit_ = size;
}

TQZstrstream::~TQZstrstream()
{
    memmgr_free(owned_);
}

int32_t TQZstrstream::Tell()
{
    return Position();
}

int32_t TQZstrstream::Length()
{
    if (!(OpenMode() & kQZStreamRead)) {
        Fail(kQZStreamNotSupported);
        return 0;
    }
    return limit_;
}

char* TQZstrstream::Freeze()
{
    // start_ is kept, so a repeated call returns the same pointer. The limit of -1 marks the
    // frozen state: Seek, PutBack and Write test for it, while Get and Read simply find nothing
    // left.
    if (owned_) {
        owned_ = nullptr;
        limit_ = -1;
    }
    return start_;
}

void TQZstrstream::Get(char& ch)
{
    SetState(0);
    if (Position() >= limit_) {
        AddState(kQZStreamEnd);
        return;
    }
    ch = *current_++;
}

void TQZstrstream::Read(void* buffer, int32_t n)
{
    SetState(0);
    const int32_t wanted = n > 0 ? n : 0;
    // A short read still delivers what is there: with limit 10 and position 7, asking for 5 copies
    // 3 bytes, sets the end bit and records a count of 3. Reading exactly up to the limit does not
    // set the bit.
    const int32_t count = wanted < Remaining() ? wanted : Remaining();
    if (count < wanted)
        AddState(kQZStreamEnd);
    if (count > 0) {
        std::memcpy(buffer, current_, std::size_t(count));
        current_ += count;
    }
    SetLastCount(count);
}

void TQZstrstream::PutBack(char ch)
{
    // After Freeze the buffer is the caller's: it is no longer touched.
    if (Position() <= 0 || limit_ < 0) {
        Fail(kQZStreamOutOfRange);
        return;
    }
    --current_;
    // Read-only memory keeps its byte; the position still steps back.
    if (Writable())
        *current_ = ch;
}

void TQZstrstream::Seek(int32_t offset, int32_t whence)
{
    SetState(0);
    if (limit_ < 0) {
        Fail(kQZStreamNotSupported);
        return;
    }
    // Computed in 64 bits so that position plus offset cannot overflow before the range check.
    int64_t target = 0;
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = int64_t(Position()) + offset;
        break;
    case 2:
        // The offset counts backwards from the limit: with limit 100, an offset of 10 lands on 90,
        // and a negative one falls past the end and is refused.
        target = int64_t(limit_) - offset;
        break;
    default:
        return;
    }
    if (target < 0 || target > limit_) {
        Fail(kQZStreamOutOfRange);
        return;
    }
    current_ = start_ + target;
    if (target == limit_)
        AddState(kQZStreamEnd);
}

bool TQZstrstream::Grow(int32_t n)
{
    // Adds n to the whole limit, not just the shortfall, so the write fits from any position:
    // limit 4096 and n 100 give 8292.
    const int64_t size = int64_t(limit_) + n + kGrowableSize;
    if (size > INT32_MAX)
        return false;
    // Saved as an offset because the block may move, which would leave current_ pointing into the
    // old one.
    const int32_t position = Position();
    char* grown = static_cast<char*>(memmgr_realloc(owned_, uint32_t(size)));
    if (!grown)
        return false;
    owned_ = start_ = grown;
    current_ = grown + position;
    limit_ = int32_t(size);
    return true;
}

void TQZstrstream::Write(const void* buffer, int32_t n)
{
    SetState(0);
    if (limit_ < 0 || !Writable()) {
        Fail(kQZStreamNotSupported);
        return;
    }
    if (n <= 0)
        return;
    // Room is settled before any byte is copied, so a write is stored whole or not at all.
    if (n > Remaining()) {
        if (!owned_) {
            Overflow();
            return;
        }
        if (!Grow(n)) {
            Fail(kQZStreamOutOfRange);
            return;
        }
    }
    std::memcpy(current_, buffer, std::size_t(n));
    current_ += n;
}

void TQZstrstream::Overflow()
{
    Fail(kQZStreamOutOfRange);
}

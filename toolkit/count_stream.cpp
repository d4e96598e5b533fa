// toolkit/count_stream.cpp: the measuring stream.
#include "toolkit/count_stream.h"

void countstream::Seek(int32_t offset, int32_t whence)
{
    switch (whence) {
    case 0:
        position_ = offset;
        break;
    case 1:
        position_ += offset;
        break;
    case 2:
        // The offset counts back from the maximum: 10 with a maximum of 100 gives 90.
        position_ = maximum_ - offset;
        break;
    default:
        return;
    }
    if (position_ > maximum_) {
        maximum_ = position_;
        SetState(kQZStreamEnd);
    } else {
        SetState(0);
    }
}

void countstream::Read(void* /*buffer*/, int32_t /*n*/)
{
    // Cleared before Fail, so that it cannot undo what Fail records.
    SetState(0);
    SetLastCount(0);
    Fail(kQZStreamNotSupported);
}

void countstream::PutBack(char /*ch*/)
{
    Fail(kQZStreamNotSupported);
}

void countstream::Write(const void* /*buffer*/, int32_t n)
{
    SetState(0);
    if (n <= 0)
        return;
    position_ += n;
    // Rewriting after a seek back adds no size: at 90 of 100, 5 more bytes leave the maximum at
    // 100.
    if (position_ > maximum_)
        maximum_ = position_;
}

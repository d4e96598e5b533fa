// fuzz/buffered_file_fuzz.cpp: the buffered file reader over a file made of
// the input, through reads, line reads, seeks and skips the input chooses.
// Whatever a call reports as read must be the file's bytes at the reader's
// position, and the position must move by what was read.
//
// Input: the pool size (a byte), the slot count and index (a byte), the start
// position (a word), an operation count n, n operations of three bytes (kind
// and a word), then the file's bytes.
#include <algorithm>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_files.h"
#include "toolkit/buffered_file.h"

namespace {

enum Op : uint8_t { kRead, kReadLine, kSeek, kSkip, kOpCount };

// Reads reach across more than two 1 KB slots, lines past a text line's 255
// bytes; seeks and skips go up to the file's length plus 16 bytes.
constexpr int32_t kReadSizes = 2100;
constexpr int32_t kLineSizes = 300;
constexpr int64_t kPastEnd = 16;

bool is_line_end(char c)
{
    return c == '\r' || c == '\n';
}

class Reader {
  public:
    Reader(BufferedFile& f, const std::vector<char>& file, int64_t start) : f_(f), file_(file), at_(start) {}

    void Run(Op op, uint16_t value)
    {
        const auto length = int64_t(file_.size());
        switch (op) {
        case kRead:
            Read(int32_t(value % kReadSizes));
            break;
        case kReadLine:
            ReadLine(int32_t(value % kLineSizes));
            break;
        case kSeek:
            at_ = value % (length + kPastEnd + 1);
            f_.Seek(int32_t(at_));
            break;
        case kSkip: {
            const int32_t n = int32_t(value % (length + kPastEnd + 1));
            fuzz_check(f_.Skip(n) == (at_ + n >= length), "Skip tells whether the end is reached");
            at_ += n;
            break;
        }
        case kOpCount:
            break;
        }
        fuzz_check(f_.Tell() == at_, "the position moves by what was read, skipped or sought");
    }

  private:
    // The bytes read equal the file's from `at_`; a line end the line reader
    // has passed may read as CR, as it stores every line end as CR.
    bool Matches(const char* bytes, int64_t n) const
    {
        if (n > 0 && at_ + n > int64_t(file_.size()))
            return false;
        for (int64_t k = 0; k < n; ++k) {
            const char want = file_[size_t(at_ + k)];
            if (bytes[k] != want && !(want == '\n' && bytes[k] == '\r'))
                return false;
        }
        return true;
    }

    bool Ended() const { return at_ >= int64_t(file_.size()) || f_.slotSize == 0; }

    void Read(int32_t n)
    {
        const FuzzBuffer buffer{size_t(n)};
        const auto length = int64_t(file_.size());
        switch (f_.Read(buffer.Get(), n)) {
        case kBufferedReadOk:
            fuzz_check(at_ + n <= length, "Read succeeds only while n bytes are left");
            fuzz_check(Matches(buffer.Get(), n), "Read delivers the file's bytes");
            at_ += n;
            break;
        case kBufferedReadPartial:
            fuzz_check(at_ < length && at_ + n > length, "Read is partial only when the end comes within it");
            fuzz_check(Matches(buffer.Get(), length - at_), "a partial Read delivers the rest of the file");
            at_ = length;
            break;
        case kBufferedReadNothing:
            fuzz_check(Ended(), "Read finds nothing only at the end");
            break;
        default:
            fuzz_check(false, "Read gives one of its results");
        }
    }

    void ReadLine(int32_t n)
    {
        const FuzzBuffer buffer{size_t(n)};
        const auto length = int64_t(file_.size());
        int32_t count = -1;
        const int16_t code = f_.ReadLine(buffer.Get(), &count, n);
        fuzz_check(count >= 0 && count < std::max(n, 1), "a line is at most n - 1 bytes");
        if (n == 0) {
            fuzz_check(code == kBufferedReadNothing || code == kBufferedLineTooLong,
                       "a line into no room reads nothing");
            return;
        }
        if (code == kBufferedReadNothing) {
            fuzz_check(count == 0 && Ended(), "a line is missing only at the end");
            return;
        }
        fuzz_check(buffer.Get()[count] == '\0', "a line is terminated");
        const int32_t lineEnd = code == kBufferedReadOk && count > 0 ? 1 : 0;
        fuzz_check(std::none_of(buffer.Get(), buffer.Get() + count - lineEnd, is_line_end) &&
                       Matches(buffer.Get(), count),
                   "a line is the file's bytes up to its line end");
        switch (code) {
        case kBufferedReadOk: {
            fuzz_check(count > 0 && buffer.Get()[count - 1] == '\r' &&
                           is_line_end(file_[size_t(at_ + count - 1)]),
                       "a whole line ends in its line end, stored as CR");
            at_ += count;
            // The second byte of a CR LF or LF CR pair goes with the line end.
            if (f_.Tell() == at_ + 1 && at_ < length && is_line_end(file_[size_t(at_)]))
                ++at_;
            break;
        }
        case kBufferedLineTooLong:
            fuzz_check(count == n - 1, "a line too long fills the buffer");
            at_ += count;
            break;
        case kBufferedReadPartial:
            fuzz_check(count > 0 && at_ + count == length, "a partial line ends at the end of the file");
            at_ = length;
            break;
        default:
            fuzz_check(false, "ReadLine gives one of its results");
        }
    }

    BufferedFile& f_;
    const std::vector<char>& file_;
    int64_t at_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const int32_t poolSize = 1024 * (1 + input.Byte() % 6);
    const uint8_t slots = input.Byte();
    const uint16_t start = input.Word();
    const size_t count = input.Byte();
    std::vector<uint8_t> program;
    for (size_t k = 0; k < 3 * count; ++k)
        program.push_back(input.Byte());
    const std::vector<char> file(input.Rest(), input.Rest() + input.RestSize());
    const FuzzFile onDisk(input.Rest(), input.RestSize());

    fuzz_check(alloc_io_buffer_pool(-poolSize), "the I/O buffer pool can be had");
    BufferedFile f;
    fuzz_check(OktHOpen(0, 0, onDisk.Name(), kOktPermRead, &f.pb.refNum) == kOktNoErr, "the file opens");
    const auto slotCount = int16_t(1 + slots % 3);
    const auto slotIndex = int16_t((slots / 3) % (slotCount + 1)); // the last is outside the pool
    const int64_t first = start % (int64_t(file.size()) + 1);
    fuzz_check(f.BeginRead(slotIndex, slotCount, int32_t(first)) == int32_t(file.size()),
               "BeginRead gives the file's length");
    Reader reader(f, file, first);
    for (size_t k = 0; k + 2 < program.size(); k += 3)
        reader.Run(Op(program[k] % kOpCount), uint16_t(program[k + 1] << 8 | program[k + 2]));
    OktFSClose(f.pb.refNum);
    free_io_buffer_pool();
    return 0;
}

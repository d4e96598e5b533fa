#include "platform/plat_mapped_read.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// How a bus error the guard passes on ends the program: by the signal, or,
// where the address sanitizer's handler came first, by its report.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerHandlesBus = true;
#elif defined(__has_feature)
constexpr bool kSanitizerHandlesBus = __has_feature(address_sanitizer);
#else
constexpr bool kSanitizerHandlesBus = false;
#endif

class PlatMappedReadTest : public TempFolderTest {
  protected:
    // A file of `size` bytes, byte i holding i * 7 + 3 (mod 256), open for reading.
    int make_file(const char* name, size_t size)
    {
        bytes_.resize(size);
        for (size_t i = 0; i < size; ++i)
            bytes_[i] = uint8_t(i * 7 + 3);
        const std::string path = Path(name);
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(out, 0);
        EXPECT_EQ(::write(out, bytes_.data(), size), ssize_t(size));
        ::close(out);
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        return fd;
    }

    std::vector<uint8_t> bytes_;
};

// Views start anywhere, not only on a page, and hold exactly the file's bytes.
TEST_F(PlatMappedReadTest, ViewsHoldTheFilesBytesFromAnyOffset)
{
    const int fd = make_file("f", 3 * 4096 + 100);
    struct Case {
        uint64_t offset;
        size_t length;
    };
    const Case cases[] = {{0, 1},       {1, 4095},           {4095, 2},         {4096, 8192},
                          {5000, 7000}, {0, 3 * 4096 + 100}, {3 * 4096 + 99, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.length);
        PlatMappedView* view = nullptr;
        ASSERT_EQ(plat_map_read(fd, c.offset, c.length, view), 0);
        ASSERT_EQ(plat_mapped_view_length(view), c.length);
        const uint8_t* at = plat_mapped_view_bytes(view);
        EXPECT_EQ(std::vector<uint8_t>(at, at + c.length),
                  std::vector<uint8_t>(bytes_.begin() + long(c.offset),
                                       bytes_.begin() + long(c.offset + c.length)));
        EXPECT_FALSE(plat_mapped_view_damaged(view));
        plat_unmap_read(view);
    }
    PlatMappedView* none = nullptr;
    EXPECT_EQ(plat_map_read(fd, 0, 0, none), EINVAL);
    EXPECT_EQ(plat_map_read(-1, 0, 10, none), EBADF);
    plat_unmap_read(nullptr);
    ::close(fd);
}

// A file cut short while mapped: its pages past the new end read as zeros
// instead of stopping the program, and only that view is marked damaged.
TEST_F(PlatMappedReadTest, AFileShortenedWhileMappedReadsAsZerosAndMarksTheView)
{
    constexpr size_t kSize = 16 * 4096;
    const int fd = make_file("cut", kSize);
    const int other = make_file("whole", kSize);
    PlatMappedView* view = nullptr;
    PlatMappedView* untouched = nullptr;
    ASSERT_EQ(plat_map_read(fd, 100, kSize - 100, view), 0);
    ASSERT_EQ(plat_map_read(other, 0, kSize, untouched), 0);
    ASSERT_EQ(::truncate(Path("cut").c_str(), 5 * 4096 + 10), 0);

    const uint8_t* at = plat_mapped_view_bytes(view);
    uint64_t past_end = 0;
    for (size_t i = 6 * 4096 - 100; i < kSize - 100; ++i)
        past_end += at[i];
    EXPECT_EQ(past_end, 0u);
    EXPECT_TRUE(plat_mapped_view_damaged(view));
    EXPECT_EQ(at[0], bytes_[100]) << "the bytes still in the file are kept";
    EXPECT_EQ(at[5 * 4096 - 100 + 9], bytes_[5 * 4096 + 9]);

    const uint8_t* whole = plat_mapped_view_bytes(untouched);
    EXPECT_EQ(whole[kSize - 1], bytes_[kSize - 1]);
    EXPECT_FALSE(plat_mapped_view_damaged(untouched));
    plat_unmap_read(view);
    plat_unmap_read(untouched);
    ::close(fd);
    ::close(other);
}

// The guard catches faults at its own views only: a read past the end of
// another mapping, or a bus error sent to the program, still ends it.
TEST_F(PlatMappedReadTest, OtherBusFaultsStillEndTheProgram)
{
    const int fd = make_file("f", 2 * 4096);
    const std::string path = Path("f");
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto guarded_then = [&](bool fault) {
        PlatMappedView* guarded = nullptr;
        if (plat_map_read(fd, 0, 4096, guarded) != 0)
            _exit(1);
        if (!fault)
            raise(SIGBUS);
        void* other = mmap(nullptr, 2 * 4096, PROT_READ, MAP_SHARED, fd, 0);
        if (other == MAP_FAILED || ::truncate(path.c_str(), 10) != 0)
            _exit(2);
        _exit(static_cast<volatile uint8_t*>(other)[4096] == 0 ? 3 : 4);
    };
    if (kSanitizerHandlesBus) {
        EXPECT_EXIT(guarded_then(true), testing::ExitedWithCode(1), "AddressSanitizer: BUS");
        EXPECT_EXIT(guarded_then(false), testing::ExitedWithCode(1), "AddressSanitizer: BUS");
    } else {
        EXPECT_EXIT(guarded_then(true), testing::KilledBySignal(SIGBUS), "");
        EXPECT_EXIT(guarded_then(false), testing::KilledBySignal(SIGBUS), "");
    }
    GTEST_FLAG_SET(death_test_style, saved_style);
    ::close(fd);
}

// Only as many views as the guard can watch are made; ending one makes room.
TEST_F(PlatMappedReadTest, ViewsPastTheGuardsRoomAreRefused)
{
    const int fd = make_file("f", 4096);
    std::vector<PlatMappedView*> views;
    for (PlatMappedView* view = nullptr; plat_map_read(fd, 0, 4096, view) == 0; view = nullptr)
        views.push_back(view);
    EXPECT_EQ(views.size(), 8u);
    PlatMappedView* refused = nullptr;
    EXPECT_EQ(plat_map_read(fd, 0, 4096, refused), EBUSY);
    plat_unmap_read(views.back());
    views.pop_back();
    PlatMappedView* again = nullptr;
    ASSERT_EQ(plat_map_read(fd, 10, 20, again), 0);
    EXPECT_EQ(plat_mapped_view_bytes(again)[0], bytes_[10]);
    views.push_back(again);
    for (PlatMappedView* view : views)
        plat_unmap_read(view);
    ::close(fd);
}

} // namespace

/*
 * Checks the memory calls against a small, known budget, so that free bytes, live bytes and error
 * codes can be compared exactly. The fixture sets the budget relative to what is already live, and
 * the tests then allocate, resize, copy, empty and dispose blocks while watching OktFreeMem,
 * OktLiveBytes and OktMemError. A table of handle calls drives a parameterized suite that passes
 * each of them a disposed, a foreign and a null handle. The last tests use threads to show that
 * the error code belongs to one thread while the byte count is shared. An error must be read
 * before the next memory call, which may replace it.
 */
#include "platform/okt_memory.h"

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each test runs with a small budget of its own so the figures are exact.
class OktMemory : public testing::Test {
  protected:
    void SetUp() override
    {
        // Read before the budget is set, because the budget covers bytes already live too: with
        // 500 live it becomes 100500, and OktFreeMem still starts at 100000.
        base_ = OktLiveBytes();
        OktSetMemoryBudget(base_ + kBudget);
    }
    // Googletest calls this even when an ASSERT ended the test early, so the small budget does not
    // carry over into the next test.
    void TearDown() override { OktSetMemoryBudget(0); }

    static constexpr int64_t kBudget = 100000;
    int64_t base_ = 0;
};

TEST_F(OktMemory, PointersCountAgainstTheBudget)
{
    EXPECT_EQ(OktFreeMem(), kBudget);
    char* p = OktNewPtr(30000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(OktFreeMem(), kBudget - 30000);
    // Starts at -1 so that the check for 0 shows the call really wrote it.
    int32_t grow = -1;
    EXPECT_EQ(OktMaxMem(&grow), kBudget - 30000);
    EXPECT_EQ(grow, 0);
    OktDisposePtr(p);
    EXPECT_EQ(OktFreeMem(), kBudget);
}

TEST_F(OktMemory, AllocationBeyondTheBudgetFailsAndSetsMemError)
{
    // One byte too many: 100001 asked with 100000 free.
    char* big = OktNewPtr(kBudget + 1);
    EXPECT_EQ(big, nullptr);
    EXPECT_EQ(OktMemError(), kOktMemFull);
    EXPECT_EQ(OktNewHandle(kBudget + 1), nullptr);
    // Exactly the budget still fits, so the limit is inclusive. The success must also replace the
    // kOktMemFull left by the two failures.
    char* fits = OktNewPtr(kBudget);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(OktMemError(), kOktNoErr);
    EXPECT_EQ(OktFreeMem(), 0);
    OktDisposePtr(fits);
    OktDisposePtr(nullptr); // ignored
}

TEST_F(OktMemory, ClearedBlocksAreZero)
{
    char* p = OktNewPtrClear(4096);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(p[i], 0) << i;
    OktDisposePtr(p);
    OktHandle h = OktNewHandleClear(100);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ((*h)[i], 0) << i;
    OktDisposeHandle(h);
}

// Every block, fixed or relocatable, grown or copied, starts where any type
// may be stored: the size kept in front of a fixed block shifts it by a
// whole alignment unit.
TEST_F(OktMemory, EveryBlockHasTheCLibrarysAlignment)
{
    const auto aligned = [](const void* p) {
        return p != nullptr && reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0;
    };
    // 1, 3 and 17 are not multiples of the alignment, so a block placed by its requested size
    // alone would show up here.
    for (const int32_t size : {1, 3, 8, 17, 4096}) {
        char* plain = OktNewPtr(size);
        char* cleared = OktNewPtrClear(size);
        EXPECT_TRUE(aligned(plain)) << size;
        EXPECT_TRUE(aligned(cleared)) << size;
        OktDisposePtr(plain);
        OktDisposePtr(cleared);
        OktHandle h = OktNewHandle(size);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(aligned(*h)) << size;
        // Grows 1 to 8 and 4096 to 12293. The data may move, so *h is read again afterwards
        // instead of being kept from before.
        OktSetHandleSize(h, size * 3 + 5);
        EXPECT_TRUE(aligned(*h)) << size;
        // OktHandToHand replaces the handle in the variable it is given, so a second variable is
        // passed and h stays available for disposal.
        OktHandle copy = h;
        ASSERT_EQ(OktHandToHand(&copy), kOktNoErr);
        EXPECT_TRUE(aligned(*copy)) << size;
        OktDisposeHandle(copy);
        OktDisposeHandle(h);
    }
    EXPECT_EQ(OktFreeMem(), kBudget);
}

TEST_F(OktMemory, SetHandleSizeKeepsContentAndReportsFailure)
{
    OktHandle h = OktNewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    OktSetHandleSize(h, 1000);
    ASSERT_EQ(OktMemError(), kOktNoErr);
    EXPECT_EQ(OktGetHandleSize(h), 1000);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
    // Only the new size is counted: the 4 bytes held before the resize are given back, not added
    // to the 1000.
    EXPECT_EQ(OktFreeMem(), kBudget - 1000);

    OktSetHandleSize(h, int32_t(kBudget) + 1); // beyond the budget: unchanged
    EXPECT_EQ(OktMemError(), kOktMemFull);
    EXPECT_EQ(OktGetHandleSize(h), 1000);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);

    // Shrinking returns the difference at once and clears the kOktMemFull of the failed resize.
    OktSetHandleSize(h, 2);
    EXPECT_EQ(OktMemError(), kOktNoErr);
    EXPECT_EQ(OktGetHandleSize(h), 2);
    EXPECT_EQ(OktFreeMem(), kBudget - 2);
    OktDisposeHandle(h);
    EXPECT_EQ(OktFreeMem(), kBudget);
}

TEST_F(OktMemory, HandToHandCopiesTheBlock)
{
    OktHandle h = OktNewHandle(3);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "xyz", 3);
    OktHandle copy = h;
    ASSERT_EQ(OktHandToHand(&copy), kOktNoErr);
    ASSERT_NE(copy, h);
    EXPECT_EQ(OktGetHandleSize(copy), 3);
    EXPECT_EQ(std::memcmp(*copy, "xyz", 3), 0);
    (*h)[0] = 'q';
    // The write through h must not show in the copy, which has data of its own.
    EXPECT_EQ((*copy)[0], 'x');
    OktDisposeHandle(copy);

    // The copy needs 3 bytes and only 1 is free. On failure the variable must keep its old handle,
    // or the caller would lose the block.
    OktSetMemoryBudget(OktLiveBytes() + 1); // no room for the copy
    OktHandle same = h;
    EXPECT_EQ(OktHandToHand(&same), kOktMemFull);
    EXPECT_EQ(same, h);
    OktDisposeHandle(h);
}

TEST_F(OktMemory, LockIsBookkeeping)
{
    OktHandle h = OktNewHandle(8);
    ASSERT_NE(h, nullptr);
    // Neither locking nor OktMoveHHi may change the data pointer, so a pointer taken earlier stays
    // valid across both.
    char* before = *h;
    OktHLock(h);
    EXPECT_TRUE(OktHandleIsLocked(h));
    OktMoveHHi(h);
    EXPECT_EQ(*h, before);
    OktHUnlock(h);
    EXPECT_FALSE(OktHandleIsLocked(h));
    OktDisposeHandle(h);
}

TEST_F(OktMemory, ZeroSizedHandleIsUsable)
{
    OktHandle h = OktNewHandle(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(OktGetHandleSize(h), 0);
    OktSetHandleSize(h, 5);
    EXPECT_EQ(OktGetHandleSize(h), 5);
    OktDisposeHandle(h);
}

TEST_F(OktMemory, EmptyHandleKeepsTheHandleWithoutData)
{
    OktHandle h = OktNewHandle(600);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(OktFreeMem(), kBudget - 600);
    // Locked first, so that the lock can be seen to survive the emptying.
    OktHLock(h);
    OktEmptyHandle(h);
    EXPECT_EQ(*h, nullptr);
    EXPECT_EQ(OktGetHandleSize(h), 0);
    EXPECT_EQ(OktFreeMem(), kBudget) << "the data's bytes go back to the budget";
    EXPECT_TRUE(OktHandleIsLocked(h)) << "still the same handle";

    // Copying an empty handle gives one of size 0 with a data pointer that is not null, unlike its
    // source.
    OktHandle copy = h;
    ASSERT_EQ(OktHandToHand(&copy), kOktNoErr);
    EXPECT_NE(*copy, nullptr);
    EXPECT_EQ(OktGetHandleSize(copy), 0);
    OktDisposeHandle(copy);

    // Filling it again: a fresh block, counted again.
    OktSetHandleSize(h, 3);
    ASSERT_EQ(OktMemError(), kOktNoErr);
    ASSERT_NE(*h, nullptr);
    std::memcpy(*h, "new", 3);
    EXPECT_EQ(OktGetHandleSize(h), 3);
    EXPECT_EQ(OktFreeMem(), kBudget - 3);

    OktEmptyHandle(h);
    OktEmptyHandle(h); // already empty: nothing changes
    OktSetHandleSize(h, int32_t(kBudget) + 1);
    EXPECT_EQ(OktMemError(), kOktMemFull);
    EXPECT_EQ(*h, nullptr) << "a failed fill leaves it empty";
    OktDisposeHandle(h); // an empty handle is freed whole
    EXPECT_EQ(OktFreeMem(), kBudget);
}

// Every call that takes a handle, run on `h`, and what it leaves in
// OktMemError when h is null.
struct HandleCall {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*run)(OktHandle h);
    OktErr onNull = kOktBadHandle;
};

// A call that returns a value checks it inside its own lambda; the error code and the live count
// are checked for all of them in ExpectRefused.
const HandleCall kHandleCalls[] = {
    {"GetHandleSize", [](OktHandle h) { EXPECT_EQ(OktGetHandleSize(h), 0); }},
    {"SetHandleSize", [](OktHandle h) { OktSetHandleSize(h, 64); }},
    {"EmptyHandle", [](OktHandle h) { OktEmptyHandle(h); }},
    {"HLock", [](OktHandle h) { OktHLock(h); }},
    {"HUnlock", [](OktHandle h) { OktHUnlock(h); }},
    {"MoveHHi", [](OktHandle h) { OktMoveHHi(h); }},
    {"HandleIsLocked", [](OktHandle h) { EXPECT_FALSE(OktHandleIsLocked(h)); }},
    {"HandToHand",
     [](OktHandle h) {
         OktHandle same = h;
         EXPECT_EQ(OktHandToHand(&same), kOktBadHandle);
         EXPECT_EQ(same, h);
     }},
    {"DisposeHandle", [](OktHandle h) { OktDisposeHandle(h); },
     kOktNoErr}, // null is ignored, as by DisposePtr
};

// Googletest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const HandleCall& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the budget fixture with one table entry, so each TEST_P below runs nine times, once for
// each call.
class OktBadHandle : public OktMemory, public testing::WithParamInterface<HandleCall> {
  protected:
    // Runs the call and checks that it left `error` and changed nothing counted.
    void ExpectRefused(OktHandle h, OktErr error = kOktBadHandle)
    {
        // SetHandleSize asks for 64 bytes, so a resize carried out on a refused handle would
        // change this count.
        const int64_t live = OktLiveBytes();
        GetParam().run(h);
        EXPECT_EQ(OktMemError(), error);
        EXPECT_EQ(OktLiveBytes(), live);
    }
};

TEST_P(OktBadHandle, DisposedHandleIsNotReadThrough)
{
    // h keeps its old value after the dispose. For the DisposeHandle entry this makes a second
    // dispose, which must report kOktBadHandle.
    OktHandle h = OktNewHandle(24);
    ASSERT_NE(h, nullptr);
    OktDisposeHandle(h);
    ExpectRefused(h);
}

TEST_P(OktBadHandle, ForeignHandleIsNeitherReadNorChanged)
{
    // A block that looks like a control block: data pointer, a size, a lock flag.
    struct Imitation {
        char* data;
        uint32_t word;
        int32_t size;
        bool locked;
    };
    char bytes[4] = {'a', 'b', 'c', 'd'};
    Imitation imitation = {bytes, 0x484E444C, 4, false};
    const Imitation copy = imitation;
    // The address of the first member is also that of the struct, so a call that trusted the
    // handle would read or write the fields compared below.
    ExpectRefused(&imitation.data);
    EXPECT_EQ(imitation.data, copy.data);
    EXPECT_EQ(imitation.word, copy.word);
    EXPECT_EQ(imitation.size, copy.size);
    EXPECT_EQ(imitation.locked, copy.locked);
    EXPECT_EQ(std::string(bytes, 4), "abcd");
}

TEST_P(OktBadHandle, NullHandle)
{
    OktGetHandleSize(nullptr); // leaves kOktBadHandle, so a call that clears it shows
    ExpectRefused(nullptr, GetParam().onNull);
}

// The generator puts the call's name in the test name, so names in the table must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Calls, OktBadHandle, testing::ValuesIn(kHandleCalls),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(OktMemory, LiveHandleCallsClearTheError)
{
    OktHandle h = OktNewHandle(4);
    ASSERT_NE(h, nullptr);
    OktHandle gone = OktNewHandle(4);
    OktDisposeHandle(gone);
    EXPECT_EQ(OktGetHandleSize(gone), 0);
    ASSERT_EQ(OktMemError(), kOktBadHandle);
    EXPECT_EQ(OktGetHandleSize(h), 4);
    EXPECT_EQ(OktMemError(), kOktNoErr);
    OktDisposeHandle(h);
}

TEST_F(OktMemory, MemErrorIsPerThread)
{
    OktGetHandleSize(nullptr);
    ASSERT_EQ(OktMemError(), kOktBadHandle);
    OktErr worker = 1;
    // The join at the end of the statement makes `worker` complete before it is read below.
    std::thread([&worker] {
        OktHandle h = OktNewHandle(8);
        worker = OktMemError();
        OktDisposeHandle(h);
    }).join();
    EXPECT_EQ(worker, kOktNoErr);
    EXPECT_EQ(OktMemError(), kOktBadHandle);
}

TEST_F(OktMemory, AccountingIsExactAcrossThreads)
{
    // Each round counts 17 bytes in and out, 2000 times on 4 threads, with at most 68 live at
    // once. A lost update would leave the total off base_.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                char* p = OktNewPtr(10);
                OktHandle h = OktNewHandle(7);
                OktDisposePtr(p);
                OktDisposeHandle(h);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(OktLiveBytes(), base_);
}

} // namespace

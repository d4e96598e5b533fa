// Global blocks, virtual blocks, the working set and locked pages.
#include "toolkit/mem_mgr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "mem_fail_scope.h"
#include "platform/plat_vm.h"

namespace {

bool all_zero(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

// Whether any page of [p, p + n) is still mapped.
bool mapped(const void* p, size_t n)
{
    const size_t page = plat_vm_page_size();
    // msync accepts only a page-aligned address, so the pointer is rounded down: with 4096-byte
    // pages, 0x5010 becomes 0x5000.
    auto* first = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~(page - 1));
    return msync(first, n, MS_ASYNC) == 0 || errno != ENOMEM;
}

// Kilobytes locked by this process, from the kernel's account of it.
long locked_kilobytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    // Stays -1 if the VmLck line is not found, the same answer as for a file that cannot be
    // opened.
    long kb = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmLck: %ld kB", &kb) == 1)
            break;
    }
    std::fclose(status);
    return kb;
}

TEST(MemMgrGlobal, BlockIsUsableAndFreedOnce)
{
    auto* p = static_cast<uint8_t*>(memmgr_global_alloc(300));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5C, 300);
    g_toolkitLastError = 0;
    // The refusal must leave the block alone: its last byte is checked below, and only
    // memmgr_global_free then releases it.
    memmgr_free(p); // not a pool or heap block
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(p[299], 0x5C);
    memmgr_global_free(p);
    // Cleared again so that the code read next can come only from the second free.
    g_toolkitLastError = 0;
    memmgr_global_free(p);
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed);
    memmgr_global_free(nullptr);
}

TEST(MemMgrGlobal, ZeroBytesGiveNullAndForeignBlocksAreRefused)
{
    // A marker other than 0 shows both kinds of change: a request for zero bytes must neither set
    // an error nor clear the last one.
    g_toolkitLastError = 0x12345678;
    EXPECT_EQ(memmgr_global_alloc(0), nullptr);
    EXPECT_EQ(memmgr_last_error(), 0x12345678u);

    void* pool = memmgr_alloc(64);
    ASSERT_NE(pool, nullptr);
    g_toolkitLastError = 0;
    memmgr_global_free(pool);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    // The size query still answers 64, so the refused free did not release the pool block.
    EXPECT_EQ(memmgr_block_size(pool), 64u) << "still live";
    memmgr_free(pool);
}

TEST(MemMgrGlobal, HonoursTheTestMode)
{
    void* p = &p;
    QZResult error = 0;
    {
        // A fixed starting state makes the draw the same on every run. The scope ends before the
        // checks, which may allocate.
        MemFailScope failing(kFailAlmostAlways, 1);
        g_toolkitLastError = 0;
        p = memmgr_global_alloc(100);
        error = memmgr_last_error();
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(error, kQZOutOfMemory);
}

TEST(MemMgrVirtual, PagesWithTheLengthWordInFront)
{
    auto* p = static_cast<uint8_t*>(memmgr_virtual_alloc(1000));
    ASSERT_NE(p, nullptr);
    // The caller's pointer lies 16 bytes into the first page, so it is the base, not p, that is
    // page-aligned.
    const uint8_t* base = p - 16;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % plat_vm_page_size(), 0u);
    uint64_t length = 0;
    std::memcpy(&length, base, sizeof length);
    // The stored length includes the 16-byte prefix; the size reported to callers leaves it out.
    EXPECT_EQ(length, 1016u);
    EXPECT_EQ(memmgr_virtual_block_size(p), 1000u);
    EXPECT_TRUE(all_zero(p, 1000));
    std::memset(p, 0x77, 1000);
    memmgr_virtual_free(p);
    EXPECT_FALSE(mapped(base, 1016)) << "the pages go back to the system";
    g_toolkitLastError = 0;
    // The pages are gone by now, so the second free has to be recognised without reading the
    // length word in front of the block.
    memmgr_virtual_free(p);
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed);
    g_toolkitLastError = 0;
    EXPECT_EQ(memmgr_virtual_block_size(p), 0u);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
}

TEST(MemMgrVirtual, ZeroBytesAndForeignBlocks)
{
    EXPECT_EQ(memmgr_virtual_alloc(0), nullptr);
    void* heap = memmgr_alloc(9000);
    ASSERT_NE(heap, nullptr);
    g_toolkitLastError = 0;
    EXPECT_EQ(memmgr_virtual_block_size(heap), 0u);
    // A heap block has a prefix of its own, yet it must not be taken for a virtual block: the size
    // query gives 0 and the free is refused.
    memmgr_virtual_free(heap);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(memmgr_block_size(heap), 9000u) << "still live";
    memmgr_free(heap);
}

// The address sanitizer's runtime answers every lock with success and locks nothing.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kLocksForReal = false;
#else
// Tests that depend on real locking skip themselves when this is false.
constexpr bool kLocksForReal = true;
#endif

// Each test leaves the limit on locked memory as it found it.
class MemMgrLocking : public testing::Test {
  protected:
    // Runs even when an assertion has ended the test early, so a changed limit does not reach the
    // next test.
    void TearDown() override
    {
        size_t minimum = 0, maximum = saved_;
        memmgr_set_working_set(&minimum, &maximum);
    }
    // Read when the fixture is constructed, before the test body can change the limit.
    const uint64_t saved_ = plat_vm_lock_limit();
};

TEST_F(MemMgrLocking, WorkingSetReadsTheGrantedLimitBack)
{
    const size_t page = plat_vm_page_size();
    size_t minimum = page, maximum = 64 * page;
    // Both arguments are passed by address and hold the granted values afterwards; a refusal
    // leaves them as they were.
    ASSERT_TRUE(memmgr_set_working_set(&minimum, &maximum));
    EXPECT_EQ(maximum, 64 * page);
    EXPECT_EQ(minimum, page);
    EXPECT_EQ(plat_vm_lock_limit(), 64 * page);
}

TEST_F(MemMgrLocking, RefusedWorkingSetLeavesTheArguments)
{
    size_t minimum = 8192, maximum = 4096; // a minimum above the maximum
    EXPECT_FALSE(memmgr_set_working_set(&minimum, &maximum));
    EXPECT_EQ(minimum, 8192u);
    EXPECT_EQ(maximum, 4096u);
    EXPECT_EQ(plat_vm_lock_limit(), saved_);

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_MEMLOCK, &limit), 0);
    if (limit.rlim_max == RLIM_INFINITY)
        return; // no ceiling to ask beyond
    minimum = 4096;
    // One page above the hard limit. The sum is kept in asked, to show afterwards that the refusal
    // did not write to the argument.
    maximum = size_t(limit.rlim_max) + plat_vm_page_size();
    const size_t asked = maximum;
    EXPECT_FALSE(memmgr_set_working_set(&minimum, &maximum)) << "above the ceiling the system allows";
    EXPECT_EQ(maximum, asked);
    EXPECT_EQ(plat_vm_lock_limit(), saved_);
}

TEST_F(MemMgrLocking, LockedPagesAreCountedLockedUntilFreed)
{
    if (!kLocksForReal)
        GTEST_SKIP() << "pages are not locked under the address sanitizer";
    const size_t page = plat_vm_page_size();
    // UINT64_MAX means that no limit is set; 1024 pages are then asked for, 4 MB with 4096-byte
    // pages. Otherwise the present limit is kept.
    size_t minimum = page, maximum = saved_ == UINT64_MAX ? 1024 * page : size_t(saved_);
    ASSERT_TRUE(memmgr_set_working_set(&minimum, &maximum));
    // The process may already hold locked pages, so the checks compare against this figure instead
    // of 0.
    const long before = locked_kilobytes();
    // Whole pages make the kilobyte count exact: three pages of 4096 bytes add 12 kB.
    const uint32_t size = uint32_t(3 * page);
    auto* p = static_cast<uint8_t*>(memmgr_alloc_locked_pages(size));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_zero(p, size));
    EXPECT_EQ(locked_kilobytes(), before + long(size / 1024));

    g_toolkitLastError = 0;
    // One byte less would still round up to the same three pages, so this shows that the exact
    // size is compared and not the page count.
    memmgr_free_locked_pages(p, size - 1);
    EXPECT_EQ(memmgr_last_error(), kQZBadParameter);
    EXPECT_TRUE(mapped(p, size)) << "a wrong size changes nothing";

    memmgr_free_locked_pages(p, size);
    EXPECT_EQ(locked_kilobytes(), before);
    EXPECT_FALSE(mapped(p, size));
    g_toolkitLastError = 0;
    memmgr_free_locked_pages(p, size);
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed);
}

// Drops the privilege to lock memory beyond the limit, which a test run as
// the superuser would otherwise hold.
void drop_lock_privilege()
{
    // Process id 0 means the calling thread.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface takes two elements of 32 capabilities each; CAP_IPC_LOCK belongs
    // to the first.
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    // Clears one bit in the sets just read, so the other capabilities are written back unchanged.
    data[0].effective &= ~(1u << CAP_IPC_LOCK);
    syscall(SYS_capset, &header, data);
}

// Locks beyond a limit of two pages, then within it; 0 when the first is
// refused as an error result and the second granted.
int lock_beyond_a_small_limit()
{
    // Has to come first: the kernel does not apply the limit to a process that holds this
    // privilege, and the large request could then succeed.
    drop_lock_privilege();
    const size_t page = plat_vm_page_size();
    size_t minimum = page, maximum = 2 * page;
    // Each failing step returns its own number, which becomes the child's exit status and tells
    // which step went wrong.
    if (!memmgr_set_working_set(&minimum, &maximum))
        return 10;
    g_toolkitLastError = 0;
    void* refused = memmgr_alloc_locked_pages(uint32_t(16 * page));
    if (refused != nullptr || memmgr_last_error() != kQZOutOfMemory)
        return 11;
    // One page lies within the limit of two, so this also shows that the refused request did not
    // use the limit up.
    void* fits = memmgr_alloc_locked_pages(uint32_t(page));
    if (fits == nullptr)
        return 12;
    memmgr_free_locked_pages(fits, uint32_t(page));
    return 0;
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(MemMgrLockingDeathTest, LockBeyondTheSystemLimitIsAnErrorResult)
{
    if (!kLocksForReal)
        GTEST_SKIP() << "pages are not locked under the address sanitizer";
    // In a child process: the limit and the privilege change for the whole process.
    EXPECT_EXIT(std::_Exit(lock_beyond_a_small_limit()), testing::ExitedWithCode(0), "");
}

} // namespace

// The private heap step and the allocation procedure that oversees it.
#include "toolkit/mem_mgr.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "toolkit/mem_mgr_internal.h"

namespace {

// What the procedure answers and what it saw. The tests allocate nothing
// else while it is installed: their checks come after it is removed.
struct Script {
    // The answers to give, in call order: 0 accepts the block, 1 asks for another try, and other
    // values refuse.
    std::array<uint32_t, 4> decisions;
    int calls = 0;
    std::array<void*, 4> blocks{};
    std::array<size_t, 4> sizes{};
    uintptr_t user = 0;
};

// The user value carries the address of the test's Script, so the procedure needs no global state.
uint32_t scripted(void* block, size_t size, uintptr_t userValue)
{
    auto* script = reinterpret_cast<Script*>(userValue);
    // Keeps the index inside the four-element arrays. Such a call is not counted, so calls stays
    // at 4.
    if (script->calls == int(script->decisions.size()))
        return 2; // more calls than the script has: refuse
    const int call = script->calls++;
    script->blocks[call] = block;
    script->sizes[call] = size;
    script->user = userValue;
    return script->decisions[call];
}

// Installs a procedure for one scope and puts the previous one back.
class CallbackScope {
  public:
    CallbackScope(MemAllocCallback procedure, uintptr_t user)
    {
        // The old procedure has to be read before the new one replaces it, or there would be
        // nothing to restore.
        memmgr_get_alloc_callback(&savedProcedure_, &savedUser_);
        memmgr_set_alloc_callback(procedure, user);
    }
    ~CallbackScope() { memmgr_set_alloc_callback(savedProcedure_, savedUser_); }
    // A copy would restore the saved procedure a second time when it is destroyed.
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

  private:
    MemAllocCallback savedProcedure_ = nullptr;
    uintptr_t savedUser_ = 0;
};

struct DecisionCase {
    const char* name;
    std::array<uint32_t, 4> decisions;
    int calls;    // procedure calls made
    bool granted; // the request succeeds
};

// GoogleTest finds this overload by its name and prints the case's name instead of its raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}

const DecisionCase kDecisionCases[] = {
    {"accepts_at_once", {0, 0, 0, 0}, 1, true},
    {"accepts_the_third", {1, 1, 0, 0}, 3, true},
    {"retries_four_times_then_fails", {1, 1, 1, 1}, 4, false},
    {"refuses", {2, 0, 0, 0}, 1, false},
    {"refuses_after_a_retry", {1, 0xFFFFFFFF, 0, 0}, 2, false},
};

class MemMgrAllocCallback : public testing::TestWithParam<DecisionCase> {};

TEST_P(MemMgrAllocCallback, LargeBlockFollowsTheDecisions)
{
    const DecisionCase& c = GetParam();
    Script script{c.decisions};
    void* block = nullptr;
    QZResult error = 0;
    {
        CallbackScope scope(scripted, reinterpret_cast<uintptr_t>(&script));
        // Cleared just before the request, so the 0 expected of a granted one also shows that
        // success, even after retries, leaves no error behind.
        g_toolkitLastError = 0;
        block = memmgr_alloc(5000);
        error = memmgr_last_error();
    }
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_EQ(script.user, reinterpret_cast<uintptr_t>(&script));
    for (int i = 0; i < script.calls; ++i) {
        EXPECT_NE(script.blocks[i], nullptr) << i;
        EXPECT_EQ(script.sizes[i], 5000u + 16) << "the block and its 16-byte prefix";
    }
    if (c.granted) {
        ASSERT_NE(block, nullptr);
        // The last call made is the one accepted: in accepts_the_third that is blocks[2], and the
        // caller's pointer lies 16 bytes past it.
        EXPECT_EQ(static_cast<uint8_t*>(script.blocks[c.calls - 1]) + 16, block) << "the block accepted";
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(memmgr_block_size(block), 5000u);
        memmgr_free(block);
    } else {
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(error, kQZOutOfMemory) << "memmgr_alloc reports its own failure";
    }
}

INSTANTIATE_TEST_SUITE_P(Decisions, MemMgrAllocCallback, testing::ValuesIn(kDecisionCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(MemMgrHeapStep, RefusedRequestLeavesTheHeapCode)
{
    Script script{{2, 0, 0, 0}};
    // Starts as a non-null address, so the null found later must come from the call.
    void* block = &block;
    QZResult error = 0;
    {
        CallbackScope scope(scripted, reinterpret_cast<uintptr_t>(&script));
        // The heap step is called directly here, so the test holds the lock itself, also while it
        // reads the error code. Being declared after the scope, the lock is released before the
        // previous procedure is put back.
        std::lock_guard lock(g_memLock);
        g_toolkitLastError = 0;
        block = mem_heap_alloc(100);
        error = g_toolkitLastError;
    }
    EXPECT_EQ(block, nullptr);
    // The heap step's own code stays visible here, whereas memmgr_alloc reports kQZOutOfMemory for
    // a refusal.
    EXPECT_EQ(error, kQZCannotGrow);
    EXPECT_EQ(script.calls, 1);
}

TEST(MemMgrAllocCallback, AskedForChunksToo)
{
    // 3584-byte blocks, 4 to a chunk: allocating them soon needs a new chunk.
    Script script{{0, 0, 0, 0}};
    std::array<void*, 64> blocks{};
    size_t made = 0;
    {
        CallbackScope scope(scripted, reinterpret_cast<uintptr_t>(&script));
        // Blocks already free in existing chunks are handed out without asking, so the number of
        // requests needed is not known beforehand. The array's size bounds the loop.
        while (script.calls == 0 && made < blocks.size())
            blocks[made++] = memmgr_alloc(3500);
    }
    EXPECT_EQ(script.calls, 1);
    // The procedure sees the size of the whole chunk, not of the request: four blocks of 3584
    // bytes take 14336 of its 16384.
    EXPECT_EQ(script.sizes[0], 16384u);
    for (size_t i = 0; i < made; ++i) {
        EXPECT_NE(blocks[i], nullptr);
        memmgr_free(blocks[i]);
    }
}

TEST(MemMgrAllocCallback, BlockerKeepsTheProcedureQuietAndNests)
{
    // Every answer is a refusal, so a request that succeeds proves that the procedure was not
    // asked.
    Script script{{2, 2, 2, 2}};
    void* quiet = nullptr;
    void* stillQuiet = nullptr;
    void* asked = &asked;
    {
        CallbackScope scope(scripted, reinterpret_cast<uintptr_t>(&script));
        {
            MemCallbackBlocker outer;
            {
                MemCallbackBlocker inner;
                quiet = memmgr_alloc(6000);
            }
            // The inner blocker is gone but the outer one still counts: the procedure stays quiet
            // until the outermost blocker closes.
            stillQuiet = memmgr_alloc(6000);
        }
        asked = memmgr_alloc(6000);
    }
    EXPECT_NE(quiet, nullptr);
    EXPECT_NE(stillQuiet, nullptr);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(script.calls, 1);
    memmgr_free(quiet);
    memmgr_free(stillQuiet);
}

// A procedure that frees memory of its own and allocates while it decides,
// as a low-memory handler does; it blocks itself meanwhile.
uint32_t allocating(void* block, size_t, uintptr_t userValue)
{
    // Without this, the allocation below would call the procedure again from inside itself.
    MemCallbackBlocker quiet;
    void* scratch = memmgr_alloc(9000);
    memmgr_free(scratch);
    *reinterpret_cast<int*>(userValue) += scratch != nullptr;
    return block ? 0 : 2;
}

TEST(MemMgrAllocCallback, ProcedureMayAllocate)
{
    int allocations = 0;
    void* block = nullptr;
    {
        CallbackScope scope(allocating, reinterpret_cast<uintptr_t>(&allocations));
        block = memmgr_alloc(7000);
    }
    EXPECT_NE(block, nullptr);
    // Exactly one: the outer request asked once, and the scratch allocation did not ask again.
    EXPECT_EQ(allocations, 1);
    memmgr_free(block);
}

TEST(MemMgrAllocCallback, GetGivesWhatWasSet)
{
    MemAllocCallback procedure = nullptr;
    uintptr_t user = 0;
    {
        // 77 is never used as an address, because nothing is allocated while this scope is open.
        CallbackScope scope(scripted, 77);
        memmgr_get_alloc_callback(&procedure, &user);
    }
    EXPECT_EQ(procedure, &scripted);
    EXPECT_EQ(user, 77u);
    memmgr_get_alloc_callback(&procedure, &user);
    // Holds only if no procedure was installed before the test, which is why the other tests
    // restore what they found.
    EXPECT_EQ(procedure, nullptr);
}

} // namespace

/*
 * Exercises the process-wide list of memory savers and the free-memory check that consults it.
 * Constructing a saver is enough to put it on the list and destroying it takes it off, so the
 * savers here are tied to their test and later tests start with none. The shared log string shows
 * who was asked and in what order.
 */
#include "toolkit/memory_savers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/okt_memory.h"

namespace {

// Records the order it is asked in and answers as told.
class Saver : public CMemorySaver {
  public:
    Saver(char name, bool frees, std::string* log) : name_(name), frees_(frees), log_(log) {}
    bool ReleaseMemory() override
    {
        *log_ += name_;
        return frees_;
    }

  private:
    char name_;
    bool frees_;
    std::string* log_;
};

TEST(MemorySavers, EmptyListFreesNothingAndTheReserveDecides)
{
    EXPECT_FALSE(release_memory_from_savers());
    EXPECT_TRUE(ensure_free_memory()); // the default budget holds 10000 + 100000 bytes
    // 50000 bytes of headroom is less than the 110000 wanted, and no saver exists to make up the
    // rest.
    OktSetMemoryBudget(OktLiveBytes() + 50000);
    EXPECT_FALSE(ensure_free_memory());
    OktSetMemoryBudget(0);
}

TEST(MemorySavers, NewestIsAskedFirstAndTheFirstSuccessStops)
{
    std::string log;
    Saver a('A', true, &log), b('B', true, &log), c('C', true, &log);
    EXPECT_TRUE(release_memory_from_savers());
    EXPECT_EQ(log, "C");
}

TEST(MemorySavers, AllAskedWhenNoneFrees)
{
    std::string log;
    Saver a('A', false, &log), b('B', false, &log), c('C', false, &log);
    EXPECT_FALSE(release_memory_from_savers());
    EXPECT_EQ(log, "CBA");
    OktSetMemoryBudget(OktLiveBytes() + 50000);
    // Savers append to the log, so without this the next check would see "CBACBA".
    log.clear();
    EXPECT_FALSE(ensure_free_memory()); // the savers are asked even when the reserve fails
    EXPECT_EQ(log, "CBA");
    OktSetMemoryBudget(0);
}

TEST(MemorySavers, DestroyingFrontOrMiddleKeepsTheOthersInOrder)
{
    std::string log;
    Saver a('A', false, &log);
    {
        Saver b('B', false, &log);
        {
            Saver c('C', false, &log);
            Saver d('D', false, &log);
        } // D (front) and then C go
        EXPECT_FALSE(release_memory_from_savers());
        EXPECT_EQ(log, "BA");
    }
    log.clear();
    // On the heap because locals die in reverse order, which would remove the front one first.
    auto* x = new Saver('X', false, &log);
    Saver y('Y', false, &log);
    delete x; // from the middle
    EXPECT_FALSE(release_memory_from_savers());
    EXPECT_EQ(log, "YA");
}

} // namespace

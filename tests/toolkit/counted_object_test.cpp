/*
 * Runs the same reference-count checks on two counted base classes. A probe derived from each base
 * bumps a shared counter when destroyed, and the fixture resets that counter before each test, so
 * the tests can tell a dropped reference from a deletion.
 */
#include "toolkit/counted_object.h"

#include <gtest/gtest.h>

namespace {

// Counts destructions so a test can see when Release deletes.
int g_destroyed = 0;

template <class Base> class Probe final : public Base {
  public:
    ~Probe() override { ++g_destroyed; }
};

// The two overloads let one typed test body call the release function that matches its base class.
void release_ref(TQZCountedObject** holder)
{
    release_counted_ref(holder);
}
void release_ref(TQZSMPCountedObject** holder)
{
    release_smp_counted_ref(holder);
}

template <class T> class CountedObject : public testing::Test {
  protected:
    void SetUp() override { g_destroyed = 0; }
};
using CountedKinds = testing::Types<TQZCountedObject, TQZSMPCountedObject>;
TYPED_TEST_SUITE(CountedObject, CountedKinds);

TYPED_TEST(CountedObject, StartsAtOneAndDeletesAtZero)
{
    auto* object = new Probe<TypeParam>;
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);
}

TYPED_TEST(CountedObject, ReleaseThroughTheInterfaceDeletes)
{
    IQZUnknown* unknown = new Probe<TypeParam>;
    EXPECT_EQ(unknown->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);
}

TYPED_TEST(CountedObject, QueryInterfaceAnswersNoInterface)
{
    auto* object = new Probe<TypeParam>;
    // A recognisable non-null start value makes any write to the out pointer show, even a write of
    // null.
    void* out = &g_destroyed;
    EXPECT_EQ(object->QueryInterface(QZInterfaceId{0x12345678, 1, 2, {}}, &out), kQZNoInterface);
    EXPECT_EQ(out, &g_destroyed); // untouched
    object->Release();
}

TYPED_TEST(CountedObject, ReleaseRefReplacesTheHeldObject)
{
    // A held object that others still reference is released, not deleted.
    auto* shared = new Probe<TypeParam>;
    // The count is now 2, so release_ref lowers it to 1 and puts a new object in the holder.
    shared->AddRef();
    TypeParam* holder = shared;
    release_ref(&holder);
    EXPECT_EQ(g_destroyed, 0);
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder, shared);
    EXPECT_EQ(shared->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);

    // The new object has a count of 1; replacing it again deletes it.
    EXPECT_EQ(holder->AddRef(), 2);
    EXPECT_EQ(holder->Release(), 1);
    auto* sole = new Probe<TypeParam>;
    // This deletes the replacement, which is no Probe and so leaves g_destroyed at 1. Deleting
    // sole below then brings it to 2.
    holder->Release();
    holder = sole;
    release_ref(&holder);
    EXPECT_EQ(g_destroyed, 2);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Release(), 0);
}

TYPED_TEST(CountedObject, ReleaseRefOfAnEmptyHolderMakesOne)
{
    TypeParam* holder = nullptr;
    release_ref(&holder);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Release(), 0);
}

} // namespace

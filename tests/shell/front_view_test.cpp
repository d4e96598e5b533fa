// Switching the front document: the switch is recorded as "change_file"
// with the new front document's name, once, and only when it changes.
#include "shell/front_view.h"

#include <gtest/gtest.h>

#include "script/session.h"
#include "tests/script/recorder_fixture.h"
#include "tests/shell/front_view_fixture.h"

namespace front_view_test_cases {
namespace {

using front_view_test::FrontViewTest;
using recorder_test::ByteSink;
using recorder_test::hex;

class ActivateDocument : public FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        session_list_reset();
        recording_state() = RecordingState{};
        target_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(target_, nullptr);
        target_->stream = &sink_;
        target_->flags |= kSessionWriting | kSessionRecordingTarget;
        list_insert_after(session_list()->previous, &target_->links);
    }
    void TearDown() override
    {
        list_unlink(&target_->links);
        session_free(target_);
        session_list_reset();
        FrontViewTest::TearDown();
    }
    ByteSink sink_;
    Session* target_ = nullptr;
};

TEST_F(ActivateDocument, RecordsTheNewFrontDocumentOnce)
{
    DocumentRecord* first = make_document(20, 20, "One");
    DocumentRecord* second = make_document(20, 20, "Two");
    g_front_document = first;
    activate_document(second);
    EXPECT_EQ(g_front_document, second);
    EXPECT_EQ(sink_.got, hex("003B 0000 0000000C 03 54776F"));
    sink_.got.clear();
    activate_document(second); // already in front: nothing at all
    EXPECT_TRUE(sink_.got.empty());
    activate_document(nullptr);
    EXPECT_EQ(g_front_document, second);
    EXPECT_TRUE(sink_.got.empty());
}

} // namespace
} // namespace front_view_test_cases

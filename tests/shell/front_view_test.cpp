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
        target_ = recorder_test::open_recording_target(&sink_);
        ASSERT_NE(target_, nullptr);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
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

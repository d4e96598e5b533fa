// The editor's Apply and Preview on a front picture, driven by posted
// input: Apply changes the picture as one undo step labelled 131 and the
// editor stays open; an Apply the user cancels is taken back at once, leaves
// no step and ends the editor; Preview draws the result into the preview's
// image and leaves the picture alone.
#include "color/kromble_editor.h"

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "color/kromble_apply.h"
#include "color/kromble_compiler.h"
#include "color/kromble_editor_internal.h"
#include "color/kromble_preview_ctrl.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_pixmaps.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/color/kromble_test_formula.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/platform/window_test_support.h"
#include "toolkit/user_abort.h"

namespace kromble_editor_apply_test {
namespace {

using namespace floater_drops_test;
using namespace kromble_test;
using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// Runs the modal editor on a small one-colour document and compares pixels, undo steps and history
// afterwards. SetUp() leaves one formula in the history and none in the editor, so each script
// starts with Tab to fetch it. A Script is queued before kromble_editor() is called, and its steps
// play while that call is still running. What must be seen with the editor open is therefore
// captured inside a step and checked after the call returns.
constexpr int16_t kHeight = 30, kWidth = 50;
constexpr int16_t kApplyItem = 6, kPreviewItem = 28;
// Red 0x20 takes green's 0x80.
constexpr uint32_t kPaper = 0xFF2080C0u, kRedIsGreen = 0xFF8080C0u;

class KrombleEditorApply : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        // The base fixture has to be up before the document is made, and TearDown() undoes its own
        // state before the base's.
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, kPaper);
        user_cancelled = 0;
        kromble_free_tokens(&g_kromble_formula);
        kromble_history_clear();
        // red = green, which Tab brings back when the editor opens.
        TestFormula formula({kRed, kAssign, kGreen, kEnd});
        kromble_move_tokens(formula.list(), &g_kromble_formula);
        // Pushing must come before the free below: the history keeps its own copy of the formula,
        // and the editor then opens with an empty one.
        kromble_history_push();
        kromble_free_tokens(&g_kromble_formula);
    }
    void TearDown() override
    {
        // Goes first so that no idle hook left from a script can run while the rest is taken down.
        OktHeadlessSetIdleHook(nullptr);
        kromble_free_tokens(&g_kromble_formula);
        kromble_history_clear();
        kromble_preview_control().Release();
        user_cancelled = 0;
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> canvas() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    // Compares the three colour bytes and ignores the top one. No pixels at all count as a
    // mismatch, so a failed read can't pass for an unchanged picture.
    static bool all(const std::vector<uint32_t>& pixels, uint32_t colour)
    {
        for (const uint32_t p : pixels)
            if ((p & 0x00FFFFFFu) != (colour & 0x00FFFFFFu))
                return false;
        return !pixels.empty();
    }
    static void escape() { press_key(kOktKeyEscape, 0x1B); }
};

TEST_F(KrombleEditorApply, ApplyChangesThePictureAsOneStepAndTheEditorStays)
{
    bool changed_while_open = false;
    // -1 is no possible count, so a step that never played fails the check for one step.
    int32_t steps_while_open = -1;
    Script script({
        [] { press_key(kOktKeyTab, '\t'); },
        [] { click_dialog_item(kApplyItem); },
        [&] {
            changed_while_open = all(canvas(), kRedIsGreen);
            steps_while_open = list_count(&document_->undo_list);
        },
        [] { escape(); },
    });
    EXPECT_FALSE(kromble_editor());
    EXPECT_TRUE(changed_while_open) << "Apply did not change the picture";
    EXPECT_EQ(steps_while_open, 1);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    // Still the single step after Cancel: closing the editor neither removes it nor adds another.
    EXPECT_EQ(undo_newest_record()->label, kKrombleUndoLabel);
    EXPECT_TRUE(all(canvas(), kRedIsGreen)) << "Cancel after Apply took the change back";
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(all(canvas(), kPaper));
}

TEST_F(KrombleEditorApply, ACancelledApplyIsTakenBackAtOnceAndEndsTheEditor)
{
    Script script({
        [] { press_key(kOktKeyTab, '\t'); },
        [] {
            // Escape waits in the queue while the formula runs: a cancel.
            click_dialog_item(kApplyItem);
            // Posted in the same step as the click, so it is already waiting when Apply starts to
            // work. In a step of its own it might arrive after the formula had finished.
            escape();
        },
        [] { escape(); },
    });
    EXPECT_FALSE(kromble_editor());
    // The third step is a way out, so that a failing test doesn't hang in an open editor. Two
    // steps played at most means the cancel closed it unaided.
    EXPECT_LE(Script::played(), 2u) << "the cancel did not end the editor";
    EXPECT_EQ(user_cancelled, 0) << "the latch is cleared";
    EXPECT_TRUE(all(canvas(), kPaper));
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_EQ(g_kromble_editor_window, nullptr);
}

TEST_F(KrombleEditorApply, PreviewDrawsTheResultAndLeavesThePicture)
{
    // Stays 0 if no image turns up, which can't equal the expected 0x8080C0.
    uint32_t previewed = 0;
    Script script({
        [] { press_key(kOktKeyTab, '\t'); },
        [] { click_dialog_item(kPreviewItem); },
        [&] {
            const OktPixMap* image = kromble_preview_control().ResultImage();
            if (image != nullptr)
                previewed = reinterpret_cast<const uint32_t*>(image->baseAddr)[0];
        },
        [] { escape(); },
    });
    EXPECT_FALSE(kromble_editor());
    EXPECT_EQ(previewed & 0x00FFFFFFu, kRedIsGreen & 0x00FFFFFFu);
    EXPECT_TRUE(all(canvas(), kPaper));
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    // One entry is from SetUp() and the second from Preview, although the picture was never
    // changed.
    EXPECT_EQ(kromble_history_count(), 2) << "the previewed formula went into the history";
}

} // namespace
} // namespace kromble_editor_apply_test

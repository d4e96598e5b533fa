/*
 * Checks how the area of an operation is worked out from the document's selection, the current
 * floater and the channel. A table of cases sets up the document and a floater held by the
 * fixture, makes one call, and compares four output flags and the rectangles written back into
 * both records. The operation rectangle is expected in the target's own coordinates, the selection
 * rectangle in picture coordinates. Two further tests cover arguments that are not a document, and
 * the return value, which depends on whether the area shows in the window.
 */
#include "layers/operation_scope.h"

#include <string>

#include <gtest/gtest.h>

#include "layers/operation_scope_internal.h"
#include "platform/okt_geometry.h"
#include "tests/layers/selection_fixture.h"

namespace {

// Each form sets different document flags: rectangle sets rect_selection, traced sets
// marquee_traced, and none leaves both clear along with has_selection.
enum class SelectionForm : uint8_t { none, rectangle, traced };
enum class ScopeTarget : uint8_t { canvas, image_floater, masked_transformed_floater, shape_floater };

// Rectangles of the cases, in picture coordinates; the floater's origin is (h 30, v 20).
constexpr OktRect kSelectionRect{10, 40, 50, 90};
// Differs from kSelectionRect on every side, so a case that picks the wrong one of the two
// rectangles fails.
constexpr OktRect kMarqueeBounds{12, 44, 60, 100};
// Top and left equal the floater's v and h, so in its own coordinates the floater starts at 0, 0
// and becomes {0, 0, 100, 200}.
constexpr OktRect kFloaterBounds{20, 30, 120, 230};
constexpr OktRect kWholeCanvas{0, 0, 300, 500};
// Matches no expected rectangle, so a floater rectangle that still holds it was not written.
constexpr OktRect kUntouched{1, 1, 2, 2};

// Moves a picture rectangle to the floater's origin without clipping it. With dh 30 and dv 20,
// kSelectionRect {10, 40, 50, 90} becomes {-10, 10, 30, 60}; the negative top is the part above
// the floater. The casts are needed because the subtraction yields int, which braces will not
// narrow.
OktRect in_floater_coordinates(OktRect r, int16_t dh, int16_t dv)
{
    return OktRect{int16_t(r.top - dv), int16_t(r.left - dh), int16_t(r.bottom - dv), int16_t(r.right - dh)};
}

// The table fills this by position, so the order of the fields matters. The four flags are
// compared as exact 0 or 1 values.
struct ScopeCase {
    const char* name;
    SelectionForm selection;
    ScopeTarget target;
    int32_t channel;
    uint8_t rect_only, on_floater, on_mask_channel, whole_layer;
    OktRect operation_rect, selection_rect;
};

// Across the table rect_only is 0 just for traced selections. whole_layer needs no selection, and
// even then is 0 for the shape floater and for the masked floater with a pending transform.
const ScopeCase kScopeCases[] = {
    {"canvas_no_selection", SelectionForm::none, ScopeTarget::canvas, kChannelComposite, 1, 0, 0, 1,
     kWholeCanvas, kWholeCanvas},
    {"canvas_rectangle", SelectionForm::rectangle, ScopeTarget::canvas, kChannelComposite, 1, 0, 0, 0,
     kSelectionRect, kSelectionRect},
    {"canvas_traced", SelectionForm::traced, ScopeTarget::canvas, kChannelComposite, 0, 0, 0, 0,
     kMarqueeBounds, kMarqueeBounds},
    {"user_mask_no_selection", SelectionForm::none, ScopeTarget::canvas, kChannelDocumentMask, 1, 0, 1, 1,
     kWholeCanvas, kWholeCanvas},
    // A user mask is the target even while a floater is current.
    {"user_mask_over_floater", SelectionForm::none, ScopeTarget::image_floater, kChannelDocumentMask, 1, 0, 1,
     1, kWholeCanvas, kWholeCanvas},
    {"user_mask_rectangle", SelectionForm::rectangle, ScopeTarget::canvas, kChannelDocumentMask, 1, 0, 1, 0,
     kSelectionRect, kSelectionRect},
    {"user_mask_traced", SelectionForm::traced, ScopeTarget::canvas, kChannelDocumentMask, 0, 0, 1, 0,
     kMarqueeBounds, kMarqueeBounds},
    {"floater_no_selection", SelectionForm::none, ScopeTarget::image_floater, kChannelComposite, 1, 1, 0, 1,
     in_floater_coordinates(kFloaterBounds, 30, 20), kFloaterBounds},
    {"floater_rectangle", SelectionForm::rectangle, ScopeTarget::image_floater, kChannelComposite, 1, 1, 0, 0,
     in_floater_coordinates(kSelectionRect, 30, 20), kSelectionRect},
    {"floater_traced", SelectionForm::traced, ScopeTarget::image_floater, kChannelComposite, 0, 1, 0, 0,
     in_floater_coordinates(kMarqueeBounds, 30, 20), kMarqueeBounds},
    {"floater_mask_channel", SelectionForm::none, ScopeTarget::image_floater, kChannelFloaterMask, 1, 1, 1, 1,
     in_floater_coordinates(kFloaterBounds, 30, 20), kFloaterBounds},
    {"floater_layer_mask_channel", SelectionForm::traced, ScopeTarget::image_floater, kChannelLayerMask, 0, 1,
     1, 0, in_floater_coordinates(kMarqueeBounds, 30, 20), kMarqueeBounds},
    // The floater's own mask is worked on as its pixels.
    {"floater_own_mask_channel", SelectionForm::none, ScopeTarget::image_floater, kChannelFloaterOwnMask, 1,
     1, 0, 1, in_floater_coordinates(kFloaterBounds, 30, 20), kFloaterBounds},
    {"masked_floater_pending_transform", SelectionForm::none, ScopeTarget::masked_transformed_floater,
     kChannelComposite, 1, 1, 0, 0, in_floater_coordinates(kFloaterBounds, 30, 20), kFloaterBounds},
    {"shape_floater", SelectionForm::none, ScopeTarget::shape_floater, kChannelComposite, 1, 1, 0, 0,
     in_floater_coordinates(kFloaterBounds, 30, 20), kFloaterBounds},
};

class OperationScope : public SelectionTest, public testing::WithParamInterface<ScopeCase> {
  protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        floater_.h = 30;
        floater_.v = 20;
        floater_.bounds = kFloaterBounds;
        floater_.operation_rect = kUntouched;
    }
    void TearDown() override
    {
        // floater_ is a member of the fixture, so the document must let go of it before the base
        // class tears down.
        document_->current_floater = nullptr;
        SelectionTest::TearDown();
    }

    FloaterRecord floater_;
    int layer_mask_ = 0; // stands for a layer mask record
};

TEST_P(OperationScope, AnswersTheTargetAndRectangle)
{
    const ScopeCase& c = GetParam();
    // Both rectangles are filled in for every case and the flags alone decide which one counts.
    // The call also overwrites selection_rect: with a traced selection it must end as
    // kMarqueeBounds, with none as the target's full bounds.
    document_->selection_rect = kSelectionRect;
    document_->marquee_bounds = kMarqueeBounds;
    document_->has_selection = c.selection != SelectionForm::none;
    document_->rect_selection = c.selection == SelectionForm::rectangle;
    document_->marquee_traced = c.selection == SelectionForm::traced;
    if (c.target != ScopeTarget::canvas)
        document_->current_floater = &floater_;
    // Same inputs as floater_no_selection apart from these two fields, and the only expected
    // difference is whole_layer going from 1 to 0.
    if (c.target == ScopeTarget::masked_transformed_floater) {
        floater_.layer_mask = &layer_mask_;
        floater_.transform_kind = kTransformPyramid;
    }
    if (c.target == ScopeTarget::shape_floater)
        floater_.type = kFloaterShape;

    // 9 is neither answer, so an output the call leaves unwritten fails the comparison.
    uint8_t rect_only = 9, on_floater = 9, on_mask_channel = 9, whole_layer = 9;
    compute_operation_area_for_channel(document_, c.channel, &rect_only, &on_floater, &on_mask_channel,
                                       &whole_layer, 1);

    EXPECT_EQ(rect_only, c.rect_only);
    EXPECT_EQ(on_floater, c.on_floater);
    EXPECT_EQ(on_mask_channel, c.on_mask_channel);
    EXPECT_EQ(whole_layer, c.whole_layer);
    EXPECT_EQ(document_->operation_rect, c.operation_rect);
    EXPECT_EQ(document_->selection_rect, c.selection_rect);
    // Only an image-like floater that is the target keeps its own copy.
    const bool floater_copy = c.on_floater != 0 && c.target != ScopeTarget::shape_floater;
    // user_mask_over_floater has a current floater that is not the target, so its rectangle must
    // stay kUntouched as well.
    EXPECT_EQ(floater_.operation_rect, floater_copy ? c.operation_rect : kUntouched);
}

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OperationScope, testing::ValuesIn(kScopeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SelectionTest, ScopeOfNoDocumentIsAllClear)
{
    uint8_t rect_only = 9, on_floater = 9, on_mask_channel = 9, whole_layer = 9;
    EXPECT_FALSE(compute_operation_area(nullptr, &rect_only, &on_floater, &on_mask_channel, &whole_layer, 0));
    // The flags are unsigned, so a sum of 0 means that each one was cleared.
    EXPECT_EQ(rect_only + on_floater + on_mask_channel + whole_layer, 0);

    FloaterRecord floater; // a floater is not a document
    // Set to 9 again because the call above has already cleared them.
    rect_only = on_floater = on_mask_channel = whole_layer = 9;
    EXPECT_FALSE(compute_operation_area(reinterpret_cast<DocumentRecord*>(&floater), &rect_only, &on_floater,
                                        &on_mask_channel, &whole_layer, 0));
    EXPECT_EQ(rect_only + on_floater + on_mask_channel + whole_layer, 0);
}

TEST_F(SelectionTest, ScopeResultIsWhetherTheWindowRectangleShows)
{
    uint8_t rect_only = 0, on_floater = 0;
    // No window content: the whole canvas maps to nothing visible.
    document_->window_rect = OktRect{};
    // The last two outputs may be null. A false result does not mean that nothing was computed:
    // rect_only is still set.
    EXPECT_FALSE(compute_operation_area(document_, &rect_only, &on_floater, nullptr, nullptr, 0));
    EXPECT_EQ(rect_only, 1);
    EXPECT_TRUE(OktEmptyRect(&document_->selection_window_rect));

    document_->window_rect = OktRect{0, 0, 100, 200};
    EXPECT_TRUE(compute_operation_area(document_, &rect_only, &on_floater, nullptr, nullptr, 0));
    // The 300 by 500 canvas is cut down to the 100 by 200 window.
    EXPECT_EQ(document_->selection_window_rect, (OktRect{0, 0, 100, 200}));

    // A traced selection outside the window shows nothing.
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    // Starts at 150 down and 250 across, past the window's 100 by 200. The operation rectangle is
    // still stored in full; only the return value tells that none of it shows.
    document_->marquee_bounds = OktRect{150, 250, 160, 260};
    EXPECT_FALSE(compute_operation_area(document_, &rect_only, &on_floater, nullptr, nullptr, 0));
    EXPECT_EQ(rect_only, 0);
    EXPECT_EQ(document_->operation_rect, (OktRect{150, 250, 160, 260}));
}

} // namespace

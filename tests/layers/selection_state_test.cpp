#include "layers/selection_state.h"

#include <string>

#include <gtest/gtest.h>

#include "raster/selection_services.h"
#include "shell/info_box.h"
#include "tests/layers/selection_fixture.h"
#include "tests/support/property_bar_scope.h"

namespace {

// The three selection forms and their neighbours, as the record bytes hold them.
struct SelectionCase {
    const char* name;
    uint8_t active, rect, traced;
    bool has_selection;
    uint8_t is_rect;
    int16_t kind;
};
const SelectionCase kSelectionCases[] = {
    {"none", 0, 0, 0, false, 0, 0},
    {"rectangular", 1, 1, 0, true, 1, 1},
    // A traced mask is a selection but not one of the kinds the info display shows.
    {"traced_mask", 1, 0, 1, true, 0, 0},
    {"rectangle_and_trace", 1, 1, 1, true, 1, 1},
    // The active byte alone (mask mode on without any shape) is not a selection.
    {"active_without_form", 1, 0, 0, false, 0, 0},
    // A rectangle left behind by a deselect: the kind still says rectangular.
    {"inactive_rectangle", 0, 1, 0, false, 0, 1},
    {"inactive_trace", 0, 0, 1, false, 0, 0},
};

class SelectionForms : public SelectionTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionForms, QueriesAnswerFromTheRecordBytes)
{
    const SelectionCase& c = GetParam();
    document_->has_selection = c.active;
    document_->rect_selection = c.rect;
    document_->marquee_traced = c.traced;
    uint8_t is_rect = 7;
    EXPECT_EQ(doc_has_selection(document_, &is_rect), c.has_selection);
    EXPECT_EQ(is_rect, c.is_rect);
    EXPECT_EQ(doc_has_selection(document_, nullptr), c.has_selection);
    EXPECT_EQ(get_selection_kind(), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionForms, testing::ValuesIn(kSelectionCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SelectionTest, QueriesRefuseRecordsThatAreNotDocuments)
{
    FloaterRecord floater; // the selection bytes of a floater are not a document's selection
    floater.has_selection = 1;
    floater.marquee_traced = 1;
    uint8_t is_rect = 1;
    EXPECT_FALSE(doc_has_selection(&floater, &is_rect));
    EXPECT_EQ(is_rect, 0);
    EXPECT_FALSE(doc_has_selection(nullptr, &is_rect));
    EXPECT_FALSE(doc_has_current_floater(&floater));
    EXPECT_FALSE(doc_has_current_floater(nullptr));
    EXPECT_FALSE(doc_has_active_selection_path(nullptr));
    EXPECT_FALSE(doc_has_selected_path(&floater));

    EXPECT_FALSE(doc_has_current_floater(document_));
    document_->current_floater = &floater;
    EXPECT_TRUE(doc_has_current_floater(document_));
    document_->type = kFloaterGroup; // only an image record can be a document
    EXPECT_FALSE(doc_has_current_floater(document_));
    document_->type = kFloaterImage;
    document_->current_floater = nullptr;

    g_front_document = nullptr;
    document_->rect_selection = 1;
    EXPECT_EQ(get_selection_kind(), 0);
}

TEST_F(SelectionTest, PointInRectangleUnderMaskModeIgnoresTheMaskBytes)
{
    document_->has_selection = 1;
    document_->rect_selection = 1;
    document_->draw_limit_on = 1;
    document_->selection_rect = OktRect{10, 20, 30, 60};
    put_canvas(25, 15, 0xFF000000u); // not selected by its mask byte
    put_canvas(5, 5, 0x00000000u);   // fully selected by its mask byte, outside the rectangle
    uint8_t is_rect = 0;
    EXPECT_TRUE(point_in_selection(document_, OktPoint{15, 25}, &is_rect));
    EXPECT_EQ(is_rect, 1);
    EXPECT_FALSE(point_in_selection(document_, OktPoint{5, 5}, &is_rect));
    EXPECT_EQ(is_rect, 1);
    // Half-open: the bottom-right edge is outside.
    EXPECT_FALSE(point_in_selection(document_, OktPoint{30, 59}, &is_rect));
    EXPECT_TRUE(point_in_selection(document_, OktPoint{29, 59}, &is_rect));
}

TEST_F(SelectionTest, PointInTracedMaskCountsBytesBelow128)
{
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    put_canvas(3, 4, 0x7F123456u);
    put_canvas(4, 4, 0x80123456u);
    uint8_t is_rect = 9;
    EXPECT_TRUE(point_in_selection(document_, OktPoint{4, 3}, &is_rect));
    EXPECT_EQ(is_rect, 0);
    EXPECT_FALSE(point_in_selection(document_, OktPoint{4, 4}, &is_rect));
    // Off the canvas nothing is selected, however the edge pixels are masked.
    put_canvas(0, 0, 0x00000000u);
    EXPECT_TRUE(point_in_selection(document_, OktPoint{0, 0}, &is_rect));
    EXPECT_FALSE(point_in_selection(document_, OktPoint{-1, 0}, &is_rect));
    EXPECT_FALSE(point_in_selection(document_, OktPoint{0, -1}, &is_rect));

    // A rectangular selection without the mask mode also answers from the mask.
    document_->rect_selection = 1;
    document_->selection_rect = OktRect{0, 0, 10, 10};
    EXPECT_FALSE(point_in_selection(document_, OktPoint{4, 4}, &is_rect));
    EXPECT_EQ(is_rect, 0);

    // The window point is mapped to the picture first: at 200% window (6, 8) is picture (3, 4).
    document_->zoom = 0x20000;
    recompute_view(document_, 0);
    EXPECT_TRUE(point_in_selection(document_, OktPoint{8, 6}, &is_rect));

    document_->has_selection = 0;
    EXPECT_FALSE(point_in_selection(document_, OktPoint{8, 6}, &is_rect));
}

struct ZoomCase {
    const char* name;
    int32_t zoom;
    int16_t divisor, zoom_in_step;
};
const ZoomCase kZoomCases[] = {
    {"full_size", 0x10000, 1, 1},
    {"double", 0x20000, 1, 2},
    {"one_and_a_half_rounds_up", 0x18000, 1, 2},
    {"just_above_full", 0x10001, 1, 1},
    {"half", 0x8000, 2, 1},
    // 0x10000 / 0x5555 = 0x30009 in 16.16, rounded to 3.
    {"third", 0x5555, 3, 1},
    // 1 / 0.375 = 2.667 rounds to 3.
    {"three_eighths", 0x6000, 3, 1},
    // 1 / 0.4 = 2.5 rounds half up: 0x10000 / 0x6666 = 0x28000.
    {"two_fifths", 0x6666, 3, 1},
};

class ZoomSteps : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomSteps, FollowTheZoom)
{
    const ZoomCase& c = GetParam();
    DocumentRecord document;
    document.zoom = c.zoom;
    EXPECT_EQ(view_scale_divisor(&document), c.divisor);
    EXPECT_EQ(view_zoom_in_step(&document), c.zoom_in_step);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomSteps, testing::ValuesIn(kZoomCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SelectionTest, DeselectDropsTheSelectionAndKeepsItsShape)
{
    set_mask_mode(kMaskModeOutside);
    document_->rect_selection = 1;
    document_->marquee_traced = 1;
    document_->selection_rect = OktRect{1, 2, 3, 4};
    put_canvas(7, 7, 0x40ABCDEFu);
    current_tool = kRectSelectionTool;

    deselect(document_);

    EXPECT_EQ(document_->has_selection, 0);
    EXPECT_EQ(document_->draw_limit_on, 0);
    EXPECT_EQ(document_->rect_selection, 1);
    EXPECT_EQ(document_->marquee_traced, 1);
    EXPECT_EQ(canvas_at(7, 7), 0x40ABCDEFu);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kDeselectToken, kDeselectAuxSelection}}));
    // The rectangle stays published, since the selection is still rectangular by its bytes.
    EXPECT_EQ(get_info_rect().top_left, (OktPoint{1, 2}));
    EXPECT_EQ(get_info_rect().bottom_right, (OktPoint{3, 4}));
}

TEST_F(SelectionTest, DeselectWithoutSelectionDoesNothing)
{
    // The mask mode alone makes the selection active without giving it a shape.
    set_mask_mode(kMaskModeInside);
    ASSERT_EQ(document_->has_selection, 1);
    deselect(document_);
    EXPECT_EQ(document_->has_selection, 1);
    EXPECT_EQ(document_->draw_limit_on, 1);
    EXPECT_TRUE(recorded().empty());
    deselect(nullptr);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(SelectionTest, DeselectCurrentFloaterMakesTheCanvasCurrent)
{
    FloaterRecord floater{};
    deselect_current_floater(document_, 1); // no current floater: nothing
    EXPECT_TRUE(recorded().empty());

    document_->current_floater = &floater;
    deselect_current_floater(document_, 0);
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_TRUE(recorded().empty());

    document_->current_floater = &floater;
    deselect_current_floater(document_, 1);
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kDeselectToken, kDeselectAuxFloater}}));
}

TEST_F(SelectionTest, PublishedRectangleFollowsTheKind)
{
    current_tool = kRectSelectionTool; // the info display shows rectangles for the selection tools
    document_->selection_rect = OktRect{5, 6, 7, 8};
    document_->marquee_bounds = OktRect{1, 1, 9, 9};
    document_->has_selection = 1;
    document_->rect_selection = 1;
    publish_selection_rectangle(0);
    EXPECT_EQ(get_info_rect().top_left, (OktPoint{5, 6}));
    EXPECT_EQ(get_info_rect().bottom_right, (OktPoint{7, 8}));

    document_->rect_selection = 0;
    document_->marquee_traced = 1; // kind 0: an empty pair
    publish_selection_rectangle(0);
    EXPECT_EQ(get_info_rect().top_left, (OktPoint{0, 0}));
    EXPECT_EQ(get_info_rect().bottom_right, (OktPoint{0, 0}));
}

struct ToolCase {
    const char* name;
    int16_t before, after;
};
const ToolCase kToolCases[] = {
    {"none", 0, kRectSelectionTool}, {"brush", 1, kRectSelectionTool}, {"first_selection", 2, 2},
    {"oval_selection", 4, 4},        {"last_selection", 5, 5},         {"magic_wand", 6, kRectSelectionTool},
    {"crop", 7, kRectSelectionTool},
};

class SelectionTool : public testing::TestWithParam<ToolCase> {};

TEST_P(SelectionTool, BecomesCurrentUnlessOneIs)
{
    const PropertyBarScope property_bar;
    const int16_t saved = current_tool;
    current_tool = GetParam().before;
    ensure_selection_tool();
    EXPECT_EQ(current_tool, GetParam().after);
    current_tool = saved;
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionTool, testing::ValuesIn(kToolCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace

// tests/shapes/vector/point_tool_fixture.h: a front picture in a headless
// document window at zoom 1 (window pixel = picture pixel), with helpers
// that press, move and release the button as a person does, make shapes
// and read their points.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "layers/shape_floater.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/front_picture.h"
#include "toolkit/circular_list.h"

namespace point_tool_test {

constexpr int32_t kOne = kFixedOne;
constexpr OktRect kContent{40, 40, 340, 540}; // global

inline FixedPoint px(int32_t x, int32_t y)
{
    return {x * kOne, y * kOne};
}

// A pointer position in window pixels (h, v) and its drag path.
struct Pixel {
    int16_t h = 0, v = 0;
};

class PointToolTest : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        RecordingTest::SetUp();
        ASSERT_TRUE(init_bezier_buffer());
        front_.open(300, 500, 0x00FFFFFF);
        document_ = front_.document;
        static const uint8_t kTitle[] = "\x05Title";
        document_->window =
            OktNewCWindow(nullptr, &kContent, kTitle, true, kOktDocumentProc, kOktInFront, true, 0);
        document_->zoom = kOne;
        static constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
        point_toggle_mode = false;
        shape_prefs = ShapePrefs{};
    }
    void TearDown() override
    {
        OktDisposeWindow(document_->window);
        document_->window = nullptr;
        front_.close();
        RecordingTest::TearDown();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }

    // The button goes down at the window point; the press event as the tools get it.
    static OktEventRecord button_down(Pixel at, uint16_t modifiers = 0)
    {
        EXPECT_TRUE(
            OktHeadlessPostMouse(int16_t(kContent.left + at.h), int16_t(kContent.top + at.v), 1, true));
        OktEventRecord taken{};
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &taken));
        OktEventRecord event{};
        event.what = kOktMouseDown;
        event.where = {at.v, at.h};
        event.modifiers = modifiers;
        return event;
    }
    // Moves through `path` and releases the button at its last point (at
    // the press when empty).
    static void drag_then_release(Pixel press, std::initializer_list<Pixel> path)
    {
        Pixel last = press;
        for (const Pixel& p : path) {
            ASSERT_TRUE(OktHeadlessPostMove(int16_t(kContent.left + p.h), int16_t(kContent.top + p.v)));
            last = p;
        }
        ASSERT_TRUE(
            OktHeadlessPostMouse(int16_t(kContent.left + last.h), int16_t(kContent.top + last.v), 1, false));
    }

    // An outline of straight segments through the corners (closed or open)
    // on top of the layers; a closed one is marked filled.
    ShapeRecord* add_outline(std::initializer_list<FixedPoint> corners, bool closed)
    {
        const int16_t n = int16_t(corners.size());
        ShapeRecord* shape = alloc_shape_record();
        EXPECT_EQ(alloc_shape_points(shape, n), 0);
        ShapePoint* points = shape_points(shape);
        int16_t i = 0;
        for (const FixedPoint& c : corners)
            points[i++].anchor = c;
        for (i = 0; i < n; ++i) {
            ShapePoint& p = points[i];
            p.first_control = p.anchor;
            const bool last = i == n - 1;
            if (last && !closed)
                continue;
            p.flags = kShapePointCubic | kShapePointCornerBit;
            p.second_control = points[last ? 0 : i + 1].anchor;
        }
        points[n] = points[0];
        shape->point_count = n;
        shape->flags = closed ? kFloaterFillOn : kShapeOpenPath;
        compute_shape_bounds(shape);
        list_insert_after(document_->floaters.previous, shape);
        return shape;
    }

    static ShapePoint& point(ShapeRecord* shape, int i) { return shape_points(shape)[i]; }
    static void expect_closing_entry(ShapeRecord* shape)
    {
        const ShapePoint* points = shape_points(shape);
        const ShapePoint& last = points[shape->point_count];
        EXPECT_EQ(last.flags, points[0].flags);
        EXPECT_EQ(last.anchor.x, points[0].anchor.x);
        EXPECT_EQ(last.anchor.y, points[0].anchor.y);
        EXPECT_EQ(last.first_control.x, points[0].first_control.x);
        EXPECT_EQ(last.first_control.y, points[0].first_control.y);
    }
    // Anchors, handles and the segment and corner bits of every point.
    static std::vector<int32_t> geometry(ShapeRecord* shape)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < shape->point_count; ++i) {
            const ShapePoint& p = shape_points(shape)[i];
            out.insert(out.end(), {int32_t(p.flags & (kShapePointKindMask | kShapePointCornerBit)),
                                   p.anchor.x, p.anchor.y, p.first_control.x, p.first_control.y,
                                   p.second_control.x, p.second_control.y});
        }
        return out;
    }
    // The topmost shape layer, or null.
    ShapeRecord* top_shape() const
    {
        CircularList* head = &document_->floaters;
        if (list_is_empty(head))
            return nullptr;
        auto* layer = static_cast<FloaterRecord*>(head->previous);
        return layer->type == kFloaterShape ? static_cast<ShapeRecord*>(layer) : nullptr;
    }
    int32_t layer_count() const { return list_count(&document_->floaters); }
    int32_t undo_steps() const { return list_count(&document_->undo_list); }

    FrontPicture front_;
    DocumentRecord* document_ = nullptr;
};

inline void expect_point_eq(FixedPoint got, FixedPoint want, const char* what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
}

} // namespace point_tool_test

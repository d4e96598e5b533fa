// tests/shapes/vector/shape_window_fixture.h: the front picture (300 x 500,
// white) in a headless document window shown at 100 %, the flattening
// blocks made and a recording target collecting what is recorded: the
// ground of the tests of the shape tools.
#pragma once
#include <gtest/gtest.h>

#include "platform/okt_headless.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_record.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/front_picture.h"

namespace shape_window_test {

constexpr int32_t kOne = kFixedOne;
constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};
constexpr OktRect kContent{40, 40, 340, 540}; // the window's content, global

class ShapeWindowTest : public recorder_test::RecordingTest {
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
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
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

    FrontPicture front_;
    DocumentRecord* document_ = nullptr;
};

} // namespace shape_window_test

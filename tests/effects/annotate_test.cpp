// The Annotate command's choice of owner, the show/hide toggle and its
// menu text.
#include "effects/annotate.h"

#include <string>

#include <gtest/gtest.h>

#include "effects/annotations.h"
#include "tests/layers/floater_drops_fixture.h"

namespace annotate_test {
namespace {

using floater_drops_test::FloaterDropsTest;
using floater_drops_test::kClear;
using floater_drops_test::kOpaque;

// Sets up a 60 x 60 document with two overlapping layers so the tests can ask which record would
// own an annotation at a point. The toggle test uses the same fixture for its handling of the
// global display flag.
class AnnotateTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(60, 60, kOpaque);
        // Two layers over (10, 10) to (40, 40): the lower shows everywhere,
        // the upper only left of column 25.
        lower_ = add_flat_layer(&document_->floaters, 10, 10, 30, 30, kOpaque);
        // The x passed here counts from the layer's own left edge, so x < 15 covers canvas columns
        // 10 to 24.
        upper_ = add_layer(&document_->floaters, 10, 10, 30, 30,
                           [](int32_t x, int32_t) { return x < 15 ? kOpaque : kClear; });
        annotations_shown = 1;
    }
    void TearDown() override
    {
        // The flag is global and would carry over into later tests, so it is put back to shown.
        annotations_shown = 1;
        FloaterDropsTest::TearDown();
    }
    // Takes h before v so that calls read as (x, y), while OktPoint is filled v first.
    FloaterRecord* owner_at(int16_t h, int16_t v) { return annotation_owner_at(document_, OktPoint{v, h}); }

    FloaterRecord* lower_ = nullptr;
    FloaterRecord* upper_ = nullptr;
};

TEST_F(AnnotateTest, TheTopmostLayerThatShowsAPixelOwnsTheAnnotation)
{
    EXPECT_EQ(owner_at(12, 20), upper_);
    EXPECT_EQ(owner_at(30, 20), lower_) << "the upper layer's item masking hides it there";
    EXPECT_EQ(owner_at(50, 20), document_) << "outside both";
    upper_->mask_inverted = 1;
    EXPECT_EQ(owner_at(30, 20), upper_) << "inverted masking shows the clear part";
    // Left inverted, the mask alone would hide the upper layer at (12, 20), and the opacity check
    // would prove nothing.
    upper_->mask_inverted = 0;
    upper_->opacity = 0;
    EXPECT_EQ(owner_at(12, 20), lower_) << "an invisible layer is passed over";
    // Canvas masking: the canvas's top byte (0 here) turned unless direct.
    lower_->background_masking_on = 1;
    // The upper layer still has opacity 0, so the lower layer's canvas masking alone decides
    // between it and the document.
    EXPECT_EQ(owner_at(12, 20), document_);
    lower_->background_masking_inverted = 1;
    EXPECT_EQ(owner_at(12, 20), lower_);
}

TEST_F(AnnotateTest, ToggleFlipsTheDisplayAndTheMenuText)
{
    // The text comes back with its length in byte 0, so 256 bytes hold the longest possible
    // result.
    uint8_t text[256] = {};
    annotation_menu_text(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Hide Annotations");
    toggle_annotations();
    EXPECT_EQ(annotations_shown, 0);
    annotation_menu_text(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Show Annotations");
    toggle_annotations();
    EXPECT_EQ(annotations_shown, 1);
}

} // namespace
} // namespace annotate_test

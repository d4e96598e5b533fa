// The warning at a stroke's end when painting is limited to inside the
// selection and the stroke cannot have reached it (caution alert 29; with
// the alerts silent, it is heard as one beep).
#include "brush/stroke_driver.h"

#include <gtest/gtest.h>

#include "brush/stroke_driver_internal.h"
#include "platform/okt_headless.h"
#include "shell/general_prefs.h"
#include "tests/brush/stroke_driver_fixture.h"

namespace {

constexpr int16_t kMaskMethod = 28; // Frisket: a mask method warns of nothing

struct SelectionWarningCase {
    const char* name;
    bool selected;    // a rectangular selection (100, 100)-(200, 200) exists
    bool warn_pref;   // the general preference asks for the warning
    bool limited;     // painting is limited to inside the selection
    double x0, x1, y; // the stroke, horizontal
    int16_t method;   // 0 for the variant's own
    int32_t beeps;
};

const SelectionWarningCase kCases[] = {
    {"far_beyond_the_selection", true, true, true, 300, 320, 150, 0, 1},
    {"within_ten_pixels_of_it", true, true, true, 205, 208, 150, 0, 0},
    {"inside_it", true, true, true, 120, 180, 150, 0, 0},
    {"no_selection_at_all", false, true, true, 120, 180, 150, 0, 1},
    {"preference_off", true, false, true, 300, 320, 150, 0, 0},
    {"not_limited", true, true, false, 300, 320, 150, 0, 0},
    {"a_mask_method", true, true, true, 300, 320, 150, kMaskMethod, 0},
};

using StrokeSelectionWarning = StrokeDriverTest;

TEST_F(StrokeSelectionWarning, WarnsOnlyWhenALimitedStrokeMissesTheSelection)
{
    const GeneralPrefs saved_prefs = general_prefs();
    for (const SelectionWarningCase& c : kCases) {
        document_->has_selection = c.selected ? 1 : 0;
        document_->rect_selection = c.selected ? 1 : 0;
        document_->selection_rect = OktRect{100, 100, 200, 200};
        document_->draw_limit_on = c.limited ? 1 : 0;
        document_->draw_limit_outside = 0;
        general_prefs().flags = c.warn_pref ? kPrefsFlagSelectionWarning : 0;
        const int16_t saved_method = current_variant.pen_type;
        if (c.method != 0)
            current_variant.pen_type = c.method;
        const int32_t before = OktHeadlessBeepCount();
        ASSERT_TRUE(stroke_start(pen_at(c.x0, c.y))) << c.name;
        stroke_add_point(pen_at(c.x1, c.y));
        stroke_end();
        EXPECT_EQ(OktHeadlessBeepCount() - before, c.beeps) << c.name;
        current_variant.pen_type = saved_method;
    }
    general_prefs() = saved_prefs;
    document_->has_selection = document_->rect_selection = document_->draw_limit_on = 0;
}

} // namespace

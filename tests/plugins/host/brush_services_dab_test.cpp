// The dab-level services: the dab work buffer and the plug-ins' row scratch,
// the check that a clone dab fits the buffer (alert 24 when it does not), the
// stroke values handed to plug-ins, and the built-in pairs a plug-in selects.
#include "plugins/host/brush_services.h"

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/stroke_state.h"
#include "shell/alerts.h"
#include "tests/support/silent_alerts.h"

namespace brush_services_dab_test {

class BrushDabTest : public testing::Test {
  protected:
    void SetUp() override
    {
        alloc_dab_work_buffers(30, 20, OktRect{-10, -15, 10, 15});
        clear_alert_log();
        saved_slots_ = paint_procs;
    }
    void TearDown() override
    {
        alloc_dab_work_buffers(0, 0, OktRect{});
        paint_procs = saved_slots_;
        clear_alert_log();
    }
    PaintProcedureSlots saved_slots_;
};

TEST_F(BrushDabTest, TheBufferIsTheLargestDabAndTheScratchHolds16BytesPerColumnPlus8)
{
    uint32_t* buffer = nullptr;
    uint8_t* scratch = nullptr;
    int16_t height = 0, width = 0, row_length = 0;
    ASSERT_EQ(klwGetDabBuffer(&buffer, &height, &width, &scratch, &row_length), kKlwNoError);
    EXPECT_EQ(buffer, dab_work_buffers.plane_a);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(row_length, 30);
    ASSERT_NE(scratch, nullptr);
    // A plug-in may fill all of it (an address-checked build catches a short block).
    std::memset(scratch, 0xA5, 16 * 30 + 8);
    std::memset(buffer, 0x5A, 20 * 30 * sizeof(uint32_t));

    alloc_dab_work_buffers(0, 0, OktRect{});
    ASSERT_EQ(klwGetDabBuffer(&buffer, &height, &width, &scratch, &row_length), kKlwNoError);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(scratch, nullptr);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(klwGetDabBuffer(nullptr, &height, &width, &scratch, &row_length), kKlwParamError);
}

TEST_F(BrushDabTest, ACloneDabLargerThanTheBufferShowsAlert24)
{
    struct Case {
        OktRect source;
        bool fits;
    };
    for (const Case& c : {Case{{100, 200, 120, 230}, true}, Case{{-5, -5, 15, 25}, true},
                          Case{{100, 200, 121, 230}, false}, Case{{100, 200, 120, 231}, false}}) {
        clear_alert_log();
        EXPECT_EQ(clone_dab_fits_buffer(c.source), c.fits);
        if (c.fits) {
            EXPECT_TRUE(alert_log().empty());
        } else {
            ASSERT_EQ(alert_log().size(), 1u);
            EXPECT_EQ(alert_log()[0].index, kAlertCloneDabTooLarge);
            EXPECT_EQ(alert_log()[0].list, kGeneralMessagesList);
        }
    }
    // Without buffers the clone procedure has nothing to fill: skipped without an alert.
    alloc_dab_work_buffers(0, 0, OktRect{});
    clear_alert_log();
    EXPECT_FALSE(clone_dab_fits_buffer(OktRect{0, 0, 1, 1}));
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(BrushDabTest, StrokeValuesComeFromTheStrokeInProgress)
{
    reset_stroke_state();
    EXPECT_EQ(klwGetStrokeDirection(), kNoStrokeDirection);
    stroke_state.direction = -0x12345;
    EXPECT_EQ(klwGetStrokeDirection(), -0x12345);
    reset_stroke_state();
    EXPECT_EQ(klwGetStrokeState(), &dab_paint_record);
    current_dab_size = 0x58000;
    EXPECT_EQ(klwGetDabSize(), 0x58000);
    EXPECT_EQ(klwGetDabRadius(), 0x58000);
    current_dab_size = 0;
}

int32_t lent_row(DepositRow*, DabPaintRecord*)
{
    return 0;
}

TEST_F(BrushDabTest, APlugInSelectsABuiltInPairAndLendsItsRowRoutine)
{
    struct Case {
        int16_t kind;
        DabProcedure dab;
        SpanProcedure span;
    };
    for (const Case& c :
         {Case{1, dab_proc_standard, span_proc_plain}, Case{2, dab_proc_standard, span_proc_grain},
          Case{3, dab_proc_clone, span_proc_color_well}, Case{4, dab_proc_clone, span_proc_grain_color_well},
          Case{5, dab_proc_wet_layer, span_proc_wet_grain},
          Case{6, dab_proc_mask_plane, span_proc_mask_plane},
          Case{7, dab_proc_mask_plane, span_proc_grain_mask_plane}}) {
        paint_procs = PaintProcedureSlots{};
        ASSERT_EQ(klwSelectBuiltinDabProcs(lent_row, c.kind), kKlwNoError) << c.kind;
        EXPECT_EQ(paint_procs.dab, c.dab) << c.kind;
        EXPECT_EQ(paint_procs.span, c.span) << c.kind;
        EXPECT_EQ(paint_procs.row, lent_row) << c.kind;
    }
    // 8 keeps the pair and installs the row routine.
    paint_procs = PaintProcedureSlots{};
    paint_procs.dab = dab_proc_drop;
    ASSERT_EQ(klwSelectBuiltinDabProcs(lent_row, 8), kKlwNoError);
    EXPECT_EQ(paint_procs.dab, dab_proc_drop);
    EXPECT_EQ(paint_procs.row, lent_row);
    // Anything else installs nothing.
    paint_procs = PaintProcedureSlots{};
    for (const int16_t kind : {int16_t(0), int16_t(9), int16_t(-1)})
        EXPECT_EQ(klwSelectBuiltinDabProcs(lent_row, kind), kKlwParamError) << kind;
    EXPECT_EQ(klwSelectBuiltinDabProcs(nullptr, 1), kKlwParamError);
    EXPECT_EQ(paint_procs.dab, nullptr);
    EXPECT_EQ(paint_procs.row, nullptr);
}

// The services share the stroke's global state: a call from any thread but
// the user-interface thread is a program error, caught in debug builds.
TEST(BrushServicesThread, ACallFromAnotherThreadIsAProgramError)
{
    uint32_t pixel = 0;
    EXPECT_DEBUG_DEATH(std::thread([&pixel] { (void)klwGetRow(nullptr, 0, 0, 0, 1, &pixel); }).join(), "");
}

} // namespace brush_services_dab_test

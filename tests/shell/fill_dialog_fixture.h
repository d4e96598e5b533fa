// tests/shell/fill_dialog_fixture.h: the Fill dialog (222) open and shown on
// the headless backend over a small document, with the compositor's buffers,
// for the tests of its preview pane (item 8: 160 x 160 at (16, 16)).
#pragma once
#include <gtest/gtest.h>

#include "layers/row_compositor.h"
#include "platform/backend/headless_backend.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_windows.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "tests/raster/layer_stack_fixture.h"

namespace fill_dialog_test {

constexpr int16_t kFillDialog = 222;
constexpr OktRect kPane{16, 16, 176, 176};
constexpr int32_t kPaneSide = 160;

class FillDialogTest : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
        dialog_ = OktGetNewDialog(kFillDialog, nullptr, kOktDialogInFront);
        ASSERT_NE(dialog_, nullptr);
        // Clear of the menu bar.
        OktMoveWindow(dialog_, 100, 100, true);
        OktShowWindow(dialog_);
        drain_updates();
        ASSERT_TRUE(init_compositor_buffers());
    }
    void TearDown() override
    {
        effect_preview_close();
        g_front_document = nullptr;
        OktDisposeDialog(dialog_);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        LayerStackTest::TearDown();
    }

    // The dialog's pending updates, taken as drawn.
    static void drain_updates()
    {
        OktEventRecord e;
        while (OktGetNextEvent(kOktUpdateMask | kOktActivateMask, &e))
            if (e.what == kOktUpdateEvt) {
                OktWindowRecord* window = OktWindowFromHWND(e.message);
                OktBeginUpdate(window);
                OktEndUpdate(window);
            }
    }
    // The pane's display map at (x, y).
    static uint32_t display_at(int32_t x, int32_t y)
    {
        return static_cast<uint32_t*>(effect_preview_state().display_map->baseAddr)[y * kPaneSide + x];
    }

    int16_t intl_ = 0;
    OktDialogRecord* dialog_ = nullptr;
};

} // namespace fill_dialog_test

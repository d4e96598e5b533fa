// tests/shell/view_navigation_fixture.h: a front document on the headless
// screen, optionally shown in a plain window whose content is its view, and
// the mouse helpers the navigation tests drive the tools with.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/view_navigation.h"
#include "tests/platform/window_test_support.h"
#include "tests/raster/tile_store_fixture.h"

class NavigationTest : public TileStoreTest {
  public:
    // Where the window's content sits on the screen.
    static constexpr OktPoint kWindowAt{30, 40};

  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        general_prefs().zoom_step = 81920; // 1.25
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        if (document_ != nullptr) {
            if (document_->zoom_field != nullptr)
                dispose_zoom_field(document_);
            picture_release(document_);
        }
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        TileStoreTest::TearDown();
    }

    // A front document of height x width viewed at 100 %, centred in a
    // content rectangle of content_height x content_width at the window's
    // top-left; with a window when asked.
    DocumentRecord* open_document(int16_t height, int16_t width, int16_t content_height,
                                  int16_t content_width, bool with_window)
    {
        document_ = picture_new_default(height, width, nullptr, 0x00FFFFFF, 0);
        EXPECT_NE(document_, nullptr);
        if (document_ == nullptr)
            return nullptr;
        g_front_document = document_;
        document_->window_rect = {0, 0, content_height, content_width};
        document_->window_origin = {content_width / 2 * 65536, content_height / 2 * 65536};
        document_->picture_origin = {width / 2 * 65536, height / 2 * 65536};
        if (with_window) {
            const OktRect content{kWindowAt.v, kWindowAt.h, int16_t(kWindowAt.v + content_height),
                                  int16_t(kWindowAt.h + content_width)};
            static const uint8_t kTitle[] = "\x04View";
            document_->window =
                OktNewCWindow(nullptr, &content, kTitle, true, kOktPlainBoxProc, kOktInFront, false, 0);
            EXPECT_NE(document_->window, nullptr);
        }
        recompute_view(document_, 0);
        return document_;
    }

    void set_zoom(OktFixed zoom)
    {
        document_->zoom = zoom;
        recompute_view(document_, 0);
    }

    static OktPoint global(OktPoint local)
    {
        return {int16_t(local.v + kWindowAt.v), int16_t(local.h + kWindowAt.h)};
    }
    static void post_move(OktPoint local)
    {
        const OktPoint g = global(local);
        OktHeadlessPostMove(g.h, g.v);
    }
    static void post_release(OktPoint local)
    {
        const OktPoint g = global(local);
        OktHeadlessPostMouse(g.h, g.v, 1, false);
    }
    // Presses at a local point and answers the mouse-down event as the loop
    // hands it on to a window's click: its point made local to the window.
    static OktEventRecord press(OktPoint local)
    {
        const OktPoint g = global(local);
        OktHeadlessPostMouse(g.h, g.v, 1, true);
        OktEventRecord down;
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
        EXPECT_EQ(down.where, g);
        down.where = local;
        return down;
    }

    // Takes the mouse-up and keys a tool leaves queued, as the event loop would.
    static void take_input() { OktFlushEvents(kOktMouseUpMask | kOktKeyDownMask | kOktKeyUpMask, 0); }

    DocumentRecord* document_ = nullptr;
};

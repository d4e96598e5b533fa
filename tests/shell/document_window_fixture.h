// tests/shell/document_window_fixture.h: a headless screen with the tile
// cache and the localized library open, where document windows can be
// opened; every window left open is closed at the end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/document_window.h"
#include "shell/docwin_services.h"
#include "shell/front_document.h"
#include "shell/main_event_loop.h"
#include "shell/window_object.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/support/silent_alerts.h"

class DocumentWindowTest : public TileStoreTest {
  protected:
    // The screen: 1024 x 768 pixels.
    static constexpr OktPoint kScreen{768, 1024};
    static constexpr int16_t kUnits[3] = {0, 0, 0};

    void SetUp() override
    {
        TileStoreTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetControls();
        OktSetPort(nullptr);
        window_object_list_init();
        mouse_up_target = nullptr;
        untitled_counter = 1;
        frame_was_maximized_ = frame_window_maximized();
    }
    void TearDown() override
    {
        // Nothing of a test is kept: no save question on the way out.
        while (front_document_window() != nullptr) {
            if (DocumentRecord* document = front_document())
                document->changed = 0;
            if (!close_front_document())
                break;
        }
        full_screen_mode = 0;
        full_screen_window = nullptr;
        set_frame_window_maximized(frame_was_maximized_);
        OktHeadlessResetWindows();
        OktHeadlessResetControls();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        TileStoreTest::TearDown();
    }

    // A new untitled document of width x height in its window: the front one.
    static DocumentRecord* open_untitled(int16_t width = 200, int16_t height = 150)
    {
        if (!new_untitled_document(width, height, 72.0, kUnits, 0xFFFFFF, 0, false))
            return nullptr;
        return front_document();
    }

    // The front document's canvas, row after row, each pixel under `mask`;
    // empty without a front document.
    static std::vector<uint32_t> front_canvas(uint32_t mask = 0xFFFFFFFF)
    {
        std::vector<uint32_t> pixels;
        DocumentRecord* document = front_document();
        if (document == nullptr)
            return pixels;
        std::vector<uint32_t> row(size_t(document->width));
        for (int16_t y = 0; y < document->height; ++y) {
            EXPECT_TRUE(tile_grid_get_row(&document->color_plane, y, 0, document->width, row.data()));
            for (uint32_t p : row)
                pixels.push_back(p & mask);
        }
        return pixels;
    }

    static std::string name_of(const DocumentRecord* document)
    {
        return std::string(reinterpret_cast<const char*>(document->file_name + 1), document->file_name[0]);
    }

    // Takes the pending update and activate events without drawing.
    static void drain_window_events()
    {
        OktEventRecord event;
        while (OktGetNextEvent(kOktUpdateMask | kOktActivateMask, &event)) {
            if (OktWindowRecord* window = OktWindowFromHWND(event.message);
                window != nullptr && event.what == kOktUpdateEvt) {
                OktBeginUpdate(window);
                OktEndUpdate(window);
            }
        }
    }

  private:
    bool frame_was_maximized_ = false;
};

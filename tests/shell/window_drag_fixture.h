// tests/shell/window_drag_fixture.h: a headless window over a 200 x 300
// picture at 100% (window and picture coordinates coincide), the undo pool
// and the recorded tokens, for drags that run their own tracking loop; the
// steps go before the pool they come from.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/okt_headless.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/selection_fixture.h"
#include "tests/shell/view_navigation_fixture.h"
#include "toolkit/circular_list.h"

class WindowDragTest : public NavigationTest {
  protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
        open_document(200, 300, 200, 300, true);
    }
    void TearDown() override
    {
        OktHeadlessSetIdleHook(nullptr);
        recorder_.detach();
        document_->current_floater = nullptr;
        g_front_current_floater = nullptr;
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        NavigationTest::TearDown();
        undo_pool_close();
    }
    int32_t steps() const { return list_count(&document_->undo_list); }

    HeaderRecorder recorder_;
};

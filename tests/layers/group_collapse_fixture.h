// tests/layers/group_collapse_fixture.h: a front document with floaters and
// groups built through the record API, an undo pool, and the token headers
// recorded meanwhile, for the collapse and rendered-copy tests.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/layers/selection_fixture.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/raster/pinned_noise.h"
#include "toolkit/user_abort.h"

namespace group_collapse_test {

class GroupCollapseTest : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        saved_silent_ = g_alertsSilent;
        g_alertsSilent = 1;
        clear_alert_log();
        ASSERT_TRUE(undo_pool_init());
        recorder_.attach();
    }
    void TearDown() override
    {
        recorder_.detach();
        g_front_document = nullptr;
        g_front_current_floater = nullptr;
        LayerStackTest::TearDown();
        undo_pool_close();
        g_alertsSilent = saved_silent_;
    }

    // The front document, every canvas pixel `color`.
    void make_front_document(int16_t height, int16_t width, uint32_t color)
    {
        make_document(height, width, [color](int32_t, int32_t) { return color; });
        g_front_document = document_;
    }

    // An empty group in front of `parent`'s list.
    FloaterRecord* add_group(CircularList* parent)
    {
        return add_record<FloaterRecord>(parent, kFloaterGroup, OktRect{});
    }

    std::vector<RecordedHeader> recorded() const { return recorder_.headers(); }

    PinnedNoise noise_{kScalarPath};

  private:
    HeaderRecorder recorder_;
    uint8_t saved_silent_ = 0;
};

} // namespace group_collapse_test

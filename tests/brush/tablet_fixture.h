// tests/brush/tablet_fixture.h: a tablet that hands out scripted samples
// and answers FindPacket as told, installed as the program's tablet on a
// headless screen, with the pressure curve and the mouse settings at their
// start values.
#pragma once
#include <cmath>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_params.h"
#include "brush/brush_tracking.h"
#include "brush/tablet_adapter.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "shell/app_startup.h"
#include "toolkit/pen_tablet.h"

namespace tablet_fixture {

class ScriptedTablet final : public TQZTablet {
  public:
    ScriptedTablet()
    {
        // Pen positions in 1/256 pixel counts, so that fractions survive.
        xScale = yScale = 1.0 / 256.0;
        pressureLevels = 1024;
        open = 1;
    }
    bool NextPacket(TabletSample& s) override
    {
        if (queue.empty())
            return false;
        static_cast<TabletRawSample&>(s) = queue.front();
        queue.pop_front();
        return true;
    }
    void ConvertOrientation(TabletSample& s) override
    {
        s.tilt = tilt;
        s.bearing = bearing;
    }
    bool FindPacket(uint32_t ticks, int32_t h, int32_t v) override
    {
        find_calls.push_back({ticks, h, v});
        if (find_answers.empty())
            return false;
        const bool found = find_answers.front();
        find_answers.pop_front();
        return found;
    }
    void Enable() override {}
    void Disable() override {}
    void SetActive(bool) override {}
    void ResetRing() override {}

    struct FindCall {
        uint32_t ticks;
        int32_t h, v;
    };
    std::deque<TabletRawSample> queue;
    std::deque<bool> find_answers;
    std::vector<FindCall> find_calls;
    double tilt = 0, bearing = 0; // what ConvertOrientation gives
};

// A pen entry at (x, y) global pixels with a pressure level.
inline TabletRawSample pen_sample(double x, double y, int16_t level, bool down)
{
    TabletRawSample s;
    s.kind = 2;
    s.down = down ? 1 : 0;
    s.hasPressure = 1;
    s.rawPressure = level;
    s.rawX = int32_t(std::lround(x * 256.0));
    s.rawY = int32_t(std::lround(y * 256.0));
    return s;
}

// Installs a scripted tablet as the program's tablet (tablet present), with
// the pressure curve and the mouse settings at their start values; remove()
// puts the program's own back.
class InstalledTablet {
  public:
    void install()
    {
        saved_tablet_ = tablet;
        saved_present_ = tablet_present;
        tablet = &scripted;
        tablet_present = 1;
        tablet_free_pressure_curve();
        const BrushTracking defaults;
        set_brush_tracking(&defaults);
        brush_param_sliders = BrushParamSliders{};
        current_variant.mouse_tilt = current_variant.mouse_bearing = 0;
        // A click without a pen sample leaves no tablet data behind.
        scripted.find_answers = {false, false};
        OktEventRecord event;
        tablet_read_packet(&event);
        scripted.find_calls.clear();
    }
    void remove()
    {
        tablet_free_pressure_curve();
        tablet = saved_tablet_;
        tablet_present = saved_present_;
    }
    // A click whose packet the tablet finds: its samples are current.
    void read_click()
    {
        scripted.find_answers = {true};
        OktEventRecord event;
        tablet_read_packet(&event);
    }

    ScriptedTablet scripted;

  private:
    TQZTablet* saved_tablet_ = nullptr;
    uint8_t saved_present_ = 0;
};

class TabletTest : public testing::Test {
  protected:
    static constexpr OktPoint kScreen{768, 1024};

    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        installed_.install();
    }
    void TearDown() override
    {
        installed_.remove();
        OktSetPort(nullptr);
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }
    void read_click() { installed_.read_click(); }

    InstalledTablet installed_;
    ScriptedTablet& tablet_ = installed_.scripted;
};

} // namespace tablet_fixture

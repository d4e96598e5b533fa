// tests/palettes/palette_host_fixture.h: a palette in a headless window with
// objects that note what the host asks of them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_backend.h"
#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/pixmap.h"

namespace palette_host_fixture {

// What the noting objects saw, in order: "draw 3 pass 2 (0,0)-(40,100)",
// "click 3", "redraw 3 now", ...
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}

inline std::string rect_text(const OktRect& r)
{
    return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + ")-(" + std::to_string(r.bottom) +
           "," + std::to_string(r.right) + ")";
}

// A palette object that notes its calls. In pass 2 it fills its bounds in
// the off-screen map with `offscreen_color` when one is set and then says
// it drew; TrackClick answers `takes_click`; GetCursor answers `cursor`.
class NotingObject : public palette_obj {
  public:
    NotingObject(PaletteRecord* owner, PaletteStateRecord* state, int16_t object_id, OktRect rect,
                 uint32_t object_flags = kObjClickable, int16_t object_type = kRectProgramObject)
        : palette_obj(object_id, object_type, object_flags, owner, state, &rect, kNoName)
    {
    }

    bool Draw(PixelMapHandle map, const OktRect& clip, int16_t pass) override
    {
        if (note_draws)
            calls().push_back("draw " + std::to_string(id) + " pass " + std::to_string(pass) + " " +
                              rect_text(clip));
        if (pass != kPassOffscreen || !has_offscreen_color)
            return drew;
        OktRect in_map = bounds;
        in_map.top = int16_t(in_map.top - clip.top);
        in_map.bottom = int16_t(in_map.bottom - clip.top);
        in_map.left = int16_t(in_map.left - clip.left);
        in_map.right = int16_t(in_map.right - clip.left);
        fill_clipped(map, in_map, clip);
        return true;
    }
    bool TrackClick(const OktEventRecord&) override
    {
        calls().push_back("click " + std::to_string(id));
        return takes_click;
    }
    const OktCursor* GetCursor(const OktEventRecord&) override
    {
        calls().push_back("cursor " + std::to_string(id));
        return cursor;
    }
    void Redraw(bool mode) override
    {
        calls().push_back("redraw " + std::to_string(id) + (mode ? " now" : " later"));
    }

    bool note_draws = true;
    bool drew = false;
    bool has_offscreen_color = false;
    uint32_t offscreen_color = 0;
    bool takes_click = false;
    const OktCursor* cursor = nullptr;

  private:
    static constexpr uint8_t kNoName[1] = {0};

    void fill_clipped(PixelMapHandle map, OktRect r, const OktRect& clip) const
    {
        const auto height = int16_t(clip.bottom - clip.top), width = int16_t(clip.right - clip.left);
        r.top = std::max<int16_t>(r.top, 0);
        r.left = std::max<int16_t>(r.left, 0);
        r.bottom = std::min(r.bottom, height);
        r.right = std::min(r.right, width);
        if (r.bottom > r.top && r.right > r.left)
            pixmap_fill_rect(map, &r, offscreen_color);
    }
};

inline OktRGBColor rgb(uint32_t c)
{
    return OktRGBColor{uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257),
                       uint16_t((c & 0xFF) * 257)};
}

// A 1000 x 800 headless screen and one palette (number 2, no states yet)
// whose window's content stands at (kLeft, kTop) with the given size.
class PaletteHostTest : public testing::Test {
  protected:
    static constexpr int16_t kTop = 100, kLeft = 50;

    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{800, 1000}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        calls().clear();
        palette_.palette_number = 2;
        g_palette_list.insert_first(&palette_);
    }
    void TearDown() override
    {
        for (NotingObject* object : objects_) {
            object->unlink();
            delete object;
        }
        for (PaletteStateRecord* state : states_) {
            state->unlink();
            delete state;
        }
        palette_.unlink();
        set_hot_object(nullptr);
        if (palette_.window != nullptr)
            OktDisposeWindow(palette_.window);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }

    void open_window(int16_t height, int16_t width, bool visible = true)
    {
        const OktRect content{kTop, kLeft, int16_t(kTop + height), int16_t(kLeft + width)};
        static const uint8_t kTitle[] = "\x07Palette";
        palette_.window =
            OktNewCWindow(nullptr, &content, kTitle, visible, kOktFloatingProc, kOktInFront, false, 0);
        ASSERT_NE(palette_.window, nullptr);
    }
    // Paints the whole window in one colour, as a mark of what the host leaves alone.
    void paint_window(uint32_t color)
    {
        OktSetPort(palette_.window);
        const OktRGBColor c = rgb(color);
        OktRGBForeColor(&c);
        OktPaintRect(&palette_.window->portRect);
        OktSetPort(nullptr);
    }
    // The colour of the window pixel at local (h, v), as the screen shows it.
    uint32_t pixel(int h, int v) const
    {
        return OktHeadlessScreenPixels().at(kLeft + h, kTop + v) & 0xFFFFFF;
    }
    PaletteStateRecord* add_state(int16_t number)
    {
        auto* state = new PaletteStateRecord;
        state->number = number;
        state->owner = &palette_;
        palette_.states.insert_first(state);
        states_.push_back(state);
        return state;
    }
    void show_state(PaletteStateRecord* state)
    {
        palette_.current_state = state->number;
        palette_.current_state_record = state;
    }
    // An object added after the others of its list (the loader's order:
    // stored last is on top).
    NotingObject* add(PaletteStateRecord* state, int16_t object_id, OktRect rect,
                      uint32_t object_flags = kObjClickable, int16_t object_type = kRectProgramObject)
    {
        auto* object = new NotingObject(&palette_, state, object_id, rect, object_flags, object_type);
        (state != nullptr ? state->objects : palette_.objects).insert_first(object);
        objects_.push_back(object);
        return object;
    }
    // Takes the object out of the fixture's care (the test deletes it).
    void release(NotingObject* object) { std::erase(objects_, object); }

    PaletteRecord palette_;
    std::vector<NotingObject*> objects_;
    std::vector<PaletteStateRecord*> states_;
};

} // namespace palette_host_fixture

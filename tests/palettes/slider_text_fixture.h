// tests/palettes/slider_text_fixture.h: stored objects authored byte by
// byte, a palette with a headless window to hold them, posted mouse input and
// a dispatcher that logs the commands the objects send.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/dispatch_recorder.h"

namespace slider_text_test {

// Big-endian bytes as the compiled palette stores them, written here apart
// from the cursor under test.
struct StoredBytes {
    std::vector<uint8_t> bytes;

    StoredBytes& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    StoredBytes& s16(int16_t v)
    {
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
        bytes.push_back(uint8_t(v));
        return *this;
    }
    StoredBytes& s32(int32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(uint32_t(v) >> shift));
        return *this;
    }
    StoredBytes& rect(const OktRect& r) { return s16(r.top).s16(r.left).s16(r.bottom).s16(r.right); }
    // A length byte and the characters in a zero-padded field.
    StoredBytes& counted(const char* text, size_t field)
    {
        const size_t n = std::strlen(text);
        bytes.push_back(uint8_t(n));
        bytes.insert(bytes.end(), text, text + n);
        bytes.insert(bytes.end(), field - 1 - n, 0);
        return *this;
    }
};

struct StoredHeader {
    int16_t id = 1;
    int16_t type = 0;
    uint32_t flags = kObjClickable | kObjAnchorLeftStays | kObjAnchorTopStays;
    OktRect bounds{};
    OktRect draw_rect{};
    OktRect extra_hit_rect{};
    OktRect aux_rect{};
    const char* name = "";
};

// The 76-byte header.
inline StoredBytes stored_header(const StoredHeader& h)
{
    StoredBytes out;
    out.s16(h.id).s16(h.type).s32(int32_t(h.flags)).s16(0).s16(0);
    out.rect(h.bounds).rect(h.draw_rect).rect(h.extra_hit_rect).rect(h.aux_rect);
    out.counted(h.name, 32);
    return out;
}

inline std::vector<uint8_t> joined(const StoredBytes& header, const StoredBytes& payload)
{
    std::vector<uint8_t> out = header.bytes;
    out.insert(out.end(), payload.bytes.begin(), payload.bytes.end());
    return out;
}

// Builds an object of class T from the bytes as the loader does, for
// `owner`, checking that it read them all.
template <class T> std::unique_ptr<T> build(const std::vector<uint8_t>& bytes, PaletteRecord* owner)
{
    PaletteReadCursor cursor;
    cursor.data = bytes.data();
    cursor.size = bytes.size();
    cursor.owner = owner;
    auto object = std::make_unique<T>(cursor);
    EXPECT_EQ(cursor.offset, bytes.size()) << "the object reads exactly its header and payload";
    EXPECT_FALSE(cursor.failed);
    return object;
}

// The object written back in the stored (big-endian) order.
inline std::vector<uint8_t> written(const palette_obj& object)
{
    std::vector<uint8_t> out;
    PaletteWriteCursor cursor{out, 1};
    object.Write(cursor);
    return out;
}

inline std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

inline std::vector<uint8_t> counted(const char* text)
{
    std::vector<uint8_t> out(1, uint8_t(std::strlen(text)));
    out.insert(out.end(), text, text + std::strlen(text));
    return out;
}

// The command the value objects of these tests send: a value command of the
// table whose routine the recorder logs with the value the dispatcher read.
constexpr const char* kCommand = "Set Crop Ratio Width";
constexpr const char* kRoutine = "set_crop_ratio_width";
// The same for objects with a 16-bit choice.
constexpr const char* kChoiceCommand = "Set Color Set Sort Type";
constexpr const char* kChoiceRoutine = "set_color_set_sort_type";

// A palette whose window stands at kContent on the headless screen.
class PaletteWindowTest : public window_test::WindowTest {
  protected:
    static constexpr OktRect kContent{60, 100, 160, 500}; // global

    void SetUp() override
    {
        WindowTest::SetUp();
        window_ = open(kContent);
        settle(window_test::kWhite);
        palette_.window = window_;
        palette_.width = int16_t(kContent.right - kContent.left);
        palette_.height = int16_t(kContent.bottom - kContent.top);
        dispatch_recorder::start({kRoutine, kChoiceRoutine});
        set_focused_edit_text(nullptr);
    }
    void TearDown() override
    {
        set_focused_edit_text(nullptr);
        dispatch_recorder::stop();
        WindowTest::TearDown();
    }

    static OktPoint global(int16_t h, int16_t v)
    {
        return OktPoint{int16_t(kContent.top + v), int16_t(kContent.left + h)};
    }
    // A mouse-down at the local point as the event the host hands on.
    static OktEventRecord press(int16_t h, int16_t v)
    {
        const OktPoint at = global(h, v);
        OktHeadlessPostMouse(at.h, at.v, 1, true);
        OktEventRecord down;
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
        return down;
    }
    static void move_to(int16_t h, int16_t v)
    {
        const OktPoint at = global(h, v);
        OktHeadlessPostMove(at.h, at.v);
    }
    static void release_at(int16_t h, int16_t v)
    {
        const OktPoint at = global(h, v);
        OktHeadlessPostMouse(at.h, at.v, 1, false);
    }
    // Presses at the local point and lets `object` track it while the idle
    // hook plays `steps`; returns what TrackClick answered.
    static bool click(palette_obj& object, int16_t h, int16_t v, std::vector<std::function<void()>> steps)
    {
        const OktEventRecord down = press(h, v);
        window_test::Script script(std::move(steps));
        return object.TrackClick(down);
    }
    // The colour of a window pixel (local h, v) on the screen.
    static uint32_t screen_at(int16_t h, int16_t v)
    {
        const OktPoint at = global(h, v);
        return window_test::pixel(at.h, at.v);
    }
    // Whether any screen pixel inside the local rectangle has the colour.
    static bool screen_holds(const OktRect& r, uint32_t color)
    {
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h)
                if (screen_at(h, v) == color)
                    return true;
        return false;
    }
    // Paints the window red, so that what an object draws shows against it.
    void paint_red() const { window_test::paint(window_, window_test::kRed); }

    static OktEventRecord key(uint32_t message)
    {
        OktEventRecord e;
        e.what = kOktKeyDown;
        e.message = message;
        return e;
    }

    // The routines the sent commands ran, without the menu refreshes after them.
    static dispatch_recorder::Calls sent()
    {
        dispatch_recorder::Calls routines;
        for (const std::string& call : dispatch_recorder::g_log)
            if (call != "update_menus")
                routines.push_back(call);
        return routines;
    }

    OktWindowRecord* window_ = nullptr;
    PaletteRecord palette_;
};

} // namespace slider_text_test

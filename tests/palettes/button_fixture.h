// tests/palettes/button_fixture.h: stored button objects authored byte by
// byte, read back through their constructors, and a headless screen on
// which a test presses, moves and releases the mouse and sees the commands
// the buttons send.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_obj.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "tests/platform/window_test_support.h"

namespace button_fixture {

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& b, int v)
{
    b.push_back(uint8_t(v));
}
inline void put16(Bytes& b, int v)
{
    b.push_back(uint8_t(uint16_t(v) >> 8));
    b.push_back(uint8_t(v));
}
// A counted text in a zero-padded field of `field` bytes.
inline void put_counted(Bytes& b, const char* text, size_t field = 64)
{
    const size_t n = std::strlen(text);
    b.push_back(uint8_t(n));
    b.insert(b.end(), text, text + n);
    b.insert(b.end(), field - 1 - n, 0);
}
inline void put_rect(Bytes& b, OktRect r)
{
    put16(b, r.top);
    put16(b, r.left);
    put16(b, r.bottom);
    put16(b, r.right);
}

// A counted copy of a C text, for the calls that take one.
struct Text {
    uint8_t bytes[256] = {};
    explicit Text(const char* text)
    {
        bytes[0] = uint8_t(std::strlen(text));
        std::memcpy(bytes + 1, text, bytes[0]);
    }
    operator const uint8_t*() const { return bytes; }
};

// Anchors set, so that reading changes no header bit.
constexpr uint32_t kKeepPlace = kObjAnchorLeftStays | kObjAnchorTopStays;

// The 76-byte stored header: bounds and draw rect both `bounds`.
inline Bytes header(int16_t id, int16_t type, uint32_t flags, OktRect bounds, const char* name)
{
    Bytes b;
    put16(b, id);
    put16(b, type);
    put16(b, int(flags >> 16));
    put16(b, int(flags & 0xFFFF));
    put16(b, 0); // state
    put16(b, 0); // link key
    put_rect(b, bounds);
    put_rect(b, bounds);
    put_rect(b, OktRect{});
    put_rect(b, OktRect{});
    put_counted(b, name, 32);
    return b;
}

inline Bytes joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds an object of class T from header + payload, with the groups given
// as the level's radio groups and `owner` as its palette; the cursor must
// end exactly at the end.
template <class T>
std::unique_ptr<T> read_object(const Bytes& stored, TQueue* groups = nullptr, PaletteRecord* owner = nullptr)
{
    PaletteReadCursor cursor;
    cursor.data = stored.data();
    cursor.size = stored.size();
    cursor.groups = groups;
    cursor.owner = owner;
    auto object = std::make_unique<T>(cursor);
    EXPECT_FALSE(cursor.failed);
    EXPECT_EQ(cursor.offset, stored.size()) << "the constructor reads the whole payload";
    return object;
}

inline Bytes payload_of(const palette_obj& object, int target)
{
    Bytes out;
    PaletteWriteCursor cursor{out, target};
    object.WritePayload(cursor);
    return out;
}

// The payload with the 16-bit words at `offsets` in machine (little-endian) order.
inline Bytes swapped_words(Bytes payload, const std::vector<size_t>& offsets)
{
    for (size_t at : offsets)
        std::swap(payload[at], payload[at + 1]);
    return payload;
}

// The commands sent through "Annotate" (a plain command whose routine the
// test binds).
constexpr const char* kCommand = "Annotate";
// A state the buttons bind to.
constexpr const char* kState = "Brush Angle";

// Authored payloads of the five buttons, with distinct values in the carried
// fields and the 16-bit words, the command kCommand and the state kState.
inline Bytes check_box_payload()
{
    Bytes p;
    put8(p, 1);    // checked
    put8(p, 0);    // disabled
    put8(p, 0);    // pressed
    put8(p, 0x5A); // reserved
    put16(p, 0x0102);
    put16(p, -1);
    put16(p, 9);
    put_counted(p, "Box label");
    put_counted(p, kCommand);
    put_counted(p, kState);
    return p;
}

inline Bytes radio_payload()
{
    Bytes p;
    put8(p, 0x11); // reserved
    put8(p, 1);    // selected
    put8(p, 0);    // disabled
    put8(p, 0);    // pressed
    put16(p, 2);   // index
    put16(p, 0x0304);
    put16(p, 9);
    put_counted(p, "Radio label");
    put_counted(p, kState);
    return p;
}

inline Bytes two_state_payload()
{
    Bytes p;
    for (int i = 0; i < 6; ++i)
        put16(p, -1); // pictures A to F
    put8(p, 1);       // on
    put8(p, 0);       // off mirror
    put8(p, 1);       // on mirror
    put8(p, 0);       // disabled
    put8(p, 0);       // pressed
    put8(p, 0x33);    // reserved
    put16(p, 1);
    put16(p, 0x0203);
    put_counted(p, "Two-state label");
    put_counted(p, kCommand);
    put_counted(p, kState);
    return p;
}

inline Bytes push_payload()
{
    Bytes p;
    put16(p, -1);
    put16(p, -1);
    put8(p, 0);
    put8(p, 1); // disabled
    put8(p, 0);
    put8(p, 0); // pressed
    put16(p, 0x0102);
    put16(p, -1);
    put16(p, 9);
    put_counted(p, "Push label");
    put_counted(p, kCommand);
    put_counted(p, "Third name");
    return p;
}

inline Bytes mini_payload()
{
    Bytes p;
    put16(p, -1); // picture
    put8(p, 1);   // disabled
    put8(p, 0);   // pressed
    put16(p, 0x0102);
    put_counted(p, "Mini label");
    put_counted(p, kCommand);
    put_counted(p, kState);
    return p;
}

// One command a button sent.
struct SentCommand {
    std::string name;
    CommandSourceControl* source = nullptr;
    uint32_t menu_key = 0;
    uint32_t modifiers = 0;
};

// The commands sent, in order.
inline std::vector<SentCommand>& sent()
{
    static std::vector<SentCommand> list;
    return list;
}
inline bool note_command(const CommandCall& call)
{
    const uint8_t* n = call.request.name;
    sent().push_back(SentCommand{std::string(reinterpret_cast<const char*>(n + 1), n[0]), call.request.source,
                                 call.request.menu_key, call.request.modifiers});
    return true;
}

// A headless screen with the screen port current: objects without an owner
// draw and track there, in global coordinates. No state or command binding
// is left from one test to the next.
class ButtonTest : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        sent().clear();
        clear_state_bindings();
        reset_command_bindings();
        bind_command_routine("annotate", &note_command);
    }
    void TearDown() override
    {
        set_hot_object(nullptr);
        reset_command_routines();
        clear_state_bindings();
        reset_command_bindings();
        sent().clear();
        WindowTest::TearDown();
    }

    // Presses at `at`, plays `steps` while the object tracks, and answers
    // what TrackClick returned.
    static bool click(palette_obj& object, OktPoint at, std::vector<std::function<void()>> steps,
                      uint16_t modifiers = 0)
    {
        return click_after(object, at, std::move(steps), [modifiers](OktEventRecord& down) {
            down.modifiers = uint16_t(down.modifiers | modifiers);
        });
    }
    // The same, with `prepare` given the mouse-down first.
    static bool click_after(palette_obj& object, OktPoint at, std::vector<std::function<void()>> steps,
                            const std::function<void(OktEventRecord&)>& prepare)
    {
        OktHeadlessPostMouse(at.h, at.v, 1, true);
        OktEventRecord down;
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
        prepare(down);
        window_test::Script script(std::move(steps));
        return object.TrackClick(down);
    }
    // The steps of a press released at `release`, after a move there.
    static std::vector<std::function<void()>> release_at(OktPoint release)
    {
        return {[release] { OktHeadlessPostMove(release.h, release.v); },
                [release] { OktHeadlessPostMouse(release.h, release.v, 1, false); }};
    }
};

} // namespace button_fixture

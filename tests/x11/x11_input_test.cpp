// Input posted to the X server as a user would (XTest) arrives as the layer's
// raw input: window coordinates, buttons, wheel steps, key numbers,
// system-set characters and modifiers.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/x11/x11_fixture.h"

namespace {

// Posts pointer, button and key events through XTest on the observer connection and checks the raw
// input the backend makes of them. SetUp() first places the pointer in the window and gives the
// window the keyboard focus, so that both kinds of event reach it. The helpers post one event per
// call and sync, so the server takes the events in call order; collect_count() then runs the
// backend until enough inputs of one kind have come. X11Keys repeats a single press and release
// for each row of kKeyCases.
class X11Input : public X11Fixture {
  protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        // A skip or a failed assertion in the base SetUp() returns only from that function, so
        // without this check the code below would use an observer or window that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The pointer rests inside the window.
        move_to(640, 512);
        // Takes input up to the Activate and drops it, so the tests do not see what arrived
        // before.
        focus_window_for_xtest();
    }

    void move_to(int x, int y)
    {
        int root_x = 0, root_y = 0;
        to_root(x, y, &root_x, &root_y);
        // XTest moves the pointer in root coordinates, hence the translation above.
        XTestFakeMotionEvent(observer_, DefaultScreen(observer_), root_x, root_y, CurrentTime);
        XSync(observer_, False);
    }

    void button(unsigned int number, bool down)
    {
        XTestFakeButtonEvent(observer_, number, down ? True : False, CurrentTime);
        XSync(observer_, False);
    }

    void key(KeySym sym, bool down)
    {
        // The keysym only picks the physical key. Shift is not pressed for it, so a test that
        // wants 'A' posts XK_a with XK_Shift_L held.
        const KeyCode code = XKeysymToKeycode(observer_, sym);
        ASSERT_NE(code, 0) << "the server's keyboard has no keysym " << sym;
        XTestFakeKeyEvent(observer_, code, down ? True : False, CurrentTime);
        XSync(observer_, False);
    }

    // The inputs of `kind`, in order.
    static std::vector<OktRawInput> only(const std::vector<OktRawInput>& inputs, OktRawInput::Kind kind)
    {
        std::vector<OktRawInput> out;
        for (const OktRawInput& input : inputs)
            if (input.kind == kind)
                out.push_back(input);
        return out;
    }

    std::vector<OktRawInput> collect_count(OktRawInput::Kind kind, size_t count)
    {
        // One round can bring several inputs, so this may return more than `count`, and after a
        // time-out fewer. Other kinds are included too, which is why callers filter with only()
        // and then check the exact size.
        return collect([&](const std::vector<OktRawInput>& got) { return only(got, kind).size() >= count; });
    }
};

TEST_F(X11Input, PointerMovesArriveInWindowCoordinates)
{
    move_to(300, 200);
    // Waits for x = 300 and not just for a move, since a move to another place may come first.
    const std::vector<OktRawInput> got = collect([](const std::vector<OktRawInput>& in) {
        return !in.empty() && in.back().kind == OktRawInput::Kind::PointerMove && in.back().where.h == 300;
    });
    // After a time-out the list can be empty, and back() must not be called on it.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().where.v, 200);
    EXPECT_EQ(got.back().where.h, 300);
}

TEST_F(X11Input, ButtonsArriveWithTheirNumberPlaceAndModifiers)
{
    move_to(50, 60);
    button(1, true);
    button(1, false);
    key(XK_Control_L, true);
    button(3, true);
    button(3, false);
    key(XK_Control_L, false);
    button(2, true);
    button(2, false);
    const std::vector<OktRawInput> buttons =
        only(collect_count(OktRawInput::Kind::Button, 6), OktRawInput::Kind::Button);
    ASSERT_EQ(buttons.size(), 6u);
    // Control is held around button 3 only, so its bit, 0x0100, is expected on that press and
    // release and must be gone again for button 2.
    const struct {
        uint8_t button;
        bool down;
        uint16_t modifiers;
    } expected[] = {{1, true, 0},       {1, false, 0}, {3, true, 0x0100},
                    {3, false, 0x0100}, {2, true, 0},  {2, false, 0}};
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].button, expected[i].button);
        EXPECT_EQ(buttons[i].down, expected[i].down);
        EXPECT_EQ(buttons[i].modifiers, expected[i].modifiers);
        EXPECT_EQ(buttons[i].where.v, 60);
        EXPECT_EQ(buttons[i].where.h, 50);
    }
}

TEST_F(X11Input, WheelStepsAreButtonsFourAndFive)
{
    move_to(10, 20);
    // X reports a wheel step as a press and release of button 4 or 5. The two pairs must give two
    // Wheel inputs, one per step, and no Button input.
    button(4, true);
    button(4, false);
    button(5, true);
    button(5, false);
    const std::vector<OktRawInput> got = collect_count(OktRawInput::Kind::Wheel, 2);
    const std::vector<OktRawInput> wheel = only(got, OktRawInput::Kind::Wheel);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].wheel, 1); // away from the user
    EXPECT_EQ(wheel[1].wheel, -1);
    EXPECT_EQ(wheel[0].where.v, 20);
    EXPECT_EQ(wheel[0].where.h, 10);
    EXPECT_TRUE(only(got, OktRawInput::Kind::Button).empty());
}

struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    KeySym sym;
    KeySym held; // a modifier key held around it, or NoSymbol
    // The layer's key number, compared with OktRawInput::keycode; it is not the X keycode that
    // key() looks up.
    uint8_t keycode;
    uint8_t character;
    // Expected on the press only; the release is not checked for it.
    uint16_t modifiers;
};

// Modifiers are reported beside the character: Control with s still gives 's', not a control code,
// and Alt with x gives 'x'. The function keys share character 16 and differ only by key number. A
// modifier key gives character 0, and its own press already carries its bit. The '!' row relies on
// a keyboard layout with that character on shifted 1.
const KeyCase kKeyCases[] = {
    {"LetterA", XK_a, NoSymbol, 0, 'a', 0},
    {"ShiftA", XK_a, XK_Shift_L, 0, 'A', 0x0200},
    {"CommandS", XK_s, XK_Control_L, 1, 's', 0x0100},
    {"OptionX", XK_x, XK_Alt_L, 7, 'x', 0x0800},
    {"Digit1", XK_1, NoSymbol, 18, '1', 0},
    {"ShiftDigit1", XK_1, XK_Shift_L, 18, '!', 0x0200},
    {"Space", XK_space, NoSymbol, 49, ' ', 0},
    {"Return", XK_Return, NoSymbol, 36, 13, 0},
    {"Tab", XK_Tab, NoSymbol, 48, 9, 0},
    {"Backspace", XK_BackSpace, NoSymbol, 51, 8, 0},
    {"ForwardDelete", XK_Delete, NoSymbol, 117, 127, 0},
    {"Escape", XK_Escape, NoSymbol, 53, 27, 0},
    {"KeypadEnter", XK_KP_Enter, NoSymbol, 76, 3, 0},
    {"KeypadPlus", XK_KP_Add, NoSymbol, 69, '+', 0},
    {"Left", XK_Left, NoSymbol, 123, 28, 0},
    {"Right", XK_Right, NoSymbol, 124, 29, 0},
    {"Down", XK_Down, NoSymbol, 125, 31, 0},
    {"Up", XK_Up, NoSymbol, 126, 30, 0},
    {"Home", XK_Home, NoSymbol, 115, 1, 0},
    {"PageDown", XK_Next, NoSymbol, 121, 12, 0},
    {"F1", XK_F1, NoSymbol, 122, 16, 0},
    {"F4", XK_F4, NoSymbol, 118, 16, 0},
    {"F5", XK_F5, NoSymbol, 96, 16, 0},
    {"F7", XK_F7, NoSymbol, 98, 16, 0},
    {"ShiftF12", XK_F12, XK_Shift_L, 111, 16, 0x0200},
    {"ShiftKeyItself", XK_Shift_L, NoSymbol, 56, 0, 0x0200},
    {"ControlKeyItself", XK_Control_L, NoSymbol, 55, 0, 0x0100},
    {"AltKeyItself", XK_Alt_L, NoSymbol, 58, 0, 0x0800},
};

class X11Keys : public X11Input, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(X11Keys, ArriveWithKeyNumberCharacterAndModifiers)
{
    const KeyCase& c = GetParam();
    // The modifier goes down before the key and up after it, so it covers both the press and the
    // release.
    if (c.held != NoSymbol)
        key(c.held, true);
    key(c.sym, true);
    key(c.sym, false);
    if (c.held != NoSymbol)
        key(c.held, false);
    // Leaves out the held modifier's own events by key number: for ShiftA, Shift arrives as 56 and
    // is dropped, while the letter's 0 is kept.
    const auto of_key = [&](const std::vector<OktRawInput>& in) {
        std::vector<OktRawInput> out;
        for (const OktRawInput& input : only(in, OktRawInput::Kind::Key))
            if (input.keycode == c.keycode)
                out.push_back(input);
        return out;
    };
    const std::vector<OktRawInput> got =
        of_key(collect([&](const std::vector<OktRawInput>& in) { return of_key(in).size() >= 2; }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].down);
    EXPECT_EQ(got[0].character, c.character);
    EXPECT_EQ(got[0].modifiers, c.modifiers);
    EXPECT_FALSE(got[1].down);
    // Modifiers are not compared here because a modifier key's release clears its own bit:
    // ShiftKeyItself has 0x0200 on the press but 0 on the release.
    EXPECT_EQ(got[1].character, c.character);
}

INSTANTIATE_TEST_SUITE_P(Table, X11Keys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(X11Input, ModifierReleaseClearsItsBit)
{
    key(XK_Shift_L, true);
    key(XK_Shift_L, false);
    const std::vector<OktRawInput> keys =
        only(collect_count(OktRawInput::Kind::Key, 2), OktRawInput::Kind::Key);
    ASSERT_EQ(keys.size(), 2u);
    // The state counts the event itself: the press already has the Shift bit, and the release no
    // longer does.
    EXPECT_EQ(keys[0].modifiers, 0x0200);
    EXPECT_EQ(keys[1].modifiers, 0);
}

} // namespace

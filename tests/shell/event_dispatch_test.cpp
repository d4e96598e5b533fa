// Mouse-downs by window part and the key route: menu picks and shortcuts run
// their commands, clicks reach records with local points, keys are refused
// during playback and offered to the drop-down popup's owner.
#include "shell/event_dispatch.h"

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_windows.h"
#include "shell/key_commands.h"
#include "shell/main_event_loop.h"
#include "tests/shell/dispatch_fixture.h"
#include "toolkit/user_abort.h"

namespace event_dispatch_test {
namespace {

using dispatch_fixture::DispatchTest;
using window_object_fixture::calls;

using EventDispatch = DispatchTest;

TEST_F(EventDispatch, AMenuBarPickRunsTheItemsCommand)
{
    OktEventRecord event = menu_pick(1, 1);
    mouse_down_dispatch(&event, true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"run Run Alpha 300/1"}));
}

TEST_F(EventDispatch, AContentClickGoesToTheRecordAndHidesThePopup)
{
    // The click below at v 100, h 140 is 40 down and 100 across from this window's corner. The log
    // writes h first, hence 100,40.
    WindowObject* record = open<WindowObject>("A", kWindowKindPlain, OktRect{60, 40, 160, 240});
    auto* popup = open<OwnedWindowObject>("Popup", kWindowKindObjectOwned, OktRect{300, 400, 360, 480});
    popup_window = popup->window;
    settle();
    OktEventRecord event;
    event.what = kOktMouseDown;
    event.where = OktPoint{100, 140};
    mouse_down_dispatch(&event, true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"click A 100,40"}));
    EXPECT_EQ(mouse_up_target, record);
    EXPECT_FALSE(popup->window->visible);
}

TEST_F(EventDispatch, AClickInThePopupKeepsItShown)
{
    auto* popup = open<OwnedWindowObject>("Popup", kWindowKindObjectOwned, OktRect{300, 400, 360, 480});
    popup_window = popup->window;
    settle();
    OktEventRecord event;
    event.what = kOktMouseDown;
    // Inside the popup, 10 pixels in from its corner both ways. A click there goes to the popup
    // like to any record, but does not hide it.
    event.where = OktPoint{310, 410};
    mouse_down_dispatch(&event, false);
    EXPECT_EQ(calls(), (std::vector<std::string>{"click Popup 10,10"}));
    EXPECT_TRUE(popup->window->visible);
}

TEST_F(EventDispatch, AClickOnTheDesktopReachesNoRecord)
{
    open<WindowObject>("A", kWindowKindPlain, OktRect{60, 40, 160, 240});
    settle();
    // Set to a record beforehand, so that the null at the end shows the click cleared it.
    mouse_up_target = window_object_first();
    OktEventRecord event;
    event.what = kOktMouseDown;
    event.where = OktPoint{380, 600};
    mouse_down_dispatch(&event, true);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(mouse_up_target, nullptr);
}

// Stands for the owner behind the popup: it notes each key it is offered and answers with takes,
// which decides whether the key goes further.
class NotingOwner : public WindowObjectOwner {
  public:
    void Draw(OktEventRecord*) override {}
    void Activate(OktEventRecord*) override {}
    void Idle(OktEventRecord*) override {}
    bool HandleKey(OktEventRecord* event) override
    {
        // The low byte of the message is the character code, so 'a' is noted as 97.
        calls().push_back("owner key " + std::to_string(event->message & 0xFF));
        return takes;
    }
    void Click(OktEventRecord*) override {}
    bool takes = true;
};

struct KeyCase {
    const char* name;
    int16_t what;
    uint8_t character;
    uint8_t keycode;
    uint16_t modifiers;
    // The popup exists in every case; this says only whether it is visible.
    bool popup_shown;
    bool playing;
    std::vector<std::string> calls; // what ran, in order
    int32_t beeps;
    bool cancelled; // the playback was stopped as cancelled
};

// The cases fix the order of the route. Playback comes first: Escape stops it even with the popup
// shown, and the owner is not asked. Command keys come next: a repeated one or command-backspace
// runs nothing and does not fall through to the owner. With option held as well, the key is no
// shortcut and the owner gets it, like a plain key. The key commands are last, when no popup is
// shown.
const KeyCase kKeyCases[] = {
    {"CommandLetterRunsItsShortcut",
     kOktKeyDown,
     'a',
     kOktKeyA,
     kOktCmdKey,
     false,
     false,
     {"run Run Alpha 300/1"},
     0,
     false},
    {"CommandShiftLetterFoldsToUpperCase",
     kOktKeyDown,
     'A',
     kOktKeyA,
     kOktCmdKey | kOktShiftKey,
     false,
     false,
     {"run Run Alpha 300/1"},
     0,
     false},
    {"AutoKeyWithCommandRunsNoShortcut", kOktAutoKey, 'a', kOktKeyA, kOktCmdKey, true, false, {}, 0, false},
    {"CommandBackspaceRunsNothing", kOktKeyDown, 8, kOktKeyBackspace, kOktCmdKey, true, false, {}, 0, false},
    {"CommandOptionGoesToThePopupOwner",
     kOktKeyDown,
     'a',
     kOktKeyA,
     kOktCmdKey | kOktOptionKey,
     true,
     false,
     {"owner key 97"},
     0,
     false},
    {"PlainKeyGoesToThePopupOwner", kOktKeyDown, 'x', kOktKeyX, 0, true, false, {"owner key 120"}, 0, false},
    // Without a popup the key commands take the key: a key without a
    // command there (an arrow with no document) does nothing, and nothing
    // beeps; modifier keys type nothing, the space bar belongs to the view
    // tools and a held key's repeats are silent too.
    {"PlainKeyWithoutPopupIsSilent", kOktKeyDown, 'x', kOktKeyX, 0, false, false, {}, 0, false},
    {"ArrowKeyWithoutADocumentIsSilent",
     kOktKeyDown,
     kOktCharLeft,
     kOktKeyArrowLeft,
     0,
     false,
     false,
     {},
     0,
     false},
    {"ShiftAloneIsSilent", kOktKeyDown, 0, kOktKeyShift, kOktShiftKey, false, false, {}, 0, false},
    {"SpaceIsSilent", kOktKeyDown, ' ', kOktKeySpace, 0, false, false, {}, 0, false},
    {"RepeatedKeyIsSilent", kOktAutoKey, 'x', kOktKeyX, 0, false, false, {}, 0, false},
    {"EscapeStopsThePlayback", kOktKeyDown, kOktCharEscape, kOktKeyEscape, 0, true, true, {}, 0, true},
    {"CommandPeriodStopsThePlayback", kOktKeyDown, '.', kOktKeyPeriod, kOktCmdKey, false, true, {}, 0, true},
    {"PeriodAloneBeepsDuringPlayback", kOktKeyDown, '.', kOktKeyPeriod, 0, false, true, {}, 1, false},
    {"ShortcutBeepsDuringPlayback", kOktKeyDown, 'a', kOktKeyA, kOktCmdKey, false, true, {}, 1, false},
};

class KeyRoute : public DispatchTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRoute, RoutesTheKey)
{
    const KeyCase& c = GetParam();
    auto* popup = open<OwnedWindowObject>("Popup", kWindowKindObjectOwned, OktRect{300, 400, 360, 480});
    NotingOwner owner;
    window_object_init(popup, kWindowKindObjectOwned);
    // The route finds the owner through this value, so the owner must live until the key has been
    // routed.
    popup->saved_ref_value = owner.ref_value();
    popup_window = popup->window;
    if (!c.popup_shown)
        OktHideWindow(popup->window);
    settle();
    playback_state().playing = c.playing ? 1 : 0;
    // A global flag, cleared before the key so that the check sees only this key's effect, and
    // cleared again at the end for the tests that follow.
    user_cancelled = 0;
    // The count runs on over all the tests, so only the difference is compared.
    const int32_t beeps = OktHeadlessBeepCount();
    OktEventRecord event = key_event(c.what, c.character, c.keycode, c.modifiers);
    route_key_event(&event);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, c.beeps);
    EXPECT_EQ(user_cancelled, c.cancelled ? 1 : 0);
    if (c.cancelled) {
        // Cancelling must do both: raise the flag and end the playback.
        EXPECT_EQ(playback_state().playing, 0);
    }
    user_cancelled = 0;
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, KeyRoute, testing::ValuesIn(kKeyCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(EventDispatch, AKeyTheOwnerDoesNotTakeGoesOnToTheKeyHandler)
{
    auto* popup = open<OwnedWindowObject>("Popup", kWindowKindObjectOwned, OktRect{300, 400, 360, 480});
    NotingOwner owner;
    // The owner still notes the key but declines it, which sends it on to the key commands.
    owner.takes = false;
    window_object_init(popup, kWindowKindObjectOwned);
    popup->saved_ref_value = owner.ref_value();
    popup_window = popup->window;
    settle();
    OktEventRecord event = key_event(kOktKeyDown, kOktCharEscape, kOktKeyEscape, 0);
    developer_keys = 0;
    route_key_event(&event);
    // The owner was asked; the key commands then took Escape, which
    // switches the developer meaning of letters on.
    EXPECT_EQ(calls(), (std::vector<std::string>{"owner key 27"}));
    EXPECT_EQ(developer_keys, 1);
    developer_keys = 0;
    // A popup whose owner is gone takes no key.
    popup->saved_ref_value = 0;
    // The first key left an entry in the log, which would hide whether the second one reached the
    // owner.
    calls().clear();
    // The same Escape again, with the popup still shown. A reference value of 0 means no owner, so
    // the old owner must not be called even though the object still exists here.
    route_key_event(&event);
    EXPECT_TRUE(calls().empty());
}

} // namespace
} // namespace event_dispatch_test

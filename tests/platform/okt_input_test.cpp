/*
 * Posts raw input through the headless backend and checks what the input layer makes of it: queued
 * events, the key map, the held button, the pointer and the numbered log of pointer steps. A test
 * posts first and then reads an event, flushes the queue or looks at the button, and so sees the
 * translated result. Translation depends on state that outlives a single event, such as the keys
 * and buttons held, so the order of posts matters and the fixture resets around each test. Posting
 * calls take h before v, while OktPoint holds v before h.
 */
#include "platform/okt_input.h"

#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_headless.h"
#include "platform/okt_screen.h"
#include "platform/okt_time.h"

namespace {

// A test may end with input still held, as BothButtonsDownKeepTheButtonDown does with the right
// button, so the reset runs both before and after each test.
class Input : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(nullptr);
        OktHeadlessResetEvents();
    }
    void TearDown() override { OktHeadlessResetEvents(); }

    // The next queued event of the mask; fails the test when there is none.
    static OktEventRecord next(uint16_t mask = kOktEveryEvent)
    {
        OktEventRecord event;
        // ASSERT_TRUE cannot be used in a function that returns a value, so after a failure the
        // test goes on with whatever the record holds.
        EXPECT_TRUE(OktGetNextEvent(mask, &event));
        return event;
    }

    // Joins four bytes of the 128-bit key map, lowest byte first whatever the host's byte order;
    // index runs from 0 to 3. Key k is bit k % 8 of byte k / 8: space, 49, is bit 1 of byte 6,
    // which is bit 17 of word 1.
    static uint32_t key_map_word(int index)
    {
        uint8_t map[16];
        OktGetKeys(map);
        return uint32_t(map[4 * index]) | uint32_t(map[4 * index + 1]) << 8 |
               uint32_t(map[4 * index + 2]) << 16 | uint32_t(map[4 * index + 3]) << 24;
    }
};

// A click and the modifiers expected on its two events. The release differs from the press by
// 0x0080, the button-up bit.
struct ClickCase {
    const char* name;
    uint8_t button;
    uint8_t heldKey; // a modifier key held during the click, or 0xFF for none
    uint16_t downModifiers;
    uint16_t upModifiers;
};

class Clicks : public Input, public testing::WithParamInterface<ClickCase> {};

} // namespace

TEST_P(Clicks, ArriveAsMouseEventsWithTheirModifiers)
{
    const ClickCase& c = GetParam();
    // The key goes down before the click and is posted with no modifiers of its own, so the bits
    // expected on the mouse events can come only from the key being held.
    if (c.heldKey != 0xFF)
        OktHeadlessPostKey(c.heldKey, 0, 0, true);
    // h 40 and v 30 are expected back as OktPoint{30, 40}.
    OktHeadlessPostMouse(40, 30, c.button, true);
    OktHeadlessPostMouse(42, 31, c.button, false);
    // Drops the key-down of the held modifier, so that the next event is the press; the key itself
    // still counts as held.
    OktFlushEvents(kOktKeyDownMask, 0);

    const OktEventRecord down = next();
    EXPECT_EQ(down.what, kOktMouseDown);
    EXPECT_EQ(down.message, 0u);
    EXPECT_EQ(down.where, (OktPoint{30, 40}));
    EXPECT_EQ(down.modifiers, c.downModifiers);
    const OktEventRecord up = next();
    EXPECT_EQ(up.what, kOktMouseUp);
    EXPECT_EQ(up.where, (OktPoint{31, 42}));
    EXPECT_EQ(up.modifiers, c.upModifiers);
    EXPECT_FALSE(OktButton());
}

// The right button adds 0x1000 and a held key adds its own bit: OptionRight is 0x0800 + 0x1000 =
// 0x1800 on the press and 0x1880 on the release. Either shift key gives 0x0200.
INSTANTIATE_TEST_SUITE_P(Buttons, Clicks,
                         testing::Values(ClickCase{"Left", 1, 0xFF, 0x0000, 0x0080},
                                         ClickCase{"Right", 3, 0xFF, 0x1000, 0x1080},
                                         ClickCase{"ShiftLeft", 1, kOktKeyShift, 0x0200, 0x0280},
                                         ClickCase{"CommandLeft", 1, kOktKeyCommand, 0x0100, 0x0180},
                                         ClickCase{"OptionRight", 3, kOktKeyOption, 0x1800, 0x1880},
                                         ClickCase{"RightShiftLeft", 1, kOktKeyRightShift, 0x0200, 0x0280}),
                         [](const testing::TestParamInfo<ClickCase>& row) {
                             // The name becomes part of the test's name, so it has to be unique in
                             // the table and made of letters and digits.
                             return std::string(row.param.name);
                         });

namespace {

struct KeyCase {
    const char* name;
    uint8_t keycode;
    uint8_t character;
    uint16_t modifiers;
    // Key number in the second byte, character in the lowest: CommandPeriod's 0x2F2E is key 0x2F
    // with '.', 0x2E.
    uint32_t message;
    uint16_t eventModifiers;
};

class Keys : public Input, public testing::WithParamInterface<KeyCase> {};

} // namespace

TEST_P(Keys, ArriveWithKeyNumberCharacterAndModifiers)
{
    const KeyCase& c = GetParam();
    // Unlike the click cases, no modifier key is held here; the modifiers come in with the key
    // itself.
    OktHeadlessPostKey(c.keycode, c.character, c.modifiers, true);
    OktHeadlessPostKey(c.keycode, c.character, c.modifiers, false);
    const OktEventRecord down = next();
    EXPECT_EQ(down.what, kOktKeyDown);
    EXPECT_EQ(down.message, c.message);
    EXPECT_EQ(down.modifiers, c.eventModifiers);
    const OktEventRecord up = next();
    EXPECT_EQ(up.what, kOktKeyUp);
    EXPECT_EQ(up.message, c.message);
}

// 0x0080 is in each expected value because no mouse button is down. The modifiers passed add to
// it: CommandOptionZ is 0x0100 + 0x0800 + 0x0080 = 0x0980.
INSTANTIATE_TEST_SUITE_P(
    Combos, Keys,
    testing::Values(KeyCase{"PlainA", kOktKeyA, 'a', 0, 0x0061, 0x0080},
                    KeyCase{"ShiftA", kOktKeyA, 'A', kOktShiftKey, 0x0041, 0x0280},
                    KeyCase{"CommandPeriod", kOktKeyPeriod, '.', kOktCmdKey, 0x2F2E, 0x0180},
                    KeyCase{"CommandOptionZ", kOktKeyZ, 'z', kOktCmdKey | kOktOptionKey, 0x067A, 0x0980},
                    KeyCase{"Space", kOktKeySpace, ' ', 0, 0x3120, 0x0080},
                    KeyCase{"Escape", kOktKeyEscape, kOktCharEscape, 0, 0x351B, 0x0080},
                    KeyCase{"F5", kOktKeyF5, kOktCharFunctionKey, 0, 0x6010, 0x0080},
                    KeyCase{"F7", kOktKeyF7, kOktCharFunctionKey, 0, 0x6210, 0x0080},
                    KeyCase{"F4", kOktKeyF4, kOktCharFunctionKey, 0, 0x7610, 0x0080},
                    KeyCase{"Enter", kOktKeyPadEnter, kOktCharEnter, 0, 0x4C03, 0x0080},
                    KeyCase{"Backspace", kOktKeyBackspace, kOktCharBackspace, 0, 0x3308, 0x0080},
                    KeyCase{"LeftArrow", kOktKeyArrowLeft, kOktCharLeft, kOktShiftKey, 0x7B1C, 0x0280},
                    // Stray bits beside command, shift and option are not the keys'.
                    KeyCase{"ForeignBitsDropped", kOktKeyB, 'b', 0x1081, 0x0B62, 0x0080}),
    [](const testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

// Keys that do type text, such as A and space, answer 0 here, and so does a bare modifier key. The
// function keys listed share 16, so they can be told apart only by key number.
TEST_F(Input, KeyCharactersOfKeysThatTypeNoText)
{
    const struct {
        uint8_t keycode, character;
    } cases[] = {
        {kOktKeyPadEnter, 3},   {kOktKeyBackspace, 8},   {kOktKeyTab, 9},      {kOktKeyReturn, 13},
        {kOktKeyF1, 16},        {kOktKeyF5, 16},         {kOktKeyF12, 16},     {kOktKeyEscape, 27},
        {kOktKeyArrowLeft, 28}, {kOktKeyArrowRight, 29}, {kOktKeyArrowUp, 30}, {kOktKeyArrowDown, 31},
        {kOktKeyDelete, 127},   {kOktKeyHome, 1},        {kOktKeyEnd, 4},      {kOktKeyPageUp, 11},
        {kOktKeyPageDown, 12},  {kOktKeyA, 0},           {kOktKeySpace, 0},    {kOktKeyShift, 0},
    };
    // The key number is printed as an int because a uint8_t would be streamed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(OktKeyCharacter(c.keycode), c.character) << int(c.keycode);
}

TEST_F(Input, KeyMapHoldsTheKeysDown)
{
    OktHeadlessPostKey(kOktKeySpace, ' ', 0, true);
    OktHeadlessPostKey(kOktKeyShift, 0, 0, true);
    // Flushing discards the events but not the state they caused: the key map and modifiers
    // checked next still show both keys down.
    OktFlushEvents(kOktEveryEvent, 0);
    // Space is bit 0x20000 of the second little-endian word; shift (56) bit 0 of byte 7.
    EXPECT_EQ(key_map_word(1), 0x00020000u | 0x01000000u);
    EXPECT_EQ(key_map_word(0), 0u);
    EXPECT_EQ(key_map_word(2), 0u);
    EXPECT_EQ(key_map_word(3), 0u);
    // The shift key held sets the shift bit of every event.
    EXPECT_EQ(OktInputModifiers(), kOktShiftKey | kOktButtonUp);

    OktHeadlessPostKey(kOktKeySpace, ' ', 0, false);
    OktHeadlessPostKey(kOktKeyF7, kOktCharFunctionKey, 0, true);
    OktFlushEvents(kOktEveryEvent, 0);
    EXPECT_EQ(key_map_word(1), 0x01000000u);
    EXPECT_EQ(key_map_word(3), 0x4u); // 98: byte 12, bit 2
    OktHeadlessPostKey(kOktKeyShift, 0, 0, false);
    OktHeadlessPostKey(kOktKeyF7, kOktCharFunctionKey, 0, false);
    OktFlushEvents(kOktEveryEvent, 0);
    // The two words joined by OR are zero only if both are, so no key is left in either.
    EXPECT_EQ(key_map_word(1) | key_map_word(3), 0u);
    EXPECT_EQ(OktInputModifiers(), kOktButtonUp);
}

// The posts carry no repeat mark. A press becomes an auto-key because the key is already down, so
// three presses and a release give one key-down, two auto-keys and one key-up.
TEST_F(Input, AKeyPressedAgainWhileDownIsAnAutoKey)
{
    OktHeadlessPostKey(kOktKeyJ, 'j', 0, true);
    OktHeadlessPostKey(kOktKeyJ, 'j', 0, true);
    OktHeadlessPostKey(kOktKeyJ, 'j', 0, true);
    OktHeadlessPostKey(kOktKeyJ, 'j', 0, false);
    EXPECT_EQ(next().what, kOktKeyDown);
    EXPECT_EQ(next().what, kOktAutoKey);
    const OktEventRecord again = next();
    EXPECT_EQ(again.what, kOktAutoKey);
    EXPECT_EQ(again.message, 0x266Au);
    EXPECT_EQ(next().what, kOktKeyUp);
}

TEST_F(Input, MiddleButtonAndRepeatedPressesMakeNoEvents)
{
    OktHeadlessPostMouse(5, 6, 2, true);
    EXPECT_FALSE(OktButton());
    EXPECT_EQ(OktInputPointer(), (OktPoint{6, 5})); // the pointer still moves
    // A second press of a held button and a second release of a free one change nothing, so these
    // four posts leave just one press and one release in the queue.
    OktHeadlessPostMouse(5, 6, 1, true);
    OktHeadlessPostMouse(5, 6, 1, true);
    OktHeadlessPostMouse(5, 6, 1, false);
    OktHeadlessPostMouse(5, 6, 1, false);
    OktHeadlessPostMouse(5, 6, 2, false);
    EXPECT_EQ(next().what, kOktMouseDown);
    EXPECT_EQ(next().what, kOktMouseUp);
    OktEventRecord event;
    EXPECT_FALSE(OktGetNextEvent(kOktEveryEvent, &event));
}

TEST_F(Input, BothButtonsDownKeepTheButtonDown)
{
    OktHeadlessPostMouse(1, 1, 1, true);
    OktHeadlessPostMouse(1, 1, 3, true);
    // Button 3 is still down, so OktButton stays true although button 1 has gone up.
    OktHeadlessPostMouse(1, 1, 1, false);
    EXPECT_TRUE(OktButton());
    const OktEventRecord leftDown = next();
    // Zero because the button-up bit is clear while a button is down and no modifier key is held.
    EXPECT_EQ(leftDown.modifiers, 0);
    EXPECT_EQ(next().modifiers, kOktControlKey); // right down
    // The left released while the right is held: no button-up bit, the
    // control bit of the held right button.
    const OktEventRecord leftUp = next();
    EXPECT_EQ(leftUp.what, kOktMouseUp);
    EXPECT_EQ(leftUp.modifiers, kOktControlKey);
}

TEST_F(Input, ActivationBecomesSuspendAndResumeEvents)
{
    // The application counts as active at the start, which is why this first post is already a
    // change.
    OktHeadlessPostActivate(false);
    OktHeadlessPostActivate(false); // no change, no event
    OktHeadlessPostActivate(true);
    const OktEventRecord suspend = next();
    EXPECT_EQ(suspend.what, kOktOSEvt);
    // Suspend and resume share the top byte 0x01; the lowest bit is set for resume alone.
    EXPECT_EQ(suspend.message, 0x01000000u);
    const OktEventRecord resume = next();
    EXPECT_EQ(resume.what, kOktOSEvt);
    EXPECT_EQ(resume.message, 0x01000001u);
    OktEventRecord event;
    EXPECT_FALSE(OktGetNextEvent(kOktEveryEvent, &event));
    EXPECT_TRUE(OktInputAppActive());
}

namespace {
// Global because the redraw lambda captures nothing; the test zeroes it before use.
int g_redraws = 0;
}

TEST_F(Input, ResizeRemakesTheScreenAndAsksForAFullRedraw)
{
    g_redraws = 0;
    OktSetScreenRedrawProc([] { ++g_redraws; });
    // Marks a pixel so that clearing can be seen, then presents so that the dirty bounds are
    // empty. Without that, the full dirty bounds at the end would not prove that the resize caused
    // them.
    OktScreenPixels()[0] = 0x00FF0000;
    OktScreenPresent();
    const OktRect presented = OktScreenDirtyBounds();
    ASSERT_TRUE(OktEmptyRect(&presented));

    OktRawInput resize;
    resize.kind = OktRawInput::Kind::Resize;
    // The size is the present one, so the screen has to be re-made on the resize itself, not on a
    // change of size.
    resize.size = OktScreenSize();
    OktTranslateInput(resize);
    // Taken out before the checks so that no later test calls it.
    OktSetScreenRedrawProc(nullptr);
    EXPECT_EQ(g_redraws, 1);
    EXPECT_EQ(OktScreenPixels()[0], 0u); // re-made, cleared
    EXPECT_EQ(OktScreenDirtyBounds(), OktScreenBounds());
}

namespace {

// The steps after `after` up to the last, as the translator kept them.
std::vector<OktPointerStep> steps_after(uint64_t after)
{
    std::vector<OktPointerStep> steps;
    OktPointerStep step;
    while (OktInputPointerStepAfter(after, step)) {
        steps.push_back(step);
        // Moving on to the number just read is what ends the loop; the number may jump when older
        // steps have been dropped.
        after = step.number;
    }
    return steps;
}

} // namespace

// Input that arrived in one burst is handed over at once while the button is
// up; from the press to the release each step of the pointer waits for the
// next look at the button, so that a drag's tracking loop taking the press
// late still follows every step, and sees the release after them. The steps
// keep each position with the button state after it, in order.
TEST_F(Input, PointerStepsKeepEveryPointerInputOfABurstInOrder)
{
    // Step numbers run on from test to test, so the checks count from here rather than from zero.
    const uint64_t before = OktInputLastPointerStep();
    OktHeadlessPostMove(10, 5);
    OktHeadlessPostMouse(20, 5, 1, true);
    OktHeadlessPostMove(30, 6);
    OktHeadlessPostMouse(31, 6, 2, true); // the middle button: a move only
    OktHeadlessPostMouse(32, 6, 1, true); // repeated: a move only
    OktHeadlessPostKey(kOktKeyA, 'a', 0, true);
    OktHeadlessPostMouse(40, 7, 1, false);
    OktHeadlessPostWheel(41, 7, 1);
    OktHeadlessPostDrop(42, 7, {"/tmp/a.rif"});
    // Taken after the posts and before they are translated, to bound the steps' time stamps from
    // below.
    const uint32_t taken_from = OktTickCount();
    EXPECT_EQ(next(kOktMouseDownMask).where, (OktPoint{5, 20}));
    EXPECT_EQ(OktInputPointer(), (OktPoint{5, 20})) << "the steps after the press wait";
    // Each look at the held button takes one more step; the key, the
    // release and what follows them come together with the last step.
    const struct {
        // The third look passes the repeated press at h 32 and the release at 40 and ends at the
        // drop at 42, so the button reads as up and the pointer as {7, 42}.
        bool held;
        OktPoint pointer;
    } looks[] = {{true, {6, 30}}, {true, {6, 31}}, {false, {7, 42}}};
    for (const auto& look : looks) {
        EXPECT_EQ(OktStillDown(), look.held);
        EXPECT_EQ(OktInputPointer(), look.pointer);
    }
    const uint32_t taken_until = OktTickCount();
    EXPECT_EQ(next(kOktKeyDownMask).message & 0xFF, uint32_t('a'));
    // The event keeps the place of the release, h 40, although the pointer has since gone on to
    // 42.
    EXPECT_EQ(next(kOktMouseUpMask).where, (OktPoint{7, 40}));

    struct Expected {
        int16_t h, v;
        bool down;
    };
    // Nine inputs were posted but eight steps are expected: the wheel and the drop carry a
    // position and count, the key does not.
    const Expected expected[] = {{10, 5, false}, {20, 5, true},  {30, 6, true},  {31, 6, true},
                                 {32, 6, true},  {40, 7, false}, {41, 7, false}, {42, 7, false}};
    const std::vector<OktPointerStep> steps = steps_after(before);
    // Has to stop the test on a mismatch, since the loop indexes both arrays by the same count.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].number, before + 1 + i);
        EXPECT_EQ(steps[i].where, (OktPoint{expected[i].v, expected[i].h}));
        EXPECT_EQ(steps[i].down, expected[i].down);
        EXPECT_GE(steps[i].ticks, taken_from) << "stamped as it is translated";
        EXPECT_LE(steps[i].ticks, taken_until);
    }
    EXPECT_EQ(OktInputLastPointerStep(), before + std::size(expected));
}

TEST_F(Input, AReaderFarBehindGoesOnAtTheOldestStepKept)
{
    const uint64_t before = OktInputLastPointerStep();
    constexpr int kExtra = 5;
    // Five more moves than the log holds. The first five are lost, so the oldest step left is i =
    // 5 with number before + 6, at h 5, v 0. The remainder and quotient keep the coordinates small
    // and distinct.
    for (int i = 0; i < int(kOktPointerStepsKept) + kExtra; ++i)
        OktHeadlessPostMove(int16_t(i % 1000), int16_t(i / 1000));
    // No button is down, so a single read takes in the whole burst.
    OktEventRecord event;
    (void)OktGetNextEvent(kOktEveryEvent, &event);
    const std::vector<OktPointerStep> steps = steps_after(before);
    ASSERT_EQ(steps.size(), kOktPointerStepsKept);
    EXPECT_EQ(steps.front().number, before + kExtra + 1);
    EXPECT_EQ(steps.front().where, (OktPoint{0, kExtra}));
    EXPECT_EQ(steps.back().number, OktInputLastPointerStep());
}

TEST_F(Input, AResetForgetsTheStepsAndNumbersOn)
{
    OktHeadlessPostMove(1, 1);
    OktHeadlessPostMove(2, 1);
    OktEventRecord event;
    (void)OktGetNextEvent(kOktEveryEvent, &event);
    const uint64_t last = OktInputLastPointerStep();
    ASSERT_GE(last, 2u);
    // The steps go but the numbering carries on. If it began again at 1, a reader holding an
    // older, higher number would miss the new steps.
    OktResetInput();
    EXPECT_TRUE(steps_after(0).empty());
    EXPECT_EQ(OktInputLastPointerStep(), last);
    OktHeadlessPostMove(3, 1);
    (void)OktGetNextEvent(kOktEveryEvent, &event);
    const std::vector<OktPointerStep> steps = steps_after(0);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].number, last + 1);
    EXPECT_EQ(steps[0].where, (OktPoint{1, 3}));
}

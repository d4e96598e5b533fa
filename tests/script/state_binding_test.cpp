// The state binding table: slot growth and reuse, binding by name and by id,
// every broadcast reaching the bound objects in slot order, the slider label
// broadcasts, the lookups of one bound object, and objects unbound or deleted
// while the table still refers to them.
#include "script/state_binding.h"

#include "palettes/popup_object.h"
#include "palettes/slider_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "tests/script/state_binding_fakes.h"

namespace {

using Log = std::vector<std::string>;

// The by-name test binds through the text and counts slots under this number, so the two must stay
// a matching pair.
constexpr int kBrushSize = 69; // "Brush Size"

// A counted string from a C text (the form palette records keep names in).
std::vector<uint8_t> counted_name(const std::string& text)
{
    // The first byte is the length and no terminator follows: "Blue" becomes 4, B, l, u, e. One
    // byte holds at most 255; the longest text passed here has 64 characters.
    std::vector<uint8_t> bytes{uint8_t(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

class StateBinding : public testing::Test {
  protected:
    // The table is shared by all tests in the process. A slot left over from an earlier test would
    // shift the slot numbers and counts that the tests compare exactly.
    void SetUp() override { clear_state_bindings(); }
    void TearDown() override
    {
        // Lifts the memory limit first, so a test that stopped while it was set does not starve
        // the tests after it.
        OktSetMemoryBudget(0);
        clear_state_bindings();
    }
    Log log_;
};

TEST_F(StateBinding, SlotsDoubleWhenFullAndTheFifthObjectTakesSlot4)
{
    std::vector<std::unique_ptr<LoggingControl>> controls;
    // The count after each registration. The third object finds both slots taken and doubles them
    // to 4, the fourth still fits, and the fifth doubles them to 8 and gets slot 4.
    const int16_t want_counts[] = {1, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i) {
        controls.push_back(std::make_unique<LoggingControl>(log_, "c" + std::to_string(i)));
        EXPECT_EQ(register_state_object(kBrushSize, controls.back().get()), i);
        EXPECT_EQ(state_binding_slot_count(kBrushSize), want_counts[i]) << i;
    }
}

TEST_F(StateBinding, FreedSlotIsReusedAndBroadcastFollowsSlotOrder)
{
    LoggingControl a(log_, "A"), b(log_, "B"), c(log_, "C");
    bind_state_object(true, kBrushSize, &a);
    bind_state_object(true, kBrushSize, &b);
    // A successful unbind returns the slot it freed. The slot stays in the entry as a hole, which
    // is why C gets 0 next and the count stays 2.
    EXPECT_EQ(unregister_state_object(kBrushSize, &a), 0);
    EXPECT_EQ(register_state_object(kBrushSize, &c), 0);
    EXPECT_EQ(state_binding_slot_count(kBrushSize), 2);
    set_state_fixed(kBrushSize, 0x18000, true);
    // C was bound last but sits in slot 0, so it hears the broadcast before B in slot 1: the order
    // is that of slots, not of binding. 0x18000 is 98304.
    EXPECT_EQ(log_, (Log{"C fixed 98304 now", "B fixed 98304 now"}));
}

TEST_F(StateBinding, ObjectBoundTwiceHearsTwiceUntilUnboundOnce)
{
    LoggingControl a(log_, "A");
    bind_state_object(true, kBrushSize, &a);
    bind_state_object(true, kBrushSize, &a);
    redraw_state_objects(kBrushSize, false);
    EXPECT_EQ(log_, (Log{"A redraw later", "A redraw later"}));
    log_.clear();
    // One unbind clears one slot, not every slot that holds the object, so A still hears one
    // redraw.
    bind_state_object(false, kBrushSize, &a);
    redraw_state_objects(kBrushSize, false);
    EXPECT_EQ(log_, (Log{"A redraw later"}));
}

TEST_F(StateBinding, UnbindingWhatIsNotBoundChangesNothing)
{
    LoggingControl a(log_, "A"), b(log_, "B");
    EXPECT_EQ(unregister_state_object(kBrushSize, &a), 0); // no slots yet
    bind_state_object(true, kBrushSize, &a);
    bind_state_object(true, kBrushSize, &a);
    // Not found is reported as one past the last slot: valid slots here are 0 and 1, so 2 cannot
    // be mistaken for a freed one.
    EXPECT_EQ(unregister_state_object(kBrushSize, &b), 2); // the slot count
    set_state_value(kBrushSize, 3, false);
    // Both of A's slots must have survived the failed unbind of B, hence two log lines from one
    // broadcast.
    EXPECT_EQ(log_.size(), 2u);
}

TEST_F(StateBinding, BindsByCountedNameAndIgnoresUnknownNamesAndIds)
{
    LoggingControl a(log_, "A");
    bind_state_object_by_name(true, counted_name("Brush Size").data(), &a);
    EXPECT_EQ(state_binding_slot_count(kBrushSize), 1);
    // The match is exact: a different case, a trailing blank and an empty name must all bind
    // nothing.
    for (const char* unknown : {"Brush size", "Brush Size ", "", "Nozzle Scale"})
        bind_state_object_by_name(true, counted_name(unknown).data(), &a);
    // A name longer than the 63 characters a palette record holds.
    bind_state_object_by_name(true, counted_name(std::string(64, 'B')).data(), &a);
    // Valid ids run from 0 to kStateIdCount - 1; these two calls stand just outside either end.
    bind_state_object(true, -1, &a);
    bind_state_object(true, kStateIdCount, &a);
    EXPECT_EQ(register_state_object(-1, &a), -1);
    EXPECT_EQ(register_state_object(kBrushSize, nullptr), -1);
    // Looks through the whole table, because a refused bind that landed under some other id would
    // not show in the Brush Size entry.
    for (int id = 0; id < kStateIdCount; ++id)
        EXPECT_EQ(state_binding_slot_count(id), id == kBrushSize ? 1 : 0) << id;

    // Broadcasts must check the id range as well, not only the calls that bind.
    set_state_flag(-1, 1, true);
    set_state_flag(kStateIdCount, 1, true);
    EXPECT_TRUE(log_.empty());

    bind_state_object_by_name(false, counted_name("Brush Size").data(), &a);
    set_state_flag(kBrushSize, 1, true);
    EXPECT_TRUE(log_.empty());
}

// One broadcast with its arguments fixed, so that a single test body can run every operation
// against the same bound objects.
struct BroadcastCase {
    const char* name;
    std::function<void(int id)> send;
    const char* want; // what each control logs, after its name
};

// The rows mix immediate and delayed drawing, and the logged "now" or "later" shows that the flag
// is passed on. Numbers are logged in decimal: 0xFF8040 reads 16744512 and -0x8000 reads -32768.
const BroadcastCase kBroadcasts[] = {
    {"redraw", [](int id) { redraw_state_objects(id, true); }, "redraw now"},
    {"enable", [](int id) { enable_state_objects(true, id, false); }, "enable 1 later"},
    {"disable", [](int id) { enable_state_objects(false, id, true); }, "enable 0 now"},
    {"flag", [](int id) { set_state_flag(id, 1, false); }, "flag 1 later"},
    {"value", [](int id) { set_state_value(id, -7, true); }, "value -7 now"},
    {"fixed", [](int id) { set_state_fixed(id, -0x8000, false); }, "fixed -32768 later"},
    {"color", [](int id) { set_state_color(id, 0xFF8040u, true); }, "color 16744512 now"},
    {"text",
     [](int id) {
         const uint8_t text[] = {5, 'C', 'h', 'a', 'l', 'k'};
         set_state_text(id, text, false);
     },
     "text Chalk later"},
};

class StateBroadcast : public StateBinding, public testing::WithParamInterface<BroadcastCase> {};

TEST_P(StateBroadcast, ReachesEveryBoundObjectOfTheIdInSlotOrder)
{
    // 240 has no name but has its entry: the image hose's nozzle-scale updates go there.
    LoggingControl first(log_, "first"), second(log_, "second"), third(log_, "third"), other(log_, "other");
    // Binding in this order to an empty entry gives first, second and third the slots 0, 1 and 2.
    for (LoggingControl* control : {&first, &second, &third})
        bind_state_object(true, 240, control);
    // A neighbouring id, so a broadcast that spilled into the next entry would put "other" in the
    // log.
    bind_state_object(true, 241, &other);
    // Leaves a hole in slot 1 between two bound objects; the broadcast has to step over it and
    // still reach slot 2.
    bind_state_object(false, 240, &second);
    GetParam().send(240);
    const std::string want = GetParam().want;
    EXPECT_EQ(log_, (Log{"first " + want, "third " + want}));
    log_.clear();
    GetParam().send(194); // nothing bound
    EXPECT_TRUE(log_.empty());
}

// The name of each row becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Operations, StateBroadcast, testing::ValuesIn(kBroadcasts),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(StateBinding, EnablePaletteObjectCallsOneObjectAndIgnoresNull)
{
    LoggingControl a(log_, "A");
    // Nothing is bound in this test: the call goes straight to the object it is given, without the
    // table.
    enable_palette_object(false, &a, true);
    enable_palette_object(true, nullptr, true);
    EXPECT_EQ(log_, (Log{"A enable 0 now"}));
}

// A genuine slider_object, unlike a LoggingControl that merely reports the slider class. Its
// SetLabel records the text instead of running the base method, so the log shows just the calls
// that arrive.
class LoggingSlider : public slider_object {
  public:
    explicit LoggingSlider(Log& log) : slider_object(0, nullptr, nullptr, nullptr, nullptr), log_(log) {}
    void SetLabel(const uint8_t* text) override
    {
        log_.push_back("label " + std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    }

  private:
    Log& log_;
};

TEST_F(StateBinding, SliderLabelsAndTextsReachSlidersOnly)
{
    LoggingSlider slider(log_);
    LoggingControl popup(log_, "popup", kPopupObject);
    // Reports the slider class without deriving from slider_object. It must be passed over, since
    // treating it as a slider would touch members it does not have.
    LoggingControl not_a_slider_class(log_, "fake slider", kSliderObject);
    bind_state_object(true, 93, &popup);
    bind_state_object(true, 93, &not_a_slider_class);
    bind_state_object(true, 93, &slider);
    const auto text = counted_name("Blue");
    set_state_objects_label(93, text.data());
    EXPECT_EQ(log_, (Log{"label Blue"}));
    log_.clear();
    // Unlike the label broadcast above, this one stores the text in the slider without calling
    // SetLabel, so the log stays empty and label_text has to be examined.
    set_state_objects_text(93, text.data());
    EXPECT_TRUE(log_.empty()); // nothing is redrawn
    // Five bytes are compared: the count 4 and the letters of "Blue".
    EXPECT_EQ(std::vector<uint8_t>(slider.label_text, slider.label_text + 5), text);
}

TEST_F(StateBinding, LookupsFindTheFirstBoundObjectOfTheirKind)
{
    LoggingControl masked(log_, "m", kMasked24BitObject), popup1(log_, "p1", kPopupObject),
        popup2(log_, "p2", kPopupObject), rect(log_, "r", kQuickdrawRectObject),
        check(log_, "c", kCheckBoxObject), gone(log_, "g", kSliderObject);
    LoggingSlider slider(log_);
    // Fills the slots in list order: gone 0, popup2 1, masked 2, popup1 3, rect 4, check 5, slider
    // 6. The casts give the braced list a single element type.
    for (palette_obj* object : {static_cast<palette_obj*>(&gone), static_cast<palette_obj*>(&popup2),
                                static_cast<palette_obj*>(&masked), static_cast<palette_obj*>(&popup1),
                                static_cast<palette_obj*>(&rect), static_cast<palette_obj*>(&check),
                                static_cast<palette_obj*>(&slider)})
        bind_state_object(true, 75, object);
    bind_state_object(false, 75, &gone); // slot 0 is free again

    // Both popups match, and popup2 wins because slot 1 comes before popup1's slot 3.
    EXPECT_EQ(find_bound_popup(75), &popup2);
    EXPECT_EQ(find_bound_object_kind20(75), &rect);
    EXPECT_EQ(find_bound_object_kind8(75), &slider);
    EXPECT_EQ(find_bound_object_kind23(75), &check);
    EXPECT_EQ(find_bound_object_kind1(75), &masked);
    EXPECT_EQ(find_bound_popup(76), nullptr);
    EXPECT_EQ(find_bound_popup(-1), nullptr);

    // The walk starts with null, continues with the object last returned, and ends when null comes
    // back. It returns objects of any kind, so masked follows popup2.
    EXPECT_EQ(next_bound_object(nullptr, 75), &popup2); // skips the free slot 0
    EXPECT_EQ(next_bound_object(&popup2, 75), &masked);
    EXPECT_EQ(next_bound_object(&slider, 75), nullptr); // the last one
    EXPECT_EQ(next_bound_object(&gone, 75), nullptr);   // not bound
    EXPECT_EQ(next_bound_object(nullptr, 76), nullptr);
}

TEST_F(StateBinding, ObjectDeletedWhileBoundIsNeverCalled)
{
    LoggingControl kept(log_, "kept");
    auto doomed = std::make_unique<LoggingControl>(log_, "doomed");
    // The doomed object takes slot 0 here, ahead of kept, and the only slot of state 365, so one
    // deletion has to be noticed in two entries.
    bind_state_object(true, kBrushSize, doomed.get());
    bind_state_object(true, kBrushSize, &kept);
    bind_state_object(true, 365, doomed.get());
    doomed.reset(); // deleted without unbinding
    set_state_value(kBrushSize, 1, false);
    redraw_state_objects(365, false);
    EXPECT_EQ(log_, (Log{"kept value 1 later"}));
    EXPECT_EQ(next_bound_object(nullptr, 365), nullptr);
}

// A receiver that, against the rule, unbinds a later object of the same state
// or binds enough new ones to move the slot block while the broadcast runs.
class MeddlingControl : public LoggingControl {
  public:
    MeddlingControl(Log& log, std::function<void()> meddle) : LoggingControl(log, "meddler"), meddle_(meddle)
    {
    }
    // Logs before it meddles, so its own line comes first whatever the changes to the table cause.
    void Redraw(bool draw_now) override
    {
        LoggingControl::Redraw(draw_now);
        meddle_();
    }

  private:
    std::function<void()> meddle_;
};

TEST_F(StateBinding, BroadcastSurvivesReceiversThatBindOrUnbind)
{
    LoggingControl later(log_, "later");
    // Keeps the new controls alive until the test ends. It is declared before the meddler, whose
    // function holds a reference to it.
    std::vector<std::unique_ptr<LoggingControl>> added;
    MeddlingControl meddler(log_, [&] {
        bind_state_object(false, kBrushSize, &later);
        // The entry has two slots when this starts. The first new object fills the freed slot 1,
        // and the other five need slots 2 to 6, so the count doubles to 4 and then to 8 in the
        // middle of the broadcast.
        for (int i = 0; i < 6; ++i) {
            added.push_back(std::make_unique<LoggingControl>(log_, "added"));
            bind_state_object(true, kBrushSize, added.back().get());
        }
    });
    bind_state_object(true, kBrushSize, &meddler);
    bind_state_object(true, kBrushSize, &later);
    redraw_state_objects(kBrushSize, true);
    // "later" was unbound before its turn; slot 1 went to the first added
    // object, which the broadcast then reaches; the rest lie past its count.
    EXPECT_EQ(log_, (Log{"meddler redraw now", "added redraw now"}));
    EXPECT_EQ(state_binding_slot_count(kBrushSize), 8);
}

TEST_F(StateBinding, NoMemoryLeavesTheObjectUnboundAndTheEntryConsistent)
{
    LoggingControl a(log_, "A"), b(log_, "B");
    OktSetMemoryBudget(OktLiveBytes() + 1); // no room for a slot
    EXPECT_EQ(register_state_object(kBrushSize, &a), -1);
    EXPECT_EQ(state_binding_slot_count(kBrushSize), 0);
    OktSetMemoryBudget(0);
    EXPECT_EQ(register_state_object(kBrushSize, &a), 0);
    // A occupies the only slot, so binding B has to grow the entry from one slot to two, which the
    // limit prevents.
    OktSetMemoryBudget(OktLiveBytes() + 1);
    EXPECT_EQ(register_state_object(kBrushSize, &b), -1); // doubling fails
    // Growth that fails must leave the old count and the old slot as they were; the redraw below
    // shows that A is still reachable.
    EXPECT_EQ(state_binding_slot_count(kBrushSize), 1);
    OktSetMemoryBudget(0);
    redraw_state_objects(kBrushSize, false);
    EXPECT_EQ(log_, (Log{"A redraw later"}));
    EXPECT_EQ(register_state_object(kBrushSize, &b), 1);
}

TEST_F(StateBinding, EntryStopsAt16384Slots)
{
    // The same object may be bound repeatedly, so one control is enough to fill every slot.
    LoggingControl a(log_, "A");
    for (int i = 0; i < 16384; ++i)
        ASSERT_EQ(register_state_object(kBrushSize, &a), i);
    // Doubling from 1 reaches 16384 exactly. One more doubling would give 32768, which is beyond
    // an int16_t.
    EXPECT_EQ(register_state_object(kBrushSize, &a), -1);
    EXPECT_EQ(state_binding_slot_count(kBrushSize), 16384);
    // Every slot holds A, and the search frees the first match, slot 0. A full entry takes objects
    // again as soon as it has a hole, without growing.
    EXPECT_EQ(unregister_state_object(kBrushSize, &a), 0);
    EXPECT_EQ(register_state_object(kBrushSize, &a), 0);
}

// The visitor is a plain function with no captures, so it records into this global, which the test
// must clear before each pass.
std::vector<OktMenuHandle> g_popup_menus_seen;
void note_popup_menu(OktMenuHandle menu)
{
    g_popup_menus_seen.push_back(menu);
}

TEST_F(StateBinding, ForEachStatePopupVisitsTheBoundPopupsMenusInSlotOrder)
{
    // The menus themselves are never needed: the addresses of these two null pointers serve as
    // distinct handles to compare.
    OktMenu* first_menu = nullptr;
    OktMenu* second_menu = nullptr;
    popup_object first(0, nullptr, nullptr, nullptr, nullptr), second(0, nullptr, nullptr, nullptr, nullptr),
        unbound(0, nullptr, nullptr, nullptr, nullptr);
    first.SetMenu(&first_menu);
    second.SetMenu(&second_menu);
    // Reports the popup class but is not a popup_object, so it has no menu to hand over and must
    // be skipped, as must the rectangle.
    LoggingControl rect(log_, "r"), other_popup_class(log_, "p", kPopupObject);
    // Slots: unbound 0, second 1, rect 2, first 3, other_popup_class 4.
    for (palette_obj* object : {static_cast<palette_obj*>(&unbound), static_cast<palette_obj*>(&second),
                                static_cast<palette_obj*>(&rect), static_cast<palette_obj*>(&first),
                                static_cast<palette_obj*>(&other_popup_class)})
        bind_state_object(true, kBrushSize, object);
    bind_state_object(false, kBrushSize, &unbound);
    // With slot 0 freed, first now holds slots 0 and 3. Its menu is therefore expected twice, on
    // either side of second's.
    bind_state_object(true, kBrushSize, &first); // slot 0: visited first

    g_popup_menus_seen.clear();
    for_each_state_popup(kBrushSize, note_popup_menu);
    EXPECT_EQ(g_popup_menus_seen, (std::vector<OktMenuHandle>{&first_menu, &second_menu, &first_menu}));
    EXPECT_TRUE(log_.empty()); // the other objects are not called

    g_popup_menus_seen.clear();
    for_each_state_popup(kBrushSize + 1, note_popup_menu);
    for_each_state_popup(-1, note_popup_menu);
    EXPECT_TRUE(g_popup_menus_seen.empty());
}

} // namespace

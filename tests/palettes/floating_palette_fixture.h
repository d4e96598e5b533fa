// tests/palettes/floating_palette_fixture.h: a panel container (palette 4)
// whose states become cards, and floating palettes made from it on the
// headless screen; every palette and card is freed after the test.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/floating_palette.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "platform/okt_resources.h"
#include "shell/general_prefs.h"
#include "shell/window_object.h"
#include "tests/platform/menu_test_support.h"

namespace floating_fixture {

// A state of the panel container: its number and content height.
struct PanelState {
    int16_t number;
    int16_t height;
};

// SetUp fills the global palette tables and TearDown empties them again, so tests start alike.
// Tests call make to build a floating palette from the panels.
class FloatingPaletteTest : public menu_test::MenuTest {
  protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The window object list is global and outlives a test, so it is set up only when that has
        // not been done yet.
        if (window_object_list.next == nullptr)
            window_object_list_init();
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        // The copy must be taken before the flags change, since TearDown writes it back.
        saved_prefs_ = general_prefs();
        general_prefs().flags = 1;
        make_panels({{1, 60}, {3, 96}, {7, 40}, {8, 74}, {9, 50}});
    }
    void TearDown() override
    {
        // Floating palettes go first, while the cards and the table they are found through still
        // exist.
        for (size_t n = kFirstFloatingPaletteNumber; n < g_palette_window_table.size(); ++n)
            dispose_floating_palette(g_palette_window_table[n]);
        for (score_card_object* card : g_palette_table)
            if (card != nullptr) {
                // A card is taken off its list before it is deleted, so no list is left pointing
                // at freed memory.
                card->unlink();
                delete card;
            }
        g_palette_table.clear();
        // This also frees the panel container, which make_panels put on the list. The loop ends
        // only because freeing a record takes it off the list.
        while (!g_palette_list.list_empty())
            free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
        g_palette_window_table.clear();
        general_prefs() = saved_prefs_;
        // The file number is positive only when the resource file was opened.
        if (intl_ > 0)
            OktCloseResFile(intl_);
        MenuTest::TearDown();
    }

    // Palette 4 with one state per entry, each holding one object at the
    // top-left of its content.
    void make_panels(std::initializer_list<PanelState> states)
    {
        panels_ = new PaletteRecord;
        panels_->palette_number = kCardSourcePalette;
        for (const PanelState& s : states) {
            auto* state = new PaletteStateRecord;
            state->number = s.number;
            state->height = s.height;
            // The name is a counted string: a length byte of 5, then five characters with no
            // terminator.
            state->name[0] = 5;
            std::memcpy(state->name + 1, "Panel", 5);
            state->owner = panels_;
            const OktRect rect{4, 6, 20, 100};
            // The object's id is ten times the state's number, so state 3 holds object 30 and a
            // test can tell where an object came from.
            auto* object = new palette_obj(int16_t(s.number * 10), kPushBtnObject, kObjClickable, panels_,
                                           state, &rect, nullptr);
            state->objects.insert_first(object);
            // Inserting at the front reverses the order: SetUp's 1, 3, 7, 8, 9 are listed as 9, 8,
            // 7, 3, 1.
            panels_->states.insert_first(state);
        }
        // Five entries make index 4 valid; new slots start as null.
        g_palette_window_table.resize(5, nullptr);
        g_palette_window_table[4] = panels_;
        g_palette_list.insert_first(panels_);
    }

    // The number picks the panel state by its number, and the two booleans are stored as 1 or 0.
    static PaletteCardDescriptor card(int16_t number, bool open, bool shown = true, int16_t menu_id = -1)
    {
        PaletteCardDescriptor d;
        d.palette_number = number;
        d.open = open ? 1 : 0;
        d.shown = shown ? 1 : 0;
        d.menu_id = menu_id;
        return d;
    }
    static PaletteRecord* make(std::initializer_list<PaletteCardDescriptor> cards)
    {
        // The vector gives the cards a contiguous array for the call. Each call asks for the same
        // palette number, the first floating one.
        const std::vector<PaletteCardDescriptor> list(cards);
        return make_floating_palette(kFirstFloatingPaletteNumber, list.size(), list.data());
    }
    static std::vector<int16_t> numbers(const PaletteRecord* palette)
    {
        // The buffer has room for the largest number of rows, but only the first n returned are
        // filled in and read.
        std::vector<PaletteCardRow> rows(kMaxPaletteCardRows);
        const size_t n = store_palette_cards(palette, rows.data(), rows.size());
        std::vector<int16_t> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(int16_t(rows[i].palette_number));
        return out;
    }
    static OktRect global_content(const PaletteRecord* palette) { return palette->window->contentRect; }

    // Not owned through this pointer: the record is freed by way of g_palette_list in TearDown.
    PaletteRecord* panels_ = nullptr;
    int16_t intl_ = 0;
    GeneralPrefs saved_prefs_{};
};

} // namespace floating_fixture

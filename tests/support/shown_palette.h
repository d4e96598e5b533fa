// tests/support/shown_palette.h: a palette of the palette table with its
// floating window and window object, as loading makes them, whose shown
// flag the test sets: for the menu items and rules that follow whether a
// palette shows.
#pragma once
#include <cstdint>

#include "palettes/palette_records.h"
#include "platform/okt_windows.h"
#include "shell/window_object.h"

class ShownPalette {
  public:
    explicit ShownPalette(int16_t number) : number_(size_t(number))
    {
        uint8_t title[] = "\x01P";
        OktRect content{40, 40, 100, 100};
        // Programs and tests that have set up no window objects yet.
        if (window_object_list.next == nullptr)
            window_object_list_init();
        palette_.palette_number = number;
        palette_.window =
            OktNewCWindow(nullptr, &content, title, false, kOktFloatingProc, kOktInFront, true, 0);
        window_object_init(&object_, kWindowKindFloating);
        object_.attach(&object_, palette_.window);
        if (g_palette_window_table.size() <= number_)
            g_palette_window_table.resize(number_ + 1, nullptr);
        saved_ = g_palette_window_table[number_];
        g_palette_window_table[number_] = &palette_;
    }
    ~ShownPalette()
    {
        g_palette_window_table[number_] = saved_;
        object_.detach(&object_);
        OktDisposeWindow(palette_.window);
    }
    ShownPalette(const ShownPalette&) = delete;
    ShownPalette& operator=(const ShownPalette&) = delete;

    void set_shown(bool on) { object_.shown = on ? 1 : 0; }

  private:
    size_t number_;
    PaletteRecord palette_;
    FloatingWindowObject object_;
    PaletteRecord* saved_ = nullptr;
};

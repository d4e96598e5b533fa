// tests/support/property_bar_scope.h: an empty property bar (palette 3) for
// the life of the scope, so that tools can be chosen in tests that load no
// palettes: the program picks no tool without one.
#pragma once
#include <vector>

#include "palettes/palette_records.h"

class PropertyBarScope {
  public:
    PropertyBarScope() : saved_(g_palette_window_table)
    {
        bar_.palette_number = 3;
        if (g_palette_window_table.size() < 4)
            g_palette_window_table.resize(4, nullptr);
        g_palette_window_table[3] = &bar_;
    }
    ~PropertyBarScope() { g_palette_window_table = saved_; }
    PropertyBarScope(const PropertyBarScope&) = delete;
    PropertyBarScope& operator=(const PropertyBarScope&) = delete;

  private:
    std::vector<PaletteRecord*> saved_;
    PaletteRecord bar_;
};

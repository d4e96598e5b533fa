// tests/support/saved_color_slots.h: the primary and secondary colour slots
// a case changes (a swap, a slider, a set colour), put back when it ends with
// the primary slot active, so that a later case (a recording's initial state)
// finds the colours it started with.
#pragma once

#include "color/current_colors.h"

class SavedColorSlots {
  public:
    SavedColorSlots() : primary_(primary_slot), secondary_(secondary_slot) {}
    ~SavedColorSlots()
    {
        init_color_slots();
        primary_slot = primary_;
        secondary_slot = secondary_;
    }
    SavedColorSlots(const SavedColorSlots&) = delete;
    SavedColorSlots& operator=(const SavedColorSlots&) = delete;

  private:
    ColorSlot primary_, secondary_;
};

// palettes/radio_member.h: what radio buttons and icon buttons share as
// members of a radio group.
#pragma once
#include <cstdint>

class palette_obj;
struct RadioGroupRecord;

struct radio_member {
    uint8_t selected = 0;
    // 1 while disabled; an icon's negative value hides it (neither drawn
    // nor clickable).
    int8_t disabled = 0;
    uint8_t pressed = 0;
    // The position in the group: id minus the group's first member id.
    int16_t index = 0;
    // A radio button's group, or an icon's icon group.
    RadioGroupRecord* group = nullptr;
    // An icon's switch group (its flyout of alternatives), or null.
    RadioGroupRecord* switch_group = nullptr;
};

// The group membership of a radio button or icon button; null for other objects.
radio_member* radio_member_of(palette_obj* object);

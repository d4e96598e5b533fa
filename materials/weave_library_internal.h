// materials/weave_library_internal.h: what the weave library's units share
// beyond the public header.
#pragma once
#include <cstdint>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

// Saves the current resource file and restores it when it goes; `use`
// makes a file current meanwhile (-1: none, nothing changes).
class WeaveResFileScope {
  public:
    WeaveResFileScope() : saved_(OktCurResFile()) {}
    explicit WeaveResFileScope(int16_t use) : WeaveResFileScope()
    {
        if (use != -1)
            OktUseResFile(use);
    }
    ~WeaveResFileScope() { OktUseResFile(saved_); }
    WeaveResFileScope(const WeaveResFileScope&) = delete;
    WeaveResFileScope& operator=(const WeaveResFileScope&) = delete;
    // A closed file cannot be made current again: the program's own
    // resources are, instead.
    void forget_if(int16_t closed);

  private:
    int16_t saved_;
};

// open_weave_library_file with another message for a file that does not
// open (0: none).
bool open_weave_library_alerting(const uint8_t* name, int16_t volume, int32_t folder, int16_t alert);
// Reads the named weave of the library as the current weave (the new one is
// read before the old one goes: a failed read keeps it) and sets the
// weave-loaded flag; false when it cannot be read.
bool make_library_weave_current(const uint8_t* name);
// Stores the counted name as the current weave's name (cut to 63).
void set_current_weave_name(const uint8_t* name);
// Converts an icon's pixel map between machine and file order in place.
bool weave_icon_to_file(OktHandle icon);
bool weave_icon_to_machine(OktHandle icon);

// fileio/eps_options.h: the options of the EPS and DCS writer, and dialog 79
// that chooses them.
//
// The options live for the whole run and keep the last choices. The seven
// flags are indexed by their bit in the option word that "save_as_eps"
// records (bit i is flags[i]); the spot type is recorded as a word of its
// own, and the show-the-dialog option is not recorded (the script command
// clears it while it saves). User-interface thread only.
#pragma once
#include <cstdint>

// Bits (and indexes into EpsOptions::flags) of the recorded option word.
enum : int16_t {
    kEpsHexEncoding = 0,      // image data as hexadecimal digits, else binary
    kEpsLeaveOutLine77 = 1,   // leave the head's line 77 out
    kEpsStoredSetting2 = 2,   // held and recorded, not used by the writer
    kEpsMixMaskedToWhite = 3, // masked pixels mixed toward white
    kEpsComposite = 4,        // a composite image in the main file
    kEpsColorComposite = 5,   // the composite in colour, else grey
    kEpsStoredSetting6 = 6,   // held and recorded, not used by the writer
    kEpsOptionFlagCount = 7,
};

struct EpsOptions {
    uint8_t flags[kEpsOptionFlagCount] = {0, 0, 0, 0, 1, 1, 0};
    int16_t spot_type = 1; // 1-based item of menu 126, not used by the writer
    uint8_t show_dialog = 1;

    bool on(int16_t flag) const { return flags[flag] != 0; }
    friend bool operator==(const EpsOptions&, const EpsOptions&) = default;
};

// The program's options (the writer reads them, the dialog and the script
// command set them).
EpsOptions& eps_options();

// The seven flags as the recorded option word, and back (other bits ignored).
int16_t eps_option_word(const EpsOptions& options);
void set_eps_option_word(EpsOptions& options, int16_t word);

// Dialog 79: true on OK (every option stored), false on Cancel or when the
// dialog cannot be opened (nothing changed).
bool eps_options_dialog();

// Dialog 79's items.
enum : int16_t {
    kEpsOptionsDialog = 79,
    kEpsItemOk = 1,
    kEpsItemCancel = 2,
    kEpsItemHex = 3,
    kEpsItemLeaveOut77 = 4,
    kEpsItemStored2 = 5,
    kEpsItemMixMasked = 6, // always dimmed
    kEpsItemStored6 = 7,
    kEpsItemSpotLabel = 8,
    kEpsItemSpotType = 9, // pop-up of menu 126
    kEpsItemCompositeLabel = 10,
    kEpsItemCompositeOff = 11,
    kEpsItemCompositeGrey = 12,
    kEpsItemCompositeColor = 13,
    kEpsSpotTypeMenu = 126,
};

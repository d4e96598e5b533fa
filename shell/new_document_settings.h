// shell/new_document_settings.h: the values the New dialog shows and the
// "new" script commands set; they last for the run. The dialog's last
// accepted values are also kept in the preferences file as 'NEWP' 0.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"

struct NewDocumentSettings {
    int16_t width = 640;
    int16_t height = 480;
    double resolution = 75.0;
    int16_t width_unit = 2;
    int16_t height_unit = 2;
    int16_t resolution_unit = 1;
    uint32_t paper_color = 0x00FFFFFF; // 0x00RRGGBB
    uint8_t movie = 0;
    int16_t frames = 1;
};

// The settings of the run.
NewDocumentSettings& new_document_settings();

// 'NEWP' 0: width and height in pixels (16.16), two words of 1, the
// resolution per inch (16.16), the resolution unit (1 per inch, else per
// centimetre) and the paper colour; 22 bytes, big-endian.
constexpr OktResType kNewDocumentPrefsType = OktFourCC("NEWP");
constexpr int16_t kNewDocumentPrefsId = 0;
constexpr int kNewDocumentPrefsSize = 22;

struct NewDocumentPrefs {
    int32_t width = 0;      // pixels, 16.16
    int32_t height = 0;     // pixels, 16.16
    int32_t resolution = 0; // pixels per inch, 16.16
    int16_t resolution_unit = 1;
    uint32_t paper_color = 0;
    friend bool operator==(const NewDocumentPrefs&, const NewDocumentPrefs&) = default;
};

void encode_new_document_prefs(const NewDocumentPrefs& prefs, uint8_t* out);
NewDocumentPrefs decode_new_document_prefs(const uint8_t* stored);
// Reads 'NEWP' 0 of the preferences file: false when it is missing or not
// 22 bytes long.
bool load_new_document_prefs(NewDocumentPrefs* prefs);
// Writes 'NEWP' 0 into the preferences file: an existing 22-byte resource
// is reused, any other replaced. False on a resource error.
bool save_new_document_prefs(const NewDocumentPrefs& prefs);

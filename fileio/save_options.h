// fileio/save_options.h: the save options kept in the preferences file
// ('QWVE'), and the question they answer for TIFF and Photoshop saves.
//
// The stored form is 8 bytes, four big-endian 16-bit fields. Fields 0 and 2
// belong to the preferences page; this code keeps them as they were.
// User-interface thread only.
#pragma once
#include <cstdint>

constexpr uint32_t kSaveOptionsType = 0x51575645; // 'QWVE'
constexpr int32_t kSaveOptionsSize = 8;

// The answers fields 4 and 6 hold.
enum : int16_t { kSaveAnswerYes = 1, kSaveAnswerNo = 2, kSaveAnswerAsk = 3 };

struct SaveOptions {
    int16_t field_0 = 2;
    int16_t field_2 = 1;
    int16_t tiff_question = kSaveAnswerAsk;      // 4
    int16_t photoshop_question = kSaveAnswerAsk; // 6
    friend bool operator==(const SaveOptions&, const SaveOptions&) = default;
};

void encode_save_options(const SaveOptions& options, uint8_t* out);
// The defaults when fewer than 8 bytes are given.
SaveOptions decode_save_options(const uint8_t* stored, int32_t size);

// The first 'QWVE' of the preferences file, or the defaults.
void save_options_read(SaveOptions* options);
// Replaces every 'QWVE' of the preferences file by one named "QWVE" with a
// fresh id; false on a memory or resource-manager error.
bool save_options_write(const SaveOptions& options);

// The dialog of the question (two radio buttons, yes and no).
constexpr int16_t kSaveQuestionDialog = 317;
// For a TIFF (kind 2) or Photoshop (kind 4) save: the stored answer, or the
// user's when the options say ask. False when the user cancelled.
bool ask_save_option(bool* answer, int16_t kind);

// shell/splash.h: the start-up dialog (14) shown while the program starts.
#pragma once
#include <cstdint>

struct OktDialogRecord;

constexpr int16_t kSplashDialogId = 14;
constexpr int16_t kSplashTextItem = 5;

// The version text, built once: "%s%s %s%s" of "8" and three empty strings.
const char* build_splash_text();
// Draws the version text at the bottom-left of the item's rectangle in font
// 21 size 14 with the dialog's pen pattern, then resets the pen and goes back
// to font 0 size 12.
void splash_text_item_proc(OktDialogRecord* dialog, int16_t item);
// Opens dialog 14 with item 5 drawn by splash_text_item_proc, shows and draws
// it; null when the dialog cannot be opened.
OktDialogRecord* open_splash_dialog();
void close_splash_dialog(OktDialogRecord* dialog);

// shell/about_box.h: the about box (dialog 15), opened by item 1 of the
// first menu. User-interface thread only.
#pragma once
#include <cstdint>

constexpr int16_t kAboutDialogId = 15;
// Items of dialog 15: 1 OK, 2 and 3 the two version texts, 5 the version
// drawn as the start-up dialog draws it.
constexpr int16_t kAboutOkItem = 1;
constexpr int16_t kAboutVersionItem = 2;
constexpr int16_t kAboutBuildItem = 3;
constexpr int16_t kAboutSplashTextItem = 5;

// The two version texts the about box shows: the program's version as the
// start-up dialog shows it, and the version of this build.
const char* about_version_text();
const char* about_build_text();

// Shows the about box from the application's own resource file until its
// OK button is pressed, then purges the heap and restores the resource
// file. Nothing when dialog 15 cannot be opened. `modifiers` changes nothing.
void about_box(uint16_t modifiers);

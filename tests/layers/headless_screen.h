// tests/layers/headless_screen.h: a headless screen for the length of a
// scope, for the layer commands that tell the user something.
#pragma once
#include <string>

#include "platform/okt_backend.h"
#include "platform/okt_headless.h"

class HeadlessScreen {
  public:
    HeadlessScreen()
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{768, 1024}));
        OktHeadlessResetEvents();
    }
    ~HeadlessScreen()
    {
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;
};

// What the rectangle and oval selections say until shapes exist.
inline const std::string kNoRectangles =
    "Making rectangle and oval selections is not available in this version.";

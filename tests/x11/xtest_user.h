// tests/x11/xtest_user.h: the user at the X server for the scenes played on
// both backends: XTest input, as the mouse and the keyboard give it, to the
// backend's window.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/okt_input.h"
#include "tests/support/scene_windows.h"

class XTestUser final : public scene::SceneUser {
  public:
    XTestUser(Display* display, Window window) : display_(display), window_(window) {}

    bool move(OktPoint where) override
    {
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), where.h, where.v, &x, &y,
                                   &child))
            return false;
        return sent(XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime));
    }

    bool button(bool down) override
    {
        return sent(XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime));
    }

    bool key(uint8_t keycode, uint8_t, bool down) override
    {
        const KeyCode code = XKeysymToKeycode(display_, keysym(keycode));
        return code != 0 && sent(XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime));
    }

  private:
    // The keys the scenes press, as the server's keyboard names them.
    static KeySym keysym(uint8_t keycode)
    {
        switch (keycode) {
        case kOktKeyCommand:
            return XK_Control_L;
        case kOktKeyS:
            return XK_s;
        case kOktKeyH:
            return XK_h;
        case kOktKeyI:
            return XK_i;
        case kOktKeyTab:
            return XK_Tab;
        case kOktKey4:
            return XK_4;
        case kOktKey1:
            return XK_1;
        case kOktKey2:
            return XK_2;
        default:
            return NoSymbol;
        }
    }

    bool sent(int status)
    {
        XSync(display_, False);
        return status != 0;
    }

    Display* display_; // the test's observer connection
    Window window_;
};

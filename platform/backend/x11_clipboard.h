// platform/backend/x11_clipboard.h: the CLIPBOARD selection.
//
// Writing takes ownership of CLIPBOARD and keeps the data here, offered as
// UTF8_STRING (text) and image/bmp (a BMP file), besides TARGETS and
// TIMESTAMP. Reading asks the current owner and waits a bounded time for its
// answer. Data sent in increments (INCR) is refused, in both directions: a
// read of it reports nothing, and a request for more than one property can
// hold is answered with a refusal. Another program taking the clipboard is
// seen through XFixes where the server has it, else when we lose ownership.
#pragma once
#include <X11/Xlib.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/backend/x11_connection.h"
#include "platform/okt_backend.h"

// How long a read waits for the owner's answer.
constexpr int32_t kOktX11ClipboardWaitMs = 1000;
// Larger data from another program is refused.
constexpr size_t kOktX11ClipboardMaxBytes = size_t(256) << 20;

class OktX11Clipboard {
  public:
    OktX11Clipboard(OktX11Connection& x, Window window);

    bool read(OktClipKind kind, std::vector<uint8_t>& data);
    void write(const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>& items);

    // Handles the selection events of the window (and XFixes' owner
    // notices); true when the event was one. *changed is set when another
    // program took the clipboard.
    bool handle(const XEvent& event, bool* changed);

  private:
    void answer(const XSelectionRequestEvent& request);
    Atom target_of(OktClipKind kind) const;

    OktX11Connection& x_;
    Window window_;
    int xfixes_event_base_ = -1;
    std::map<OktClipKind, std::vector<uint8_t>> owned_;
    Time owned_since_ = CurrentTime;
};

// platform/backend/x11_dnd.h: files dropped on the window (XDND).
//
// The window announces protocol version 5 and accepts drops that offer
// text/uri-list, as a copy. The list is fetched from the source after the
// drop without blocking the event loop; its file URIs, percent-decoded, are
// the dropped paths. Other URIs (and files on other hosts) are not files we
// can open and are left out; a drop with no path left is declined.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/x11_connection.h"
#include "platform/okt_backend.h"

// The local paths of a text/uri-list: "file:" URIs whose host is empty,
// "localhost" or `host`, decoded; comments, other schemes, malformed escapes
// and paths with a NUL are skipped.
std::vector<std::string> OktX11FilePathsOfUriList(std::string_view list, std::string_view host);

class OktX11DropTarget {
  public:
    OktX11DropTarget(OktX11Connection& x, Window window);

    // Handles the XDND messages sent to the window and the answer with the
    // dropped list; appends a Drop when a drop completes. True when the
    // event was one of these.
    bool handle(const XEvent& event, std::vector<OktRawInput>& out);

  private:
    void on_enter(const XClientMessageEvent& message);
    void on_position(const XClientMessageEvent& message);
    void on_drop(const XClientMessageEvent& message);
    void on_list(const XSelectionEvent& answer, std::vector<OktRawInput>& out);
    void send(Window to, Atom type, long l1, long l2, long l3, long l4);
    void finish(bool accepted);

    OktX11Connection& x_;
    Window window_;
    std::string host_;
    Window source_ = None; // the source of the drag over us, if any
    bool offers_list_ = false;
    bool awaiting_list_ = false;
    OktPoint where_{};
};

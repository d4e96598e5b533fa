// platform/backend/x11_connection.h: one connection to an X display.
//
// Owns the Display and the atoms the backend uses, turns a lost connection
// into a flag (Xlib is told not to exit the process), and offers bounded
// waits for one kind of event that leave every other event queued for the
// backend's own loop. User-interface thread only.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

struct OktX11Atoms {
    Atom wm_protocols, wm_delete_window, net_wm_ping, wm_name, net_wm_name, utf8_string;
    Atom clipboard, targets, timestamp, incr, image_bmp, clip_data, time_probe;
    Atom xdnd_aware, xdnd_enter, xdnd_position, xdnd_status, xdnd_leave, xdnd_drop, xdnd_finished;
    Atom xdnd_selection, xdnd_type_list, xdnd_action_copy, text_uri_list, drop_data;
};

class OktX11Connection {
  public:
    // Null when the display cannot be opened (`name`: null for DISPLAY).
    static std::unique_ptr<OktX11Connection> open(const char* name);
    ~OktX11Connection();
    OktX11Connection(const OktX11Connection&) = delete;
    OktX11Connection& operator=(const OktX11Connection&) = delete;

    Display* display() const { return display_; }
    int screen() const { return screen_; }
    Window root() const { return root_; }
    const OktX11Atoms& atoms() const { return atoms_; }
    // True once the connection broke; no X call is made on it after that
    // except closing it.
    bool lost() const { return lost_; }

    // Waits up to `timeout_ms` until the connection has something to read or
    // wake() is called: true when woken (the wake is used up).
    bool wait_readable(int32_t timeout_ms) const;
    // Ends the wait in progress, or the next one. Safe on any thread.
    void wake() const;
    // Takes the first event, queued or arriving within `timeout_ms`, that
    // `match` accepts; other events stay queued. False on time-out or loss.
    bool wait_for(Bool (*match)(Display*, XEvent*, XPointer), XPointer arg, int32_t timeout_ms, XEvent* out);
    // The server's current time, read from a property change on `window`
    // (which must select PropertyChangeMask); CurrentTime when no answer came.
    Time server_time(Window window);

    // The largest property, in bytes, one request can carry.
    size_t max_property_bytes() const;

  private:
    explicit OktX11Connection(Display* display);
    static void on_lost(Display* display, void* self);

    Display* display_;
    int screen_;
    Window root_;
    OktX11Atoms atoms_{};
    bool lost_ = false;
    int wake_fd_ = -1; // an eventfd; -1 when none could be made (waits then end on time)
};

// Catches the X protocol errors caused by requests made while it lives
// (others go unreported: a window of another client that vanished in the
// middle of an exchange is normal). failed() waits for the server's answer.
class OktX11ErrorTrap {
  public:
    explicit OktX11ErrorTrap(OktX11Connection& x);
    ~OktX11ErrorTrap();
    OktX11ErrorTrap(const OktX11ErrorTrap&) = delete;
    OktX11ErrorTrap& operator=(const OktX11ErrorTrap&) = delete;
    bool failed();

  private:
    OktX11Connection& x_;
    OktX11ErrorTrap* outer_;
    bool failed_ = false;
    friend int OktX11ErrorHandler(Display*, XErrorEvent*);
};

// platform/backend/x11_backend.h: the display backend on an X server.
//
// One top-level window shows the screen framebuffer. Its size at open is the
// headless default, 1280 x 1024, cut to the X screen's size when that is
// smaller; the window manager may change it later, which arrives as a Resize.
// Input comes from the window's X events (okt_backend.h's raw input): pointer
// moves, buttons 1-3, the wheel (buttons 4 and 5: one step each, 4 away from
// the user), keys (x11_keys.h), exposures (presented again from the
// framebuffer, which is the backing store), size changes, the window
// manager's close request, focus, the clipboard (x11_clipboard.h) and drops
// (x11_dnd.h). A broken connection is reported as one Lost input; Xlib is
// never left to end the process.
#pragma once
#include <memory>

#include "platform/okt_backend.h"

class OktX11Backend final : public OktBackend {
  public:
    struct State;
    explicit OktX11Backend(std::unique_ptr<State> state);
    ~OktX11Backend() override;

    const char* name() const override { return "x11"; }
    OktPoint screen_size() const override;
    void present(const uint32_t* pixels, int32_t row_words, const OktRect& dirty) override;
    void wait_input(int32_t timeout_ms, std::vector<OktRawInput>& out) override;
    void wake() override;
    void set_cursor(const OktCursor* cursor, int16_t id) override;
    void bell() override;
    void set_title(const std::string& title) override;
    bool clipboard_read(OktClipKind kind, std::vector<uint8_t>& data) override;
    void clipboard_write(const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>& items) override;

    // For tests and the benchmark: the X window (an XID), whether presents go
    // through shared memory, and whether the connection broke.
    unsigned long window_id() const;
    bool shm_active() const;
    bool lost() const;

  private:
    std::unique_ptr<State> s_;
};

// Opens the backend on `display` (null: DISPLAY); null when the display
// cannot be opened or offers no 24-bit TrueColor visual. `use_shm` false
// presents with XPutImage even where shared memory would work.
std::unique_ptr<OktX11Backend> OktOpenX11Backend(const char* display, bool use_shm = true);

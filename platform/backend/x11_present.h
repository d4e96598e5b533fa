// platform/backend/x11_present.h: putting framebuffer pixels on an X window.
//
// The screen framebuffer's words (red in bits 16-23, green 8-15, blue 0-7)
// are the pixel format of a 24-bit TrueColor visual, so a dirty rectangle
// goes to the server without conversion: through a shared-memory image when
// the server is on this machine and offers MIT-SHM (one copy of the rows into
// the segment, no bytes through the socket), else with XPutImage straight
// from the framebuffer.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "platform/backend/x11_connection.h"
#include "platform/okt_types.h"

class OktX11Presenter {
  public:
    // `use_shm` false keeps to XPutImage even where MIT-SHM would work.
    OktX11Presenter(OktX11Connection& x, Window window, const XVisualInfo& visual, bool use_shm);
    ~OktX11Presenter();
    OktX11Presenter(const OktX11Presenter&) = delete;
    OktX11Presenter& operator=(const OktX11Presenter&) = delete;

    // True while presents go through shared memory.
    bool shm_active() const { return shm_ok_; }
    // Shows `dirty` of the framebuffer whose top-left is `pixels`; returns
    // when the server has taken the pixels.
    void present(const uint32_t* pixels, int32_t row_words, OktRect dirty);
    // The window's size changed: the shared image is re-made at the next present.
    void resize(OktPoint size) { size_ = size; }

  private:
    bool make_shm_image();
    void drop_shm_image();
    void put_plain(const uint32_t* pixels, int32_t row_words, const OktRect& r);

    OktX11Connection& x_;
    Window window_;
    XVisualInfo visual_;
    GC gc_;
    OktPoint size_{};
    bool shm_ok_ = false;
    XImage* shm_image_ = nullptr;
    XShmSegmentInfo shm_info_{};
};

#include "platform/backend/x11_present.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The image byte order of our own words.
constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

} // namespace

OktX11Presenter::OktX11Presenter(OktX11Connection& x, Window window, const XVisualInfo& visual, bool use_shm)
    : x_(x), window_(window), visual_(visual), gc_(XCreateGC(x.display(), window, 0, nullptr))
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x_.display(), window_, &attributes))
        size_ = OktPoint{int16_t(attributes.height), int16_t(attributes.width)};
    // A server elsewhere cannot see our memory and refuses the attach; the
    // image format must also be the framebuffer's own for the copy to be one.
    shm_ok_ = use_shm && XShmQueryExtension(x_.display()) && make_shm_image();
}

OktX11Presenter::~OktX11Presenter()
{
    drop_shm_image();
    // Also on a lost connection: the GC's memory is on our side, and Xlib
    // sends nothing more once the connection broke.
    XFreeGC(x_.display(), gc_);
}

bool OktX11Presenter::make_shm_image()
{
    Display* d = x_.display();
    XImage* image =
        XShmCreateImage(d, visual_.visual, unsigned(visual_.depth), ZPixmap, nullptr, &shm_info_,
                        unsigned(std::max<int16_t>(size_.h, 1)), unsigned(std::max<int16_t>(size_.v, 1)));
    if (!image)
        return false;
    if (image->bits_per_pixel != 32 || image->byte_order != kHostByteOrder) {
        XDestroyImage(image);
        return false;
    }
    shm_info_.shmid =
        shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    if (shm_info_.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    shm_info_.shmaddr = image->data = static_cast<char*>(shmat(shm_info_.shmid, nullptr, 0));
    shm_info_.readOnly = True;
    bool attached = false;
    if (shm_info_.shmaddr != reinterpret_cast<char*>(-1)) {
        OktX11ErrorTrap trap(x_);
        XShmAttach(d, &shm_info_);
        attached = !trap.failed();
    }
    // Marked for removal at once: the segment goes away with the last
    // detach, even when this process or the server dies first.
    shmctl(shm_info_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (shm_info_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shm_info_.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    shm_image_ = image;
    return true;
}

void OktX11Presenter::drop_shm_image()
{
    if (!shm_image_)
        return;
    if (!x_.lost()) {
        XShmDetach(x_.display(), &shm_info_);
        XSync(x_.display(), False);
    }
    shmdt(shm_info_.shmaddr);
    shm_image_->data = nullptr;
    XDestroyImage(shm_image_);
    shm_image_ = nullptr;
}

void OktX11Presenter::present(const uint32_t* pixels, int32_t row_words, OktRect dirty)
{
    if (x_.lost() || !pixels)
        return;
    dirty.left = std::max<int16_t>(dirty.left, 0);
    dirty.top = std::max<int16_t>(dirty.top, 0);
    dirty.right = int16_t(std::min<int32_t>(dirty.right, row_words));
    if (dirty.left >= dirty.right || dirty.top >= dirty.bottom)
        return;
    if (shm_ok_ && shm_image_ && (shm_image_->width != size_.h || shm_image_->height != size_.v)) {
        drop_shm_image();
        shm_ok_ = make_shm_image();
    }
    if (!shm_ok_) {
        put_plain(pixels, row_words, dirty);
        XSync(x_.display(), False);
        return;
    }
    // Outside the window nothing would show.
    dirty.right = std::min<int16_t>(dirty.right, int16_t(shm_image_->width));
    dirty.bottom = std::min<int16_t>(dirty.bottom, int16_t(shm_image_->height));
    if (dirty.left >= dirty.right || dirty.top >= dirty.bottom)
        return;
    const size_t row_bytes = size_t(dirty.right - dirty.left) * 4;
    for (int y = dirty.top; y < dirty.bottom; ++y)
        std::memcpy(shm_image_->data + size_t(y) * size_t(shm_image_->bytes_per_line) +
                        size_t(dirty.left) * 4,
                    pixels + size_t(y) * size_t(row_words) + size_t(dirty.left), row_bytes);
    XShmPutImage(x_.display(), window_, gc_, shm_image_, dirty.left, dirty.top, dirty.left, dirty.top,
                 unsigned(dirty.right - dirty.left), unsigned(dirty.bottom - dirty.top), False);
    // The segment is written again by the next present: the server must
    // have read this one first.
    XSync(x_.display(), False);
}

void OktX11Presenter::put_plain(const uint32_t* pixels, int32_t row_words, const OktRect& r)
{
    // An image header over the framebuffer itself; Xlib sends the rectangle
    // in as many requests as it needs.
    XImage image{};
    image.width = row_words;
    image.height = r.bottom;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels));
    image.byte_order = kHostByteOrder;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = kHostByteOrder;
    image.bitmap_pad = 32;
    image.depth = visual_.depth;
    image.bytes_per_line = row_words * 4;
    image.bits_per_pixel = 32;
    image.red_mask = visual_.red_mask;
    image.green_mask = visual_.green_mask;
    image.blue_mask = visual_.blue_mask;
    if (!XInitImage(&image))
        return;
    XPutImage(x_.display(), window_, gc_, &image, r.left, r.top, r.left, r.top, unsigned(r.right - r.left),
              unsigned(r.bottom - r.top));
}

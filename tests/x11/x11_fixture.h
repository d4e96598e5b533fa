// tests/x11/x11_fixture.h: running the X11 backend against a real X server.
//
// The tests run under a virtual X server (tools/with_xvfb.sh starts one for
// each test). The backend under test is installed as the layer's current
// backend, so a scene drawn into the screen framebuffer and presented shows
// in its window; a second connection, the observer, plays the user and the
// other programs: it reads the window's pixels back from the server, posts
// input through XTest, and owns selections or sends drops.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/x11_backend.h"
#include "platform/okt_backend.h"
#include "platform/okt_screen.h"

// Polls `done` until it holds or `timeout_ms` passed; true when it held.
inline bool X11Eventually(const std::function<bool()>& done, int timeout_ms = 3000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class X11Fixture : public ::testing::Test {
  protected:
    // The SHM choice of the backend a test opens.
    virtual bool use_shm() const { return true; }

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display: run under tools/with_xvfb.sh";
        std::unique_ptr<OktX11Backend> backend = OktOpenX11Backend(nullptr, use_shm());
        ASSERT_TRUE(backend) << "the X11 backend did not open on " << display;
        x11_ = backend.get();
        window_ = Window(x11_->window_id());
        OktSetBackend(std::move(backend));
        observer_ = XOpenDisplay(nullptr);
        ASSERT_NE(observer_, nullptr);
        ASSERT_TRUE(X11Eventually([&] {
            XWindowAttributes a;
            return XGetWindowAttributes(observer_, window_, &a) && a.map_state == IsViewable;
        })) << "the backend's window was never shown";
    }

    void TearDown() override
    {
        if (observer_)
            XCloseDisplay(observer_);
        if (x11_)
            OktSetBackend(nullptr);
    }

    // Takes the backend's raw input until `done` accepts what came (or the
    // time-out); returns all of it.
    std::vector<OktRawInput> collect(const std::function<bool(const std::vector<OktRawInput>&)>& done,
                                     int timeout_ms = 3000)
    {
        std::vector<OktRawInput> got;
        X11Eventually(
            [&] {
                x11_->wait_input(10, got);
                return done(got);
            },
            timeout_ms);
        return got;
    }

    // The first input of `kind` in `inputs`, or null.
    static const OktRawInput* find(const std::vector<OktRawInput>& inputs, OktRawInput::Kind kind)
    {
        for (const OktRawInput& input : inputs)
            if (input.kind == kind)
                return &input;
        return nullptr;
    }

    // Takes input until one of `kind` arrives; null on time-out.
    std::vector<OktRawInput> collect_kind(OktRawInput::Kind kind, int timeout_ms = 3000)
    {
        return collect([&](const std::vector<OktRawInput>& got) { return find(got, kind) != nullptr; },
                       timeout_ms);
    }

    // Makes XTest input reach the backend's window: the extension is there
    // and the window has the keyboard focus, whose Activate is taken.
    void focus_window_for_xtest()
    {
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(observer_, &event_base, &error_base, &major, &minor));
        XSetInputFocus(observer_, window_, RevertToParent, CurrentTime);
        XSync(observer_, False);
        ASSERT_NE(find(collect_kind(OktRawInput::Kind::Activate), OktRawInput::Kind::Activate), nullptr);
    }

    // The window's pixels in `r` as the X server has them, rows top first, in
    // the framebuffer's word format.
    std::vector<uint32_t> server_pixels(const OktRect& r)
    {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(observer_, window_, r.left, r.top, unsigned(r.right - r.left),
                                  unsigned(r.bottom - r.top), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                pixels.push_back(uint32_t(XGetPixel(image, x, y)));
        XDestroyImage(image);
        return pixels;
    }

    // The same rectangle of a framebuffer in memory.
    static std::vector<uint32_t> framebuffer_pixels(const uint32_t* pixels, int32_t row_words,
                                                    const OktRect& r)
    {
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(pixels[size_t(y) * size_t(row_words) + size_t(x)]);
        return out;
    }

    // The screen framebuffer (the layer's) and the window agree in `r`.
    bool screen_matches_server(const OktRect& r)
    {
        return server_pixels(r) == framebuffer_pixels(OktScreenPixels(), OktScreenRowWords(), r);
    }

    // Root coordinates of a window point.
    void to_root(int x, int y, int* root_x, int* root_y)
    {
        Window child = None;
        XTranslateCoordinates(observer_, window_, DefaultRootWindow(observer_), x, y, root_x, root_y, &child);
    }

    OktX11Backend* x11_ = nullptr;
    Window window_ = None;
    Display* observer_ = nullptr;
};

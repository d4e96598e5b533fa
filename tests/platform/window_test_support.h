// tests/platform/window_test_support.h: a small headless screen with the
// window list emptied, and the helpers the window tests share.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_colors.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"

namespace window_test {

// 640 x 400: small enough to compare whole screens quickly.
constexpr OktPoint kScreen{400, 640};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kDesktop = 0x708090; // kOktDesktopColor in 8-bit channels

inline OktRGBColor rgb(uint32_t c)
{
    return OktRGBColor{uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257),
                       uint16_t((c & 0xFF) * 257)};
}

// The colour bits of a screen pixel (global h, v).
inline uint32_t pixel(int h, int v)
{
    return OktHeadlessScreenPixels().at(h, v) & 0xFFFFFF;
}

inline std::vector<uint32_t> screen_copy()
{
    const OktHeadlessPixels s = OktHeadlessScreenPixels();
    std::vector<uint32_t> out;
    for (int v = 0; v < s.size.v; ++v)
        out.insert(out.end(), s.pixels + v * s.rowWords, s.pixels + v * s.rowWords + s.size.h);
    return out;
}

// Paints the port rectangle of `w` through its port, as a program's update would.
inline void paint(OktWindowRecord* w, uint32_t color)
{
    OktSetPort(w);
    const OktRGBColor c = rgb(color);
    OktRGBForeColor(&c);
    OktPaintRect(&w->portRect);
    OktSetPort(nullptr);
}

// The rectangles' union as a region.
inline OktRegion region(std::initializer_list<OktRect> rects)
{
    OktRegion out;
    for (const OktRect& r : rects) {
        OktRegion part;
        OktRectRgn(&part, &r);
        OktUnionRgn(&out, &part, &out);
    }
    return out;
}

// A press and release of the key, posted.
inline void press_key(uint8_t keycode, uint8_t character)
{
    OktHeadlessPostKey(keycode, character, 0, true);
    OktHeadlessPostKey(keycode, character, 0, false);
}

// A click at the middle of item `item` of the front dialog, posted.
inline void click_dialog_item(int16_t item)
{
    auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    const auto h = int16_t(dialog->contentRect.left + (box.left + box.right) / 2);
    const auto v = int16_t(dialog->contentRect.top + (box.top + box.bottom) / 2);
    OktHeadlessPostMouse(h, v, 1, true);
    OktHeadlessPostMouse(h, v, 1, false);
}

// An idle hook that plays the steps in order, one a call, and then says
// stop, so a tracking loop whose input ran out cannot hang.
class Script {
  public:
    explicit Script(std::vector<std::function<void()>> steps)
    {
        steps_ = std::move(steps);
        next_ = held_ = 0;
        OktHeadlessSetIdleHook(&Script::run);
    }
    ~Script() { OktHeadlessSetIdleHook(nullptr); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    static size_t played() { return next_; }

    // A step that holds the steps after it until `ready` says the program
    // has got where they need it (`what`: a page opened, a control's
    // tracking over): each idle call asks once more. One never ready fails
    // the test after kHoldCalls calls and lets them go.
    static std::function<void()> until(std::function<bool()> ready, std::string what)
    {
        return [ready = std::move(ready), what = std::move(what)] {
            if (ready()) {
                held_ = 0;
            } else if (++held_ < kHoldCalls) {
                --next_;
            } else {
                held_ = 0;
                ADD_FAILURE() << "the program never got where the script waits: " << what;
            }
        };
    }

  private:
    static constexpr size_t kHoldCalls = 100000;

    static OktIdleAnswer run()
    {
        if (next_ >= steps_.size())
            return kOktIdleStop;
        steps_[next_++]();
        return kOktIdleContinue;
    }
    static inline std::vector<std::function<void()>> steps_;
    static inline size_t next_ = 0;
    static inline size_t held_ = 0;
};

class WindowTest : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
    }
    void TearDown() override
    {
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }

    static OktWindowRecord* open(OktRect content, int16_t definition = kOktDocumentProc, bool visible = true,
                                 OktWindowRecord* behind = kOktInFront, bool goAway = true)
    {
        static const uint8_t kTitle[] = "\x05Title";
        return OktNewCWindow(nullptr, &content, kTitle, visible, definition, behind, goAway, 0);
    }

    // Takes every pending update and activate event, painting each window's
    // update area in `color`.
    static void settle(uint32_t color)
    {
        OktEventRecord e;
        while (OktGetNextEvent(kOktUpdateMask | kOktActivateMask, &e)) {
            if (e.what != kOktUpdateEvt)
                continue;
            OktWindowRecord* w = OktWindowFromHWND(e.message);
            ASSERT_NE(w, nullptr);
            OktBeginUpdate(w);
            paint(w, color);
            OktEndUpdate(w);
        }
    }
};

} // namespace window_test

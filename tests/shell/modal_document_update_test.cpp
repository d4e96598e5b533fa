// A document window drawn again while a modal dialog is in front of it
// shows its controls as they were before.
#include "shell/modal_dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/document_window.h"
#include "tests/shell/document_window_fixture.h"

namespace modal_document_update_test {
namespace {

class ModalDocumentUpdate : public DocumentWindowTest {
  protected:
    // Hands every pending update and activate event to the modal dispatch,
    // as a modal loop does with the events that are not its dialog's.
    void serve()
    {
        OktEventRecord event;
        for (int round = 0; round < 64 && OktGetNextEvent(kOktUpdateMask | kOktActivateMask, &event); ++round)
            modal_event_dispatch(&event, dialog_, nullptr, nullptr);
    }

    // The window's pixels inside `r` (local).
    static std::vector<uint32_t> pixels_in(OktWindowRecord* window, const OktRect& r)
    {
        const OktHeadlessPixels at = OktHeadlessWindowPixels(window);
        std::vector<uint32_t> pixels;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                pixels.push_back(at.at(int16_t(h), int16_t(v)) & 0xFFFFFF);
        return pixels;
    }

    OktWindowRecord* dialog_ = nullptr;
};

TEST_F(ModalDocumentUpdate, AWholeWindowUpdateBehindTheDialogKeepsTheScrollBars)
{
    DocumentRecord* document = open_untitled(300, 200);
    ASSERT_NE(document, nullptr);
    OktWindowRecord* window = document->window;
    serve();
    redraw_document_window(document);

    // The dialog opens away from the scroll bars.
    uint8_t title[] = "\x06"
                      "Dialog";
    OktRect content{500, 700, 600, 900};
    dialog_ = OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, false, 0);
    ASSERT_NE(dialog_, nullptr);
    serve();

    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    get_scroll_bars(window, &horizontal, &vertical);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    const std::vector<uint32_t> before_h = pixels_in(window, horizontal->bounds);
    const std::vector<uint32_t> before_v = pixels_in(window, vertical->bounds);
    // Both bars show: more than one colour in each.
    EXPECT_GT(std::set<uint32_t>(before_h.begin(), before_h.end()).size(), 1u);
    EXPECT_GT(std::set<uint32_t>(before_v.begin(), before_v.end()).size(), 1u);

    OktSetPort(window);
    OktInvalRect(&window->portRect);
    serve();
    EXPECT_EQ(pixels_in(window, horizontal->bounds), before_h);
    EXPECT_EQ(pixels_in(window, vertical->bounds), before_v);

    OktDisposeWindow(dialog_);
    dialog_ = nullptr;
}

} // namespace
} // namespace modal_document_update_test

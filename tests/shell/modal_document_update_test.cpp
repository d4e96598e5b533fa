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
#include "platform/okt_regions.h"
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

    // An untitled document drawn whole, then a dialog opened in front of
    // it away from its scroll bars; the bars are in *horizontal, *vertical.
    DocumentRecord* open_behind_dialog(OktControl** horizontal, OktControl** vertical)
    {
        DocumentRecord* document = open_untitled(300, 200);
        if (document == nullptr)
            return nullptr;
        serve();
        redraw_document_window(document);
        uint8_t title[] = "\x06"
                          "Dialog";
        OktRect content{500, 700, 600, 900};
        dialog_ = OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, false, 0);
        serve();
        get_scroll_bars(document->window, horizontal, vertical);
        return dialog_ != nullptr && *horizontal != nullptr && *vertical != nullptr ? document : nullptr;
    }

    void TearDown() override
    {
        if (dialog_ != nullptr)
            OktDisposeWindow(dialog_);
        dialog_ = nullptr;
        DocumentWindowTest::TearDown();
    }

    OktWindowRecord* dialog_ = nullptr;
};

TEST_F(ModalDocumentUpdate, AWholeWindowUpdateBehindTheDialogKeepsTheScrollBars)
{
    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    DocumentRecord* document = open_behind_dialog(&horizontal, &vertical);
    ASSERT_NE(document, nullptr);
    OktWindowRecord* window = document->window;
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
}

// One update of the document behind the dialog, of a part of the picture
// (as an annotation added there asks for) or of the whole window, leaves
// nothing to draw: drawing it does not invalidate the window again.
TEST_F(ModalDocumentUpdate, OneUpdateBehindTheDialogLeavesNoOther)
{
    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    DocumentRecord* document = open_behind_dialog(&horizontal, &vertical);
    ASSERT_NE(document, nullptr);
    OktWindowRecord* window = document->window;
    const std::vector<uint32_t> before_h = pixels_in(window, horizontal->bounds);
    const OktRect areas[] = {OktRect{30, 40, 50, 120}, window->portRect};
    for (const OktRect& area : areas) {
        SCOPED_TRACE(testing::Message() << "area from " << area.top << "," << area.left << " to "
                                        << area.bottom << "," << area.right);
        OktSetPort(window);
        OktInvalRect(&area);
        OktEventRecord event;
        ASSERT_TRUE(OktGetNextEvent(kOktUpdateMask, &event));
        ASSERT_EQ(OktWindowFromHWND(event.message), window);
        modal_event_dispatch(&event, dialog_, nullptr, nullptr);
        EXPECT_TRUE(OktEmptyRgn(window->updateRgn));
        EXPECT_FALSE(OktGetNextEvent(kOktUpdateMask, &event));
        EXPECT_TRUE(horizontal->visible);
        EXPECT_TRUE(vertical->visible);
        EXPECT_EQ(pixels_in(window, horizontal->bounds), before_h);
    }
}

} // namespace
} // namespace modal_document_update_test

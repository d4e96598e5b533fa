// Small tabs: a row of tabs along the top of the control over a framed pane.
// The maximum is the number of tabs, the value the tab selected (1-based);
// each tab is as wide as its title plus a margin each side, and the selected
// one stands taller and opens into the pane.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/okt_controls_internal.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_theme_internal.h"

namespace {

constexpr int16_t kTitleMargin = 8; // each side of a tab's title
constexpr int16_t kRowIndent = 4;   // before the first tab
constexpr int16_t kRaise = 2;       // how much taller the selected tab stands
// 'tabi': two 16-bit words, then the title as a counted string.
constexpr int32_t kTabInfoTitleOffset = 4;

const uint8_t kNoTitle[1] = {0};

const uint8_t* title_of(const OktControl& c, int tab)
{
    return size_t(tab) <= c.tabTitles.size() ? c.tabTitles[size_t(tab - 1)].data() : kNoTitle;
}

struct TabsLayout {
    int16_t stripHeight = 0;
    std::vector<OktRect> tabs; // tab n at n - 1, the row's full height
};

// Measured in the owner's font, whatever port is current.
TabsLayout layout_of(const OktControl& c)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(c.owner);
    OktFontInfo font;
    OktGetFontInfo(&font);
    TabsLayout l;
    l.stripHeight = int16_t(font.ascent + font.descent + 6);
    int32_t x = c.bounds.left + kRowIndent;
    for (int tab = 1; tab <= c.maximum; ++tab) {
        const int32_t width = OktStringWidth(title_of(c, tab)) + 2 * kTitleMargin;
        l.tabs.push_back({c.bounds.top, int16_t(x), int16_t(c.bounds.top + l.stripHeight),
                          int16_t(std::min(x + width, 32767))});
        x += width;
    }
    OktSetPort(saved);
    return l;
}

} // namespace

void draw_tabs(const OktControl& c)
{
    const TabsLayout l = layout_of(c);
    const bool dim = control_inactive(c);
    const uint32_t frame = dim ? kOktThemeDisabledFrame : kOktThemeFrame;
    const OktRect& b = c.bounds;
    const OktRect strip{b.top, b.left, int16_t(b.top + l.stripHeight), b.right};
    OktEraseRect(&strip);
    theme_frame({int16_t(strip.bottom - 1), b.left, b.bottom, b.right}, frame);
    for (int tab = 1; tab <= int(l.tabs.size()); ++tab) {
        const OktRect& r = l.tabs[size_t(tab - 1)];
        OktRect face = r;
        if (tab == c.value) {
            // Over the pane's top line, so the tab opens into the pane.
            theme_fill(face, kOktThemeLight);
            theme_fill({r.top, r.left, int16_t(r.top + 1), r.right}, frame);
        } else {
            face.top = int16_t(face.top + kRaise);
            face.bottom = int16_t(face.bottom - 1);
            const bool pressed = !dim && c.hilite == tab;
            theme_fill(face, pressed ? kOktThemeFacePressed : kOktThemeFace);
            theme_fill({face.top, r.left, int16_t(face.top + 1), r.right}, frame);
        }
        theme_fill({face.top, r.left, face.bottom, int16_t(r.left + 1)}, frame);
        theme_fill({face.top, int16_t(r.right - 1), face.bottom, r.right}, frame);
        draw_control_text(title_of(c, tab), face, TextAlign::Centre, dim);
    }
}

int16_t test_tabs(const OktControl& c, OktPoint pt)
{
    const TabsLayout l = layout_of(c);
    for (size_t i = 0; i < l.tabs.size(); ++i)
        if (OktPtInRect(pt, &l.tabs[i]))
            return int16_t(i + 1);
    return kOktNoPart;
}

OktErr set_tab_info(OktControl* c, int16_t part, int32_t size, const void* data)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (part < 1 || part > c->maximum || !bytes || size <= kTabInfoTitleOffset ||
        kTabInfoTitleOffset + 1 + bytes[kTabInfoTitleOffset] > size)
        return kOktControlDataNotSupported;
    if (c->tabTitles.size() < size_t(part))
        c->tabTitles.resize(size_t(part));
    std::memcpy(c->tabTitles[size_t(part - 1)].data(), bytes + kTabInfoTitleOffset,
                size_t(bytes[kTabInfoTitleOffset]) + 1);
    redraw_control(*c);
    return kOktNoErr;
}

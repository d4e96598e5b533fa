// shell/dialog_binder_tabs.cpp: tab panes: pages of items behind a strip of
// tabs drawn from pictures.
#include "shell/dialog_binder.h"

#include <cstring>

#include "platform/okt_colors.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fonts.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "toolkit/counted_string.h"

namespace {

// The frame of a picture: the big-endian rectangle after its 16-bit size.
OktRect tab_picture_frame(OktPicHandle picture)
{
    // Ten bytes are the 2-byte size and four 2-byte coordinates. A missing or shorter picture
    // gives an empty rectangle, and so a width of 0.
    if (!picture || !*picture || OktGetHandleSize(picture) < 10)
        return OktRect{};
    const auto* p = reinterpret_cast<const uint8_t*>(*picture) + 2;
    // Joins two bytes with the high one first: 0x01 and 0x2C give 300. The cast to int16_t keeps
    // negative coordinates negative.
    const auto word = [p](int i) { return int16_t(uint16_t(p[2 * i] << 8 | p[2 * i + 1])); };
    return OktRect{word(0), word(1), word(2), word(3)};
}

int32_t tab_picture_width(int16_t id)
{
    const OktRect frame = tab_picture_frame(OktGetPicture(id));
    return frame.right - frame.left;
}

void tab_draw_picture(int16_t id, const OktRect& box)
{
    // Skips pieces without width, such as the middle of a tab no wider than its two ends.
    if (box.right > box.left)
        OktDrawPicture(OktGetPicture(id), &box);
}

} // namespace

// Layout works with the widths stored here but is not called here, so set the pictures before
// adding tabs.
void TabPane::SetTabPictures(const int16_t (&pictures)[kPictureCount])
{
    std::memcpy(pictures_, pictures, sizeof pictures_);
    const OktRect first = tab_picture_frame(OktGetPicture(pictures_[0]));
    strip_height_ = first.bottom - first.top;
    selected_left_width_ = tab_picture_width(pictures_[kSelectedLeft]);
    selected_right_width_ = tab_picture_width(pictures_[kSelectedRight]);
    other_left_width_ = tab_picture_width(pictures_[kOtherLeft]);
    other_right_width_ = tab_picture_width(pictures_[kOtherRight]);
}

// Both ends are included. The last item is the page's own strip, so the strip is shown and hidden
// together with its page.
void TabPane::show_page(const TabEntry& tab, bool show)
{
    for (int16_t item = tab.first_item; item <= tab.last_item; ++item) {
        if (show)
            binder_->ShowItem(item);
        else
            binder_->HideItem(item);
    }
}

// A page's last item is its tab strip, and the item after it holds the label: with 10 and 14, the
// strip is 14 and the label comes from 15, which is then hidden.
void TabPane::AddTab(int16_t first_item, int16_t last_item)
{
    TabEntry tab;
    tab.first_item = first_item;
    tab.last_item = last_item;
    binder_->GetItemText(int16_t(last_item + 1), tab.label);
    binder_->HideItem(int16_t(last_item + 1));
    if (!tabs_.Append(tab))
        return;
    binder_->AddTabPane(last_item, this);
    const OktRect strip = binder_->GetItemRect(last_item);
    // The first tab becomes the current one, and its strip fixes the place that later pages are
    // moved to.
    if (current_ < 0) {
        current_ = last_item;
        pane_top_ = strip.top;
        pane_left_ = strip.left;
    } else {
        // One shift serves the whole page and keeps its inner arrangement: with the pane at 20 and
        // this strip at 520, the items move by -500.
        const auto dh = int16_t(pane_left_ - strip.left);
        const auto dv = int16_t(pane_top_ - strip.top);
        for (int16_t item = first_item; item <= last_item; ++item)
            binder_->MoveItem(item, dh, dv);
        // Hidden only after the move, so the shift is applied to the items' visible places.
        show_page(tab, false);
    }
    // A further tab changes the share of free width for the others, so the whole strip is laid out
    // again.
    Layout(pane_width());
}

int32_t TabPane::pane_width() const
{
    if (tabs_.Count() == 0)
        return 0;
    // Only the difference of the edges is used, so a sideways shift of the first page does not
    // change the result.
    const OktRect strip = binder_->GetItemRect(tabs_[0].last_item);
    return strip.right - strip.left;
}

void TabPane::Layout(int32_t width)
{
    const uint32_t n = tabs_.Count();
    if (n == 0)
        return;
    // Labels are measured in the dialog's font, where they are drawn.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    if (binder_->dialog())
        OktSetPort(binder_->dialog());
    int32_t labels = 0;
    for (const TabEntry& tab : tabs_)
        labels += OktStringWidth(tab.label);
    // What is left after the labels and end pieces. With width 300, labels of 40 and 60 and ends
    // of 10 each, 160 remains. It is negative when the tabs do not fit, and they then shrink.
    int32_t free = width - (labels + int32_t(n - 1) * (other_left_width_ + other_right_width_) +
                            selected_left_width_ + selected_right_width_);
    int32_t left = 0;
    for (uint32_t i = 0; i < n; ++i) {
        TabEntry& tab = tabs_[i];
        const bool selected = tab.last_item == current_;
        const int32_t edges =
            selected ? selected_left_width_ + selected_right_width_ : other_left_width_ + other_right_width_;
        // Dividing the remainder by the tabs still to come loses no pixel to rounding: 11 over
        // three tabs gives 3, 4 and 4.
        const int32_t share = free / int32_t(n - i);
        free -= share;
        tab.left = left;
        tab.width = OktStringWidth(tab.label) + edges + share;
        left += tab.width;
    }
    OktSetPort(saved);
}

// The key is a tab's last item, the same number that AddTab stores in current_.
void TabPane::Select(int32_t key)
{
    if (key == current_)
        return;
    for (const TabEntry& tab : tabs_) {
        if (tab.last_item == current_)
            show_page(tab, false);
    }
    current_ = key;
    for (const TabEntry& tab : tabs_) {
        if (tab.last_item == key)
            show_page(tab, true);
    }
    // The selected tab has end pieces of its own, so the widths are worked out again before
    // drawing. The drawing must also follow show_page, as DrawUserItem skips hidden items.
    Layout(pane_width());
    binder_->DrawUserItem(int16_t(key));
    binder_->Notify(kNotifyTabChanged, int16_t(key), this);
}

void TabPane::Click(int16_t item, OktPoint local)
{
    const OktRect strip = binder_->GetItemRect(item);
    // Only the top strip_height_ rows of the item react to clicks; the rest of its rectangle is
    // ignored.
    if (local.v < strip.top || local.v >= strip.top + strip_height_)
        return;
    const int32_t distance = local.h - strip.left;
    for (const TabEntry& tab : tabs_) {
        // Tabs run from left to right without gaps, so the first one ending beyond the click is
        // hit. With tabs of 140 and 160, distance 139 picks the first and 140 the second; 300
        // picks none.
        if (tab.left + tab.width > distance) {
            Select(tab.last_item);
            return;
        }
    }
}

void TabPane::Draw(int16_t item)
{
    const OktRect strip = binder_->GetItemRect(item);
    const OktRGBColor black{0, 0, 0};
    OktRGBForeColor(&black);
    OktMoveTo(strip.left, int16_t(strip.bottom - 1));
    OktLineTo(int16_t(strip.right - 1), int16_t(strip.bottom - 1));
    const auto bottom = int16_t(strip.top + strip_height_);
    for (const TabEntry& tab : tabs_) {
        const bool selected = tab.last_item == current_;
        // The left, middle and right pictures are taken at first, first + 1 and first + 2, so they
        // must stay in that order in pictures_.
        const int first = selected ? kSelectedLeft : kOtherLeft;
        const int32_t left_width = selected ? selected_left_width_ : other_left_width_;
        const int32_t right_width = selected ? selected_right_width_ : other_right_width_;
        const auto left = int16_t(strip.left + tab.left);
        const auto right = int16_t(left + tab.width);
        tab_draw_picture(pictures_[first], OktRect{strip.top, left, bottom, int16_t(left + left_width)});
        tab_draw_picture(pictures_[first + 1], OktRect{strip.top, int16_t(left + left_width), bottom,
                                                       int16_t(right - right_width)});
        tab_draw_picture(pictures_[first + 2],
                         OktRect{strip.top, int16_t(right - right_width), bottom, right});
        // Set again for each label, so the text does not depend on the colour that drawing the
        // pictures leaves behind.
        OktRGBForeColor(&black);
        // Centres the label in its tab: left 140, width 160 and a label of 60 start the text at
        // 190, with the baseline 4 pixels above the tab's bottom.
        OktMoveTo(int16_t(left + (tab.width - OktStringWidth(tab.label)) / 2), int16_t(bottom - 4));
        OktDrawString(tab.label);
    }
}

// Patterns as a person makes and uses them: the Patterns card, shown from
// the Window menu, has an empty (white) preview while no pattern is chosen;
// Define Pattern makes the front photograph the pattern, which the preview shows
// and, dragged, repeats past the photograph's edges; Define Pattern again
// turns the repeat off; Capture Pattern shows the photograph
// repeated in its dialog (a 48 x 36 thumbnail over the pane) and stores it
// in the library as the current pattern, which repeats in the preview
// again; Check Out Pattern opens it in a window of its own. What must show
// is worked out here from the photograph's own pixels and the card's place.
#include <cstring>

#include "tests/app/clone_source_fixture.h"
#include "tests/app/dialog_fixture.h"

namespace program_test {
namespace {

// The Window menu's "Patterns" item (the separator after item 5 counted).
constexpr int kPatternsItem = 18;
const std::set<int> kWindowSeparators{6};
// The card's pattern preview {4, 60, 38, 194}, the card 200 wide, its title
// strip 18 high above the content with the menu arrow at its right end; the
// card's menu: items 19 pixels high from the strip's middle.
constexpr int kPreviewTop = 4, kPreviewLeft = 60, kPreviewWidth = 134, kPreviewHeight = 34;
constexpr int kCardWidth = 200, kStrip = 18;
constexpr int kCaptureItem = 2, kDefineItem = 3, kCheckOutItem = 5;
// Capture Pattern's preview pane (item 3 of dialog 39, {16, 16, 208, 208})
// shows the plane over the captured rectangle's size from its corner; the
// 160 x 120 photograph's thumbnail is 48 x 36.
constexpr int kPaneInset = 16, kThumbnailColumns = 48, kThumbnailRows = 36;

int wrap(int value, int period)
{
    return ((value % period) + period) % period;
}

class PatternApp : public CloneSourceProgram {
  protected:
    bool start_on_photograph()
    {
        const std::string pictures = home_.path() + "/pictures";
        fs::create_directory(pictures);
        write_bytes_at(pictures + "/photo.rif", raw_native_document(kPhotoHeight, kPhotoWidth, photo));
        log_ = home_.path() + "/program.log";
        pid_ = start({"photo.rif"}, pictures, log_);
        frame_ = wait_for_ready_frame(30);
        return frame_ != 0;
    }

    // The empty preview's top-left corner: a white box of the preview's
    // size with other colours all round it.
    std::optional<OktPoint> find_empty_preview()
    {
        const Shot s = shot(whole_frame());
        constexpr uint32_t kWhite = 0xFFFFFF;
        for (int y = s.area.top + 1; y + kPreviewHeight < s.area.bottom; ++y)
            for (int x = s.area.left + 1; x + kPreviewWidth < s.area.right; ++x) {
                if (s.at(x, y) != kWhite || s.at(x - 1, y) == kWhite || s.at(x, y - 1) == kWhite)
                    continue;
                bool box = true;
                for (int v = 0; v < kPreviewHeight && box; ++v)
                    box = s.at(x - 1, y + v) != kWhite && s.at(x + kPreviewWidth, y + v) != kWhite;
                for (int u = 0; u < kPreviewWidth && box; ++u)
                    box = s.at(x + u, y - 1) != kWhite && s.at(x + u, y + kPreviewHeight) != kWhite;
                for (int v = 0; v < kPreviewHeight && box; ++v)
                    for (int u = 0; u < kPreviewWidth && box; ++u)
                        box = s.at(x + u, y + v) == kWhite;
                if (box)
                    return OktPoint{int16_t(y), int16_t(x)};
            }
        return std::nullopt;
    }
    // Waits until the preview shows `want`, (x, y) counted from its corner.
    template <typename Want> bool preview_shows(Want want)
    {
        const ScreenRect area{preview_.h, preview_.v, preview_.h + kPreviewWidth,
                              preview_.v + kPreviewHeight};
        return area_shows(area, [&](int x, int y) { return want(x - preview_.h, y - preview_.v); });
    }

    // Item `item` of the card's menu.
    void card_menu(int item)
    {
        const int card_left = preview_.h - kPreviewLeft, strip_top = preview_.v - kPreviewTop - kStrip;
        strip_menu(frame_, card_left + kCardWidth - 6, strip_top + kStrip / 2, item);
    }

    // The rectangle of the screen that changed from `before` to `after`.
    static std::optional<ScreenRect> changed_area(const Shot& before, const Shot& after)
    {
        ScreenRect r{after.area.right, after.area.bottom, after.area.left, after.area.top};
        for (int y = after.area.top; y < after.area.bottom; ++y)
            for (int x = after.area.left; x < after.area.right; ++x)
                if (before.at(x, y) != after.at(x, y)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        if (r.left >= r.right)
            return std::nullopt;
        return r;
    }

    OktPoint preview_{};
};

TEST_F(PatternApp, DefineTwiceCaptureAndCheckOutShowOnTheCard)
{
    ASSERT_TRUE(start_on_photograph()) << read_text(log_);
    std::vector<OktPoint> photos;
    ASSERT_TRUE(wait_until([&] { return (photos = shown_at(shot(whole_frame()), photo)).size() == 1; }, 10))
        << "the photograph does not show";

    // Window > Patterns: the card shows, its preview empty.
    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenuTitle, kPatternsItem, kWindowSeparators));
    std::optional<OktPoint> found;
    ASSERT_TRUE(wait_until([&] { return (found = find_empty_preview()).has_value(); }, 10))
        << "the Patterns card does not show";
    preview_ = *found;

    // Define Pattern: the photograph is the pattern; the preview shows it
    // from its corner.
    card_menu(kDefineItem);
    EXPECT_TRUE(preview_shows([&](int x, int y) { return photo(x, y); }))
        << "the preview is not the photograph";

    // Dragged 80 pixels left and 7 up, the preview shows the photograph from
    // (-80, -7): it repeats past its left and top edges.
    drag(preview_.h + 100, preview_.v + 20, preview_.h + 20, preview_.v + 13);
    const auto repeated = [&](int x, int y) {
        return photo(wrap(x - 80, kPhotoWidth), wrap(y - 7, kPhotoHeight));
    };
    EXPECT_TRUE(preview_shows(repeated)) << "the defined pattern does not repeat";

    // Define Pattern again turns the repeat off: the photograph shows where
    // it lies, one flat colour beyond its edges.
    card_menu(kDefineItem);
    const uint32_t outside = [&] {
        wait_idle(frame_);
        return shot(ScreenRect{preview_.h, preview_.v, preview_.h + 1, preview_.v + 1})
            .at(preview_.h, preview_.v);
    }();
    EXPECT_NE(outside, repeated(0, 0));
    EXPECT_TRUE(preview_shows([&](int x, int y) {
        const int sx = x - 80, sy = y - 7;
        return sx >= 0 && sy >= 0 ? photo(sx, sy) : outside;
    })) << "the pattern still repeats";

    // Capture Pattern of the whole photograph: the dialog's pane repeats a
    // 48 x 36 thumbnail of it. The dialog is found by the frame round its
    // 460 x 260 content.
    card_menu(kCaptureItem);
    std::optional<OktPoint> content;
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot whole = shot(whole_frame());
            const dialog_screen::Shot s{whole.area.width(), whole.area.height(), whole.pixels};
            return (content = dialog_screen::find_dialog_of_size(s, 460, 260)).has_value();
        },
        10))
        << "no Capture Pattern dialog";
    wait_idle(frame_);
    const int content_left = content->h, content_top = content->v;
    const Shot box = shot(ScreenRect{content_left, content_top, content_left + 460, content_top + 260});
    const int pane_left = content_left + kPaneInset, pane_top = content_top + kPaneInset;
    int repeats = 0, differs = 0;
    for (int y = pane_top; y + kThumbnailRows < pane_top + kPhotoHeight; ++y)
        for (int x = pane_left; x + kThumbnailColumns < pane_left + kPhotoWidth; ++x) {
            repeats += box.at(x, y) == box.at(x + kThumbnailColumns, y) &&
                       box.at(x, y) == box.at(x, y + kThumbnailRows);
            differs += box.at(x, y) != box.at(pane_left, pane_top);
        }
    const int compared = (kPhotoHeight - kThumbnailRows) * (kPhotoWidth - kThumbnailColumns);
    EXPECT_EQ(repeats, compared) << "the pane does not repeat the 48 x 36 thumbnail";
    EXPECT_GT(differs, compared / 2) << "the pane shows no picture";

    // Named "Photo" and captured: the dialog goes, and the new pattern is
    // current; the preview repeats the whole photograph from (-80, -7) again.
    type_text(frame_, "Photo");
    key(frame_, XK_Return);
    EXPECT_TRUE(preview_shows(repeated)) << "the captured pattern is not current";

    // Check Out Pattern: a window of the captured photograph opens where
    // the first stood; dragged aside by its title bar (300 right, 400
    // down), both show. (The card's preview shows the photograph's corner
    // too, so each is looked for where it must be.)
    const std::vector<unsigned long> checked_in = frame_pixels(frame_);
    card_menu(kCheckOutItem);
    ASSERT_TRUE(wait_for_change(frame_, checked_in, 10)) << "nothing was checked out";
    drag(photos[0].h + 40, photos[0].v - 10, photos[0].h + 340, photos[0].v + 390);
    EXPECT_TRUE(shows_at(OktPoint{int16_t(photos[0].v + 400), int16_t(photos[0].h + 300)}, photo))
        << "the checked-out pattern does not show where it was dragged";
    EXPECT_TRUE(shows_at(photos[0], photo)) << "the photograph does not show where it stood";
    quit_without_saving();
}

} // namespace
} // namespace program_test

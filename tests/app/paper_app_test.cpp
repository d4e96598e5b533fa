// The paper library as a painter uses it, on the shipped library: the
// Papers card shown from the Window menu holds the paper selector's box,
// which shows the current paper's thumbnail; dropped down, the list looks as
// it did when a person last checked it, and a click on a row makes that
// paper current (the box shows its thumbnail) and records one texture token
// into a script being recorded. Make Paper stores a 5 x 5 paper of 25 even
// levels. What the box must show
// comes from the shipped library's source (resources/default_paper.rtext),
// what the papers must hold from the library file the program wrote, read
// back here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "tests/app/palette_fixture.h"
#include "tests/app/papers_card_fixture.h"
#include "tests/app/script_list_fixture.h"

namespace paper_app_test {
namespace {

using dialog_screen::Shot;
using program_test::read_text;
using program_test::wait_until;

using papers_card::find_box;
using papers_card::kPapersItem;
using papers_card::shipped_thumbnail;
const std::set<int> kWindowSeparators{6};
// The Movie menu: without a document its first enabled item is Scripts,
// whose second item is Record (or Stop Recording).
constexpr size_t kMovieMenu = 8;
constexpr int kRecordItem = 2;
using papers_card::kBoxSide;
// Canvas > Make Paper.
constexpr size_t kCanvasMenu = 3;
constexpr int kMakePaperItem = 3;
// The list pop-up in list view: rows of 21 pixels inside a 4-pixel
// margin. It opens where it fits on the screen, so it is found as what the
// click changed.
constexpr int kRowHeight = 21;
// The shipped papers, in the library's order.
constexpr int kLaidPaperRow = 3;
// How often `pattern` occurs in the file.
int occurrences(const std::string& path, const std::string& pattern)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    int n = 0;
    for (size_t at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1))
        ++n;
    return n;
}

// A texture token: its 8-byte header (id 8, length of all), then the two
// counted names each padded to an even length.
std::string texture_token(const std::string& library, const std::string& paper)
{
    std::string payload;
    for (const std::string& name : {library, paper}) {
        payload += char(name.size());
        payload += name;
        if (payload.size() % 2 != 0)
            payload += '\0';
    }
    const size_t length = 8 + payload.size();
    return std::string("\x00\x08\x00\x00\x00\x00", 6) + char(length >> 8) + char(length & 0xFF) + payload;
}

// A paper of the library file as stored: its five 16-bit header fields
// big-endian (kind, width, rows, ...), its first row at the 32-bit
// little-endian field at 18.
struct StoredPaper {
    int width = 0, rows = 0;
    std::vector<uint8_t> greys;
};

std::optional<StoredPaper> paper_in_file(const std::string& path, const std::string& name)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    OktResFileModel model;
    if (OktParseResFile(bytes.data(), bytes.size(), model) != OktResFileStatus::Ok)
        return std::nullopt;
    for (const OktResItem& item : model.items) {
        if (item.type != OktFourCC("QWPG") || item.name != name || item.data.size() < 22)
            continue;
        const uint8_t* d = item.data.data();
        StoredPaper paper;
        paper.width = d[2] << 8 | d[3];
        paper.rows = d[4] << 8 | d[5];
        const size_t first = size_t(d[18] | d[19] << 8 | d[20] << 16 | d[21] << 24);
        if (first > item.data.size())
            return std::nullopt;
        paper.greys.assign(item.data.begin() + long(first), item.data.end());
        return paper;
    }
    return std::nullopt;
}

class PaperApp : public script_list_app::ScriptListProgramTest {
  protected:
    std::string library_path() const { return resources() + "/Lumarti8 Papers.pap"; }

    // Shows the Papers card (the standard layout may have it closed: a
    // second choice opens it) and finds the box showing `paper`.
    bool show_card(const std::string& paper)
    {
        const std::vector<int> greys = shipped_thumbnail(paper);
        EXPECT_EQ(greys.size(), 900u) << paper;
        std::optional<palette_app::Box> found;
        for (int attempt = 0; attempt < 2 && !found; ++attempt) {
            const std::vector<unsigned long> before = frame_pixels(frame_);
            if (!choose_menu_item(frame_, program_test::kWindowMenuTitle, kPapersItem, kWindowSeparators))
                return false;
            wait_for_change(frame_, before, 10);
            wait_until([&] { return (found = find_box(shot(), greys)).has_value(); }, 5);
        }
        if (!found)
            return false;
        box_ = *found;
        return true;
    }
    bool box_shows(const std::string& paper)
    {
        const std::vector<int> greys = shipped_thumbnail(paper);
        return wait_until(
            [&] {
                const std::optional<palette_app::Box> at = find_box(shot(), greys);
                return at && at->left == box_.left && at->top == box_.top;
            },
            10);
    }
    // The bounds of what differs between two pictures of the frame, outside
    // the box (whose button shows pressed).
    palette_app::Box changed(const std::vector<unsigned long>& before,
                             const std::vector<unsigned long>& after) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int width = attributes.width;
        int left = width, top = attributes.height, right = -1, bottom = -1;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            const bool in_box = x >= box_.left && x < box_.right() && y >= box_.top && y < box_.bottom();
            if (in_box || (before[i] & 0xFFFFFF) == (after[i] & 0xFFFFFF))
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        return right < 0 ? palette_app::Box{0, 0, 0, 0}
                         : palette_app::Box{left, top, right - left + 1, bottom - top + 1};
    }

    palette_app::Box box_{};
};

TEST_F(PaperApp, TheDroppedSelectorChoosesAPaperAndRecordsIt)
{
    start_program();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(show_card("Basic Paper")) << "no box with the first paper's thumbnail\n"
                                          << read_text(home_.path() + "/program.log");

    // Record: the list dropped down and its fourth paper clicked, between
    // Record and Stop Recording.
    ASSERT_TRUE(choose_submenu_item(kMovieMenu, kRecordItem));
    wait_idle(frame_);
    const std::vector<unsigned long> under = settled_pixels(frame_);
    click_at(box_.left + kBoxSide / 2, box_.centre_v());
    ASSERT_TRUE(wait_for_change(frame_, under, 10)) << "the list does not drop down";
    // The pointer rests on the box past the tips' delay: no tip covers it.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const palette_app::Box list = changed(under, settled_pixels(frame_));
    ASSERT_GT(list.height, 4 + 6 * kRowHeight) << "no list of the shipped papers";
    {
        std::vector<unsigned long> seen = pixels(frame_, list.left, list.top, list.width, list.height);
        for (unsigned long& v : seen)
            v &= 0xFFFFFF;
        palette_app::expect_golden(seen, list, "paper_selector_list.ppm");
    }
    click_at(list.left + 4 + 80, list.top + 4 + kLaidPaperRow * kRowHeight + kRowHeight / 2);
    EXPECT_TRUE(box_shows("Laid Paper")) << "the box does not show the chosen paper";

    ASSERT_TRUE(choose_submenu_item(kMovieMenu, kRecordItem));
    // The name dialog stands at the screen's top-left, its name selected.
    ASSERT_TRUE(wait_until(
        [&] { return (pixels(frame_, 30, 55, 1, 1)[0] & 0xFFFFFF) != palette_app::kDesktop; }, 10));
    wait_idle(frame_);
    type_text(frame_, "demo");
    key(frame_, XK_Return);
    // The script holds one texture token naming the chosen paper of the
    // shipped library (recorded by its alias), wherever the program keeps it.
    const std::string token = texture_token("Lumarti8 Papers", "Laid Paper");
    const auto recorded = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path()))
            if (entry.is_regular_file())
                n += occurrences(entry.path().string(), token);
        return n;
    };
    EXPECT_TRUE(wait_until([&] { return recorded() == 1; }, 10)) << "texture tokens: " << recorded();
}

// Canvas > Make Paper on a new picture: a name of 32 characters is refused
// and the dialog stays; then with its first settings (spacing 5, angle 0, the
// first pattern), named over the selected default: a 5 x 5 paper whose
// pixels take the 25 levels 256 (r + 1) / 26 once each, stored in the
// library; the current paper stays.
TEST_F(PaperApp, MakePaperStoresAPaperOfEvenLevels)
{
    start_program();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(show_card("Basic Paper")) << read_text(home_.path() + "/program.log");
    // The Canvas menu wants a picture: a new one.
    command_key(frame_, XK_n);
    wait_idle(frame_);
    key(frame_, XK_Return);
    wait_idle(frame_);
    ASSERT_TRUE(choose_menu_item(frame_, kCanvasMenu, kMakePaperItem, {}));
    const std::optional<OktPoint> at = wait_for_dialog(dialog(false, 108));
    ASSERT_TRUE(at.has_value()) << "no Make Paper dialog";
    // A name of 32 characters is refused with a message; answered, the
    // dialog is still there, and nothing was stored.
    const std::string too_long(32, 'x');
    type_text(frame_, too_long);
    const std::vector<unsigned long> typed = settled_pixels(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_for_change(frame_, typed, 10)) << "no message for a name too long";
    // Answered, the message goes: what is typed next goes to the dialog.
    const std::vector<unsigned long> message = settled_pixels(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_for_change(frame_, message, 10)) << "the message stayed";
    const std::optional<OktPoint> still = wait_for_dialog(dialog(false, 108));
    ASSERT_TRUE(still.has_value()) << "the dialog closed on a name too long";
    EXPECT_EQ(still->h, at->h);
    EXPECT_EQ(still->v, at->v);
    EXPECT_FALSE(paper_in_file(library_path(), too_long).has_value());
    for (size_t i = 0; i < too_long.size(); ++i)
        key(frame_, XK_BackSpace);
    type_text(frame_, "made");
    key(frame_, XK_Return);
    std::optional<StoredPaper> made;
    ASSERT_TRUE(wait_until([&] { return (made = paper_in_file(library_path(), "made")).has_value(); }, 10));
    EXPECT_EQ(made->width, 5);
    EXPECT_EQ(made->rows, 5);
    std::multiset<int> levels(made->greys.begin(), made->greys.end()), want;
    for (int r = 0; r < 25; ++r)
        want.insert(256 * (r + 1) / 26);
    EXPECT_EQ(levels, want);
    EXPECT_TRUE(box_shows("Basic Paper")) << "the current paper changed";
}

} // namespace
} // namespace paper_app_test

// The Paper Mover as a painter uses it: chosen from the Papers menu, it shows
// the paper library on the left (a golden picture, looked at by hand); New
// makes a library on the right through the save dialog; a paper dragged
// across arrives in that file; renaming it to its own name is refused
// (alert 604) and to a new name changes the file; Delete takes it out;
// closing the left side keeps the mover open; Done ends it. What the files
// hold is read from them by the test, what the screen shows against the
// dialog's resources and the paper library the test wrote.
#include <chrono>
#include <optional>
#include <thread>

#include "tests/app/card_menu_fixture.h"
#include "tests/app/dialog_fixture.h"
#include "tests/app/floating_palette_fixture.h"
#include "tests/app/papers_card_fixture.h"

namespace dialog_screen {
namespace {

namespace fs = std::filesystem;

constexpr OktResType kPaperType = OktFourCC("QWPG");
constexpr int16_t kMoverDialog = 45, kRenameDialog = 46, kMessageAlert = 6;
// Dialog 45's items: Done 1, side 1's Close 2, lists 3 and 7, New 6,
// Rename 9, Delete 13.
constexpr size_t kDone = 0, kClose1 = 1, kList1 = 2, kNew = 5, kList2 = 6, kRename = 8, kDelete = 12;
// The lists' cells are 40 pixels square, from the list's top-left.
constexpr int kCell = 40;
// The Papers menu's items: 4 Paper Mover.
constexpr int kPaperMoverItem = 4;
// Where the Papers card's palette is dragged to by its title bar.
constexpr int kRaisedTitle = 200;

std::string counted_text(const uint8_t* name)
{
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

class LibraryMoverApp : public DialogScreenTest {
  protected:
    struct ScreenPoint {
        int h = 0, v = 0;
    };

    // Whether the mover shows at `origin`.
    bool mover_at(OktPoint origin)
    {
        const std::optional<OktPoint> at = find_dialog(shot(), dialog(false, kMoverDialog));
        return at && at->h == origin.h && at->v == origin.v;
    }

    // The papers of a resource library, by name, with their bytes.
    static std::map<std::string, std::string> papers_in(const std::string& path)
    {
        std::map<std::string, std::string> papers;
        const int16_t saved = OktCurResFile();
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadOnly);
        if (file < 0)
            return papers;
        for (int16_t i = 1; i <= OktCount1Resources(kPaperType); ++i) {
            OktHandle h = OktGet1IndResource(kPaperType, i);
            if (!h || !*h)
                continue;
            int16_t id = 0;
            OktResType type = 0;
            uint8_t name[256] = {};
            OktGetResInfo(h, &id, &type, name);
            papers[counted_text(name)] = std::string(*h, size_t(OktGetHandleSize(h)));
        }
        OktCloseResFile(file);
        OktUseResFile(saved);
        return papers;
    }

    // The program's paper library replaced by one of two papers, "Alpha"
    // and "Beta", both the first paper of the shipped library.
    void write_paper_library()
    {
        const std::string path = resources() + "/Lumarti8 Papers.pap";
        const std::map<std::string, std::string> shipped = papers_in(path);
        ASSERT_FALSE(shipped.empty()) << path;
        paper_ = shipped.begin()->second;
        fs::remove(path);
        const int16_t saved = OktCurResFile();
        const std::string folder = resources();
        uint8_t counted[256] = {uint8_t(folder.size())};
        std::memcpy(counted + 1, folder.data(), folder.size());
        ASSERT_EQ(OktHSetVol(counted, 0, 0), 0) << folder;
        OktFileSpec spec;
        ASSERT_EQ(OktHGetVol(nullptr, &spec.volume, &spec.parID), 0);
        const std::string name = "Lumarti8 Papers.pap";
        spec.name[0] = uint8_t(name.size());
        std::memcpy(spec.name + 1, name.data(), name.size());
        OktFSpCreateResFile(&spec, OktFourCC("QWV7"), OktFourCC("QWPP"), 0);
        ASSERT_EQ(OktResError(), 0) << path;
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadWrite);
        ASSERT_GT(file, 0) << path;
        OktUseResFile(file);
        int16_t id = 1024;
        for (const char* paper_name : {"Alpha", "Beta"}) {
            OktHandle h = OktNewHandle(int32_t(paper_.size()));
            ASSERT_NE(h, nullptr);
            std::memcpy(*h, paper_.data(), paper_.size());
            uint8_t resource_name[32] = {uint8_t(std::strlen(paper_name))};
            std::memcpy(resource_name + 1, paper_name, resource_name[0]);
            OktAddResource(h, kPaperType, id++, resource_name);
            ASSERT_EQ(OktResError(), 0);
        }
        OktCloseResFile(file);
        OktUseResFile(saved);
    }

    // The Papers menu holds Paper Mover: the Papers card's title menu.
    // Window > Papers shows the card (a second choice opens it when the
    // standard layout has it closed), heading its palette; it is found by
    // the selector's box showing the first shipped paper. Its marker stands
    // at the right end of the card's strip, and the menu pops up with its
    // first item under the pointer, its items a line of the menu font and 4
    // rows apart.
    bool open_paper_mover()
    {
        const std::vector<int> greys = papers_card::shipped_thumbnail("Basic Paper");
        std::optional<palette_app::Box> box;
        for (int attempt = 0; attempt < 2 && !box; ++attempt) {
            const std::vector<unsigned long> before = frame_pixels(frame_);
            if (!choose_menu_item(frame_, floating_app::kWindowMenu, papers_card::kPapersItem,
                                  floating_app::kWindowSeparators))
                return false;
            wait_for_change(frame_, before, 10);
            wait_until([&] { return (box = papers_card::find_box(shot(), greys)).has_value(); }, 5);
        }
        if (!box)
            return false;
        // The standard layout stands the card's palette low on the screen,
        // where the menu could not open below the marker: the palette is
        // dragged up by its title bar first.
        const palette_app::Box strip = papers_card::card_strip(*box, floating_app::kFloatingWidth);
        const int title_y = strip.top - palette_app::kTitle / 2;
        move_to(frame_, strip.left + 100, title_y);
        button(true);
        for (int step = 1; step <= 8; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            move_to(frame_, strip.left + 100, title_y - (title_y - kRaisedTitle) * step / 8);
        }
        button(false);
        box.reset();
        if (!wait_until(
                [&] { return (box = papers_card::find_box(shot(), greys)).has_value() && box->top < 600; },
                10))
            return false;
        const card_menu::Hands hands{[this](int x, int y) { move_to(frame_, x, y); },
                                     [this](bool down) { button(down); }, [this] { return shot(); }};
        return card_menu::choose_item(
            hands, papers_card::card_strip(*box, floating_app::kFloatingWidth).local(3, 186, 15, 197),
            kPaperMoverItem);
    }

    ScreenPoint item_centre(OktPoint origin, size_t index) const
    {
        const OktRect r = dialog(false, kMoverDialog).items.at(index).rect;
        return {origin.h + (r.left + r.right) / 2, origin.v + (r.top + r.bottom) / 2};
    }
    void click_item(OktPoint origin, size_t index)
    {
        const ScreenPoint p = item_centre(origin, index);
        click(frame_, p.h, p.v);
    }
    // Cell `n` (from 0) of a list, on the screen: its top-left.
    ScreenPoint cell_at(OktPoint origin, size_t list, int n) const
    {
        const OktRect r = dialog(false, kMoverDialog).items.at(list).rect;
        return {origin.h + r.left + n * kCell, origin.v + r.top};
    }
    std::vector<uint32_t> cell_pixels(OktPoint origin, size_t list, int n)
    {
        const ScreenPoint at = cell_at(origin, list, n);
        const Shot s = shot();
        std::vector<uint32_t> out;
        for (int v = at.v; v < at.v + kCell; ++v)
            for (int h = at.h; h < at.h + kCell; ++h)
                out.push_back(s.at(h, v));
        return out;
    }
    static bool all_white(const std::vector<uint32_t>& p)
    {
        return std::all_of(p.begin(), p.end(), [](uint32_t v) { return v == 0xFFFFFF; });
    }

    std::string paper_;
};

TEST_F(LibraryMoverApp, NewDragRenameDeleteAndDone)
{
    write_paper_library();
    ASSERT_FALSE(HasFatalFailure());
    start_program();
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home_.path() + "/program.log";
    const std::string library = resources() + "/Lumarti8 Papers.pap";

    ASSERT_TRUE(open_paper_mover()) << "the Papers menu did not offer Paper Mover\n" << read_text(log);
    const Dialog& mover = dialog(false, kMoverDialog);
    std::optional<OktPoint> at = wait_for_dialog(mover);
    ASSERT_TRUE(at.has_value()) << "the Paper Mover did not show\n" << read_text(log);
    const OktPoint origin = *at;
    // Looked at: "Papers" over "Lumarti8 Papers.pap", the two papers' cells
    // on the left, Close; the right side empty with Open… and New…; Rename
    // and Delete dimmed; Done with its ring.
    wait_idle(frame_);
    const palette_app::Box box{origin.h, origin.v, mover.width(), mover.height()};
    palette_app::expect_golden(pixels(frame_, box.left, box.top, box.width, box.height), box,
                               "paper_mover_dialog.ppm");
    EXPECT_FALSE(all_white(cell_pixels(origin, kList1, 1))) << "the second paper has no cell";
    EXPECT_TRUE(all_white(cell_pixels(origin, kList1, 2)));

    // New: the save dialog proposes a name, the typed one replaces it.
    std::vector<unsigned long> before = settled_pixels(frame_);
    click_item(origin, kNew);
    ASSERT_TRUE(wait_for_change(frame_, before, 20)) << "no save dialog\n" << read_text(log);
    type_text(frame_, "moved.pap");
    key(frame_, XK_Return);
    const std::string made = home_.path() + "/moved.pap";
    ASSERT_TRUE(wait_until([&] { return fs::exists(made); }, 20)) << read_text(log);
    ASSERT_TRUE(wait_until([&] { return mover_at(origin); }, 10));
    EXPECT_TRUE(papers_in(made).empty());

    // The first paper dragged onto the right side arrives there, bytes and
    // name, and shows in a cell like the left side's other paper.
    const ScreenPoint from = cell_at(origin, kList1, 0);
    const ScreenPoint to = item_centre(origin, kList2);
    move_to(frame_, from.h + kCell / 2, from.v + kCell / 2);
    button(true);
    for (int i = 1; i <= 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        move_to(frame_, from.h + kCell / 2 + (to.h - from.h - kCell / 2) * i / 8,
                from.v + kCell / 2 + (to.v - from.v - kCell / 2) * i / 8);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    button(false);
    ASSERT_TRUE(wait_until([&] { return papers_in(made).count("Alpha") == 1; }, 10)) << read_text(log);
    EXPECT_EQ(papers_in(made).at("Alpha"), paper_);
    EXPECT_EQ(papers_in(made).size(), 1u);
    EXPECT_TRUE(
        wait_until([&] { return cell_pixels(origin, kList2, 0) == cell_pixels(origin, kList1, 1); }, 10))
        << "the copy's cell does not show the paper";

    // Rename the copy to its own name: refused with the message alert, the
    // file unchanged; then to "Rough".
    const ScreenPoint copy = cell_at(origin, kList2, 0);
    click(frame_, copy.h + kCell / 2, copy.v + kCell / 2);
    wait_idle(frame_);
    click_item(origin, kRename);
    const Dialog& rename = dialog(false, kRenameDialog);
    ASSERT_TRUE(wait_for_dialog(rename).has_value()) << "no rename dialog\n" << read_text(log);
    key(frame_, XK_Return);
    const Dialog& alert = dialog(true, kMessageAlert);
    ASSERT_TRUE(wait_for_dialog(alert).has_value()) << "renaming to a used name was not refused";
    EXPECT_EQ(papers_in(made).count("Alpha"), 1u);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), alert); }, 10));
    type_text(frame_, "rough");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return mover_at(origin); }, 10));
    ASSERT_TRUE(wait_until([&] { return papers_in(made).count("rough") == 1; }, 10)) << read_text(log);
    EXPECT_EQ(papers_in(made).count("Alpha"), 0u);

    // Delete takes it out of the file and its cell off the screen.
    click(frame_, copy.h + kCell / 2, copy.v + kCell / 2);
    wait_idle(frame_);
    click_item(origin, kDelete);
    ASSERT_TRUE(wait_until([&] { return papers_in(made).empty(); }, 10)) << read_text(log);
    EXPECT_TRUE(wait_until([&] { return all_white(cell_pixels(origin, kList2, 0)); }, 10));

    // Closing the left side empties its list and leaves the mover open.
    click_item(origin, kClose1);
    EXPECT_TRUE(wait_until([&] { return all_white(cell_pixels(origin, kList1, 0)); }, 10));
    wait_idle(frame_);
    EXPECT_TRUE(mover_at(origin)) << "closing side 1 ended the mover";

    // Done: the mover goes; the paper library kept both papers.
    click_item(origin, kDone);
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), mover); }, 10));
    const std::map<std::string, std::string> kept = papers_in(library);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.count("Alpha"), 1u);
    EXPECT_EQ(kept.count("Beta"), 1u);
}

} // namespace
} // namespace dialog_screen

// A document of one colour as a person sees it: at each size the program is
// started once, the document opened through File > New, and the view taken
// through the zoom field to 25, 33, 50, 100 and 300 %, then, smaller, turned
// by 30 degrees with the space bar, option and a drag; then it is saved,
// closed and opened again. Every time, the content shows the paper exactly
// where the view transform puts the picture and the surround everywhere
// else.
#include "tests/app/canvas_fixture.h"

namespace program_test {
namespace {

struct SizeCase {
    const char* name;
    int width, height;
    uint32_t paper;
    double turned_percent; // small enough for the turned picture to show its corners
};

const SizeCase kSizes[] = {
    {"640x480", 640, 480, 0xAA3311, 50},
    {"2000x1500", 2000, 1500, 0x3366CC, 25},
    {"4000x3000", 4000, 3000, 0x22AA44, 12},
    {"10000x8000", 10000, 8000, 0x884499, 5},
};

class CanvasScreen : public CanvasProgram, public testing::WithParamInterface<SizeCase> {};

TEST_P(CanvasScreen, DrawsThePictureWholeAtEveryZoomAndTurned)
{
    const SizeCase& size = GetParam();
    ASSERT_TRUE(open_document(size.width, size.height, size.paper)) << read_text(log_);
    for (const double percent : {25.0, 33.0, 50.0, 100.0, 300.0}) {
        type_zoom(std::to_string(int(percent)));
        expect_view(ViewPrediction{size.width, size.height, zoom_for_typed_percent(percent)},
                    std::to_string(int(percent)) + "%");
    }

    // The turn: 30 degrees about the centre.
    type_zoom(std::to_string(int(size.turned_percent)));
    const double degrees = turn_view_30_degrees();
    const ViewPrediction turned{size.width, size.height, zoom_for_typed_percent(size.turned_percent),
                                degrees};
    expect_view(turned, "turned");

    // Saved (Save As, its name as it stands, in the home folder where the
    // dialog starts), closed, and opened again from the File menu's recent
    // documents: the picture read back shows whole, fitted to the window as
    // a document opens.
    const std::string saved = home_.path() + "/Untitled-1.rif";
    const Shot before_dialog = settled();
    ASSERT_TRUE(choose_menu_item(frame_, 1, kFileSaveAs, kFileSeparators));
    ASSERT_TRUE(wait_until([&] { return !(settled() == before_dialog); }, 10)) << "no Save As dialog";
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 30))
        << read_text(log_);
    settled();
    command_key(frame_, XK_w);
    ASSERT_TRUE(wait_until([&] { return !find_content(); }, 10)) << "the document did not close";
    ASSERT_TRUE(choose_menu_item(frame_, 1, kFileFirstRecent, kFileSeparators));
    ASSERT_TRUE(wait_until([&] { return find_content(); }, 30)) << read_text(log_);
    const double fit =
        std::min(double(content_.width()) / size.width, double(content_.height()) / size.height);
    expect_view(ViewPrediction{size.width, size.height, stored_zoom(std::llround(fit * 65536.0))},
                "opened again");
    quit();
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasScreen, testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<SizeCase>& param_info) {
                             return std::string("Picture") + param_info.param.name;
                         });

} // namespace
} // namespace program_test

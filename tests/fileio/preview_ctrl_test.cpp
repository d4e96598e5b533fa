// The export preview controls: the layout of the visible area (centred or
// panned), the panning limits, the panning switch, and the JPEG preview's
// temporary file, options and restored document.
#include "fileio/preview_ctrl.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/jpeg_file.h"
#include "tests/fileio/document_file_fixture.h"
#include "tests/fileio/jpeg_test_support.h"
#include "tests/support/scoped_env.h"

namespace preview_ctrl_test {

// Checks how an export preview places an image inside a dialog item and how dragging moves it,
// then runs the JPEG preview against real files. The table and its parameterized test take one
// axis of the layout by itself; RecordingPreview then joins both axes through ComputeAreas, with
// no dialog behind it. The JpegPreview cases point TMPDIR at a folder of their own, so that a case
// can plant files there first and look at what is left afterwards. They share the global export
// options, which are reset before and after each case.
struct SpanCase {
    const char* name;
    // One axis only: item and image are lengths, edge is where the item begins, and pan is where
    // the image's middle lies, measured from the item's beginning.
    int32_t item, edge, image, pan;
    PreviewSpan want;
};
// A larger image is cut to one item length starting at image / 2 - pan: 300 / 2 - 50 = 100 gives
// 100 to 200. A smaller one keeps its whole source and starts at edge + (item - image) / 2: 10 +
// 30 = 40; with 101 and 40 the half is dropped, leaving 30. In "equal" both rules give the same
// spans, so it guards the border between them.
const SpanCase kSpanCases[] = {
    // Wider than the item: the initial pan (item / 2) shows the middle.
    {"wide_middle", 100, 10, 300, 50, {100, 200, 10, 110}},
    {"wide_left_edge", 100, 10, 300, 150, {0, 100, 10, 110}},
    {"wide_right_edge", 100, 10, 300, -50, {200, 300, 10, 110}},
    // Not wider: centred whole, whatever the pan.
    {"narrow_centred", 100, 10, 40, 50, {0, 40, 40, 80}},
    {"narrow_odd", 101, 0, 40, 7, {0, 40, 30, 70}},
    {"equal", 100, 10, 100, 50, {0, 100, 10, 110}},
};

class PreviewLayout : public testing::TestWithParam<SpanCase> {};

TEST_P(PreviewLayout, SpanMatchesTheWorkedValues)
{
    const SpanCase& c = GetParam();
    const PreviewSpan got = preview_layout_span(c.item, c.edge, c.image, c.pan);
    EXPECT_EQ(got.src_begin, c.want.src_begin);
    EXPECT_EQ(got.src_end, c.want.src_end);
    EXPECT_EQ(got.dst_begin, c.want.dst_begin);
    EXPECT_EQ(got.dst_end, c.want.dst_end);
}

// GoogleTest builds the test names from this field, so each case's name must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewLayout, testing::ValuesIn(kSpanCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A control over a given item rectangle, recording what it was asked to draw.
class RecordingPreview final : public CPreviewCtrl {
  public:
    // Fills the inherited item fields directly instead of attaching to a dialog item, which is why
    // Item() still answers -1. Width and height have to be derived here too, because nothing else
    // sets them from the rectangle.
    explicit RecordingPreview(OktRect item)
    {
        item_rect_ = item;
        item_width_ = item.right - item.left;
        item_height_ = item.bottom - item.top;
    }
    void DrawArea(OktPort*, const OktRect& source, const OktRect& destination) override
    {
        drawn.push_back({source, destination});
    }
    std::vector<std::pair<OktRect, OktRect>> drawn;
};

TEST(PreviewPanning, ASmallImageIsCentredAndCannotPan)
{
    // OktRect lists top, left, bottom, right, whereas SetImageSize takes the width first; the
    // unequal offsets 20 and 10 would expose a swap of the axes.
    RecordingPreview preview(OktRect{20, 10, 220, 210}); // 200 x 200
    EXPECT_EQ(preview.Item(), -1);
    preview.SetImageSize(120, 80);
    EXPECT_FALSE(preview.CanPan());
    // The pan starts at half the item even for a small image: 200 / 2 = 100 on both axes.
    EXPECT_EQ(preview.PanX(), 100);
    EXPECT_EQ(preview.PanY(), 100);
    OktRect source{}, destination{};
    preview.ComputeAreas(&source, &destination);
    EXPECT_EQ(source, (OktRect{0, 0, 80, 120}));
    // Down: 20 + (200 - 80) / 2 = 80, ending at 80 + 80 = 160. Across: 10 + (200 - 120) / 2 = 50,
    // ending at 50 + 120 = 170.
    EXPECT_EQ(destination, (OktRect{80, 50, 160, 170}));
    // SetImageSize sets the switch from the sizes, but it is a separate state: these calls change
    // it even though the image still fits.
    preview.EnablePanning();
    EXPECT_TRUE(preview.CanPan());
    preview.DisablePanning();
    EXPECT_FALSE(preview.CanPan());
}

TEST(PreviewPanning, AWideImagePansAcrossOnlyAndStopsAtEachEdge)
{
    RecordingPreview preview(OktRect{0, 0, 100, 100});
    preview.SetImageSize(300, 60); // wider, not taller
    EXPECT_TRUE(preview.CanPan());
    OktRect source{}, destination{};
    preview.ComputeAreas(&source, &destination);
    // Across, 300 / 2 - 50 = 100 is the first column shown; down, all 60 rows fit and are centred
    // from (100 - 60) / 2 = 20.
    EXPECT_EQ(source, (OktRect{0, 100, 60, 200})) << "the middle part";
    EXPECT_EQ(destination, (OktRect{20, 0, 80, 100}));

    // Dragging: the image follows across; down it is centred and the pan
    // rests at its limit.
    RecordingPreview fresh(OktRect{0, 0, 100, 100});
    fresh.SetImageSize(300, 60);
    struct Step {
        int16_t h, v;
        int32_t pan_x, pan_y;
        bool changed;
    };
    // Pan limits: x in [100 - 150, 150] = [-50, 150]; y rests at 60 / 2 = 30.
    const Step steps[] = {
        {-1, -1, 50, 30, true},     // first step from the anchor (-1, -1): y goes to its limit
        {29, 39, 80, 30, true},     // 30 right
        {200, 39, 150, 30, true},   // far right: the left edge of the image
        {260, 39, 150, 30, false},  // past it: nothing changes
        {-300, 80, -50, 30, true},  // far left: the right edge
        {-350, 120, -50, 30, false} // past it
    };
    for (const Step& s : steps) {
        // The result tells whether the limited pan differs from the one before, not whether the
        // mouse moved. The first step covers no distance, yet returns true because y drops from
        // its starting 50 to 30.
        EXPECT_EQ(fresh.DragTo(s.h, s.v), s.changed) << s.h;
        EXPECT_EQ(fresh.PanX(), s.pan_x) << s.h;
        EXPECT_EQ(fresh.PanY(), s.pan_y) << s.h;
        fresh.ComputeAreas(&source, &destination);
        // Even where the drag overshoots, the source must stay a full item wide inside the image:
        // pan 150 gives 0 to 100, pan -50 gives 200 to 300.
        EXPECT_GE(source.left, 0) << s.h;
        EXPECT_LE(source.right, 300) << s.h;
        EXPECT_EQ(source.right - source.left, 100) << s.h;
    }
}

TEST(PreviewPanning, ATallImageIsPannedDownAndKeptInside)
{
    RecordingPreview preview(OktRect{5, 5, 105, 205}); // 200 wide, 100 high
    preview.SetImageSize(150, 400);
    EXPECT_TRUE(preview.CanPan());
    EXPECT_EQ(preview.PanY(), 50);
    // Limits: y in [100 - 200, 200] = [-100, 200].
    (void)preview.DragTo(-1, -1);
    // A drag of 1001 down from pan 50 asks for 1051 and is cut to 200, which puts the image's top
    // row at the item's top.
    EXPECT_TRUE(preview.DragTo(-1, 1000));
    EXPECT_EQ(preview.PanY(), 200);
    EXPECT_TRUE(preview.DragTo(-1, -1000));
    EXPECT_EQ(preview.PanY(), -100);
    OktRect source{}, destination{};
    preview.ComputeAreas(&source, &destination);
    // 400 / 2 - (-100) = 300, so the last 100 rows fill the item.
    EXPECT_EQ(source.top, 300);
    EXPECT_EQ(source.bottom, 400);
    EXPECT_EQ(destination.top, 5);
    EXPECT_EQ(destination.left, 5 + 25) << "across it is centred";
}

TEST(PreviewPanning, ClampKeepsThePanInItsRange)
{
    // The range is item - image / 2 to image / 2, here -50 to 150 for 100 and 300. An image no
    // larger than the item has a single resting value, image / 2, so both 10 and 90 become 20 for
    // an image of 40.
    const int32_t cases[][4] = {
        // pan, item, image, want
        {0, 100, 300, 0},   {-80, 100, 300, -50}, {400, 100, 300, 150},
        {50, 100, 100, 50}, {10, 100, 40, 20},    {90, 100, 40, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview_clamp_pan(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

// ---- the JPEG preview and its temporary file -----------------------------------

class JpegPreview : public DocumentFileTest {
  protected:
    void SetUp() override
    {
        DocumentFileTest::SetUp();
        tmpdir_ = std::make_unique<ScopedEnv>("TMPDIR", temp_.path().c_str());
        // The cases read the export options as a start of the program leaves them.
        jpeg_export_options() = JpegExportOptions{};
    }
    void TearDown() override
    {
        tmpdir_.reset();
        jpeg_export_options() = JpegExportOptions{};
        DocumentFileTest::TearDown();
    }
    std::string temp_file(int number) const
    {
        return temp_.path() + "/PreviewTmpFile" + std::to_string(number) + ".tmp";
    }
    // The name is a Pascal string: its first byte holds the length and no terminating zero is
    // relied on.
    static std::string name_of(const OktFileSpec& spec)
    {
        return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
    }

    // Declared before tmpdir_, so the folder is destroyed after the variable that names it.
    TempFolder temp_;
    std::unique_ptr<ScopedEnv> tmpdir_;
};

TEST_F(JpegPreview, AStaleFileOneMakesThePreviewUseFileTwoAndReuseIt)
{
    std::ofstream(temp_file(1)) << "left behind";
    DocumentRecord* document = make_document(24, 40, "mine.rif");
    document->save_format = 1;
    // Values unlike those passed to SetOptions below, so that options left over from the preview
    // would show up in the later checks.
    const JpegExportOptions user{0.9f, 0.3f, 1, 1, 0, 1};
    jpeg_export_options() = user;
    {
        CJPEGPreviewCtrl preview;
        preview.SetDocument(document);
        // This one call creates the temporary file, codes the document into it and reads it back
        // as the preview document.
        preview.SetOptions(0.25f, 0.0f);
        ASSERT_TRUE(preview.HasTempFile());
        EXPECT_EQ(name_of(preview.TempFile()), "PreviewTmpFile2.tmp");
        ASSERT_NE(preview.PreviewDocument(), nullptr);
        EXPECT_EQ(preview.PreviewDocument()->width, 40);
        EXPECT_EQ(preview.PreviewDocument()->height, 24);
        const std::string low = read_file_bytes(temp_file(2));
        // FF D8 is the marker that opens every JPEG stream, so the file really was coded and not
        // just created.
        EXPECT_EQ(low.substr(0, 2), "\xFF\xD8");

        // A second preview reuses the file; the options under test show.
        preview.SetOptions(1.0f, 0.0f);
        EXPECT_EQ(name_of(preview.TempFile()), "PreviewTmpFile2.tmp");
        EXPECT_FALSE(std::filesystem::exists(temp_file(3)));
        EXPECT_NE(read_file_bytes(temp_file(2)), low);
        EXPECT_GT(read_file_bytes(temp_file(2)).size(), low.size()) << "quality 1.0 codes more bytes";

        // The document has its own file and format back, the user his options.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(document->file_name + 1), document->file_name[0]),
                  "mine.rif");
        EXPECT_EQ(document->file_volume, default_.volume());
        EXPECT_EQ(document->file_parent, default_.dir());
        EXPECT_EQ(document->save_format, 1);
        const JpegExportOptions& now = jpeg_export_options();
        EXPECT_FLOAT_EQ(now.quality, 0.9f);
        EXPECT_FLOAT_EQ(now.smoothing, 0.3f);
        EXPECT_EQ(now.progressive, 1);
        EXPECT_EQ(now.ncsa_map, 1);
        EXPECT_EQ(now.client_side_map, 1);
        EXPECT_FALSE(std::filesystem::exists(path("mine.rif"))) << "the document's own file is never written";

        preview.Release();
        EXPECT_FALSE(preview.HasTempFile());
        EXPECT_EQ(preview.PreviewDocument(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(temp_file(2)));
    }
    // Checked after the block, so that the control's destructor has run as well as Release.
    EXPECT_EQ(read_file_bytes(temp_file(1)), "left behind") << "a file not ours is left alone";
}

TEST_F(JpegPreview, WithoutATemporaryFileNothingIsWritten)
{
    // Replaces the folder chosen in SetUp. This works because the temporary folder is looked up
    // only when the preview needs it, in SetOptions.
    setenv("TMPDIR", (temp_.path() + "/missing/deeper").c_str(), 1);
    DocumentRecord* document = make_document(8, 8, "own.jpg");
    document->save_format = 9;
    // Known contents under the document's own name: if the preview fell back to saving there, this
    // text would be lost.
    std::ofstream(path("own.jpg")) << "the document's own file";
    CJPEGPreviewCtrl preview;
    preview.SetDocument(document);
    preview.SetOptions(0.5f, 0.0f);
    EXPECT_FALSE(preview.HasTempFile());
    EXPECT_EQ(preview.PreviewDocument(), nullptr);
    EXPECT_EQ(read_file_bytes(path("own.jpg")), "the document's own file");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(document->file_name + 1), document->file_name[0]),
              "own.jpg");
    // SetUp put the default 0.65 in place; the preview's 0.5 must not remain after the failure
    // either.
    EXPECT_FLOAT_EQ(jpeg_export_options().quality, 0.65f);
}

TEST_F(JpegPreview, TheTemporaryNameIsTheFirstFreeNumber)
{
    for (int n : {1, 2, 4})
        std::ofstream(temp_file(n)) << n;
    int16_t volume = 0;
    int32_t folder = 0;
    ASSERT_EQ(OktFindFolder(kOktOnSystemDisk, kOktTemporaryFolderType, true, &volume, &folder), kOktNoErr);
    OktFileSpec spec;
    // Creating the empty file is what claims the number: 1 and 2 exist, so 3 is taken, and the
    // next call must pass both the new 3 and the old 4 to reach 5.
    ASSERT_EQ(create_preview_temp_file(volume, folder, &spec), kOktNoErr);
    EXPECT_EQ(name_of(spec), "PreviewTmpFile3.tmp");
    EXPECT_EQ(read_file_bytes(temp_file(3)), "");
    ASSERT_EQ(create_preview_temp_file(volume, folder, &spec), kOktNoErr);
    EXPECT_EQ(name_of(spec), "PreviewTmpFile5.tmp");
    EXPECT_EQ(read_file_bytes(temp_file(4)), "4");
}

} // namespace preview_ctrl_test

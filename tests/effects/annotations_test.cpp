// Annotation records: their labels, the label placements, the file form
// (handles and 'ANNO' chunks through a save and an open), the EPS lines,
// the moves and scaling, and what add_annotation refuses and records.
#include "effects/annotations.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/color_set_file.h"
#include "fileio/doc_blocks.h"
#include "fileio/doc_chunks.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "script/script_registry.h"
#include "tests/fileio/document_file_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace annotations_test {
namespace {

// One character more than a label can hold, so that both ways of cutting a name show: an exact
// match keeps 32 characters, a near one keeps 31 and adds the star.
const std::string kLongName = "Cadmium Yellow Deep Hue Number 12"; // 33 characters

// The open colour set becomes the swatches (colour, name) in order.
void open_set(const std::vector<std::pair<uint32_t, std::string>>& swatches)
{
    // The colour set is a global shared by all tests, so the previous one is freed before an empty
    // one is made in its place.
    ColorSet& set = color_set();
    color_set_free(set);
    ASSERT_TRUE(color_set_make_empty(set));
    for (const auto& [rgb, name] : swatches) {
        ColorSetEntry e;
        e.rgb = rgb;
        e.replacement_rgb = rgb;
        ASSERT_TRUE(color_set_append_entry(set, e, name.c_str()));
    }
}

// The buffer is deliberately not cleared: the zero expected at index kAnnotationLabelChars must
// have been written by annotation_label_for itself, whatever the length of the label.
std::string label_of(uint32_t color)
{
    char label[kAnnotationLabelChars + 2];
    annotation_label_for(color, label);
    EXPECT_EQ(label[kAnnotationLabelChars], 0);
    return label;
}

// Counts from 0 and does not look for the end of the list. The caller must know that the record
// exists, since on an empty list the cast would be applied to the list head.
AnnotationRecord* nth(FloaterRecord* owner, int n)
{
    CircularList* node = owner->annotations.next;
    while (n-- > 0)
        node = node->next;
    return static_cast<AnnotationRecord*>(node);
}

// Adds to the document file fixture a script session that records into recorded_, so a test can
// compare the exact bytes that add_annotation emits, or see that it emitted none. The colour set,
// the display flag and the current annotation are globals, which is why they are reset around each
// test.
class AnnotationTest : public DocumentFileTest {
  protected:
    void SetUp() override
    {
        DocumentFileTest::SetUp();
        // The handlers are initialised and the session list emptied before the recording target is
        // opened, so the target starts as the one session of the test.
        ASSERT_TRUE(script_init_handlers());
        session_list_reset();
        target_ = recorder_test::open_recording_target(&recorded_);
        ASSERT_NE(target_, nullptr);
        annotations_shown = 1;
        current_annotation = CurrentAnnotation{};
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        session_list_reset();
        color_set_free(color_set());
        // current_annotation holds a pointer to a record in a test's document, so it is cleared
        // before the base fixture closes down.
        current_annotation = CurrentAnnotation{};
        DocumentFileTest::TearDown();
    }
    // A 40 x 60 document whose canvas is flat `color`.
    DocumentRecord* flat_document(uint32_t color)
    {
        // Height comes first: 40 rows of 60 columns. The same 60-pixel row is then written to each
        // of the 40 rows.
        DocumentRecord* document = make_document(40, 60);
        std::vector<uint32_t> row(60, color);
        for (int16_t y = 0; y < 40; ++y)
            EXPECT_TRUE(tile_grid_put_row(&document->color_plane, y, 0, 60, row.data()));
        return document;
    }

    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

TEST_F(AnnotationTest, LabelsNameTheNearestSwatch)
{
    // No colour set is open at this point because SetUp opens none and TearDown frees the one a
    // previous test used.
    EXPECT_EQ(label_of(0x112233), "") << "no colour set open";
    open_set({{0xFF0000, "Red"}, {0x0000FF, "Blue"}, {0x00FF00, kLongName}});
    EXPECT_EQ(label_of(0xFF0000), "Red");
    // 0xF00010 is 15 off in red and 16 off in blue, so Red is still the nearest swatch; the star
    // marks a match that is not exact.
    EXPECT_EQ(label_of(0xF00010), "Red*");
    EXPECT_EQ(label_of(0x00FF00), kLongName.substr(0, 32)) << "exact: cut to 32";
    // The star takes the place of the 32nd character, so a near label is never longer than an
    // exact one.
    EXPECT_EQ(label_of(0x10F010), kLongName.substr(0, 31) + "*") << "near: 31 and a star";
}

// Points are written {v, h} and rectangles {top, left, bottom, right}. For a text 20 wide the
// label is 24 x 12: 2 pixels of margin on each side. Beside the destination it runs from 9 rows
// above it to 3 below, as in 52 - 9 = 43 and 52 + 3 = 55. Above or below, it keeps a gap of 2 rows
// and is centred, as in 55 - 12 = 43. A destination equal to the source is treated as upward.
TEST_F(AnnotationTest, LabelSitsBesideAboveOrBelowTheDestination)
{
    const struct {
        const char* name;
        OktPoint s, d;
        OktRect want;
    } cases[] = {
        {"rightward", {50, 50}, {52, 80}, {43, 80, 55, 104}},
        {"leftward", {50, 50}, {48, 20}, {39, -4, 51, 20}},
        {"downward", {50, 50}, {90, 55}, {92, 43, 104, 67}},
        {"upward", {50, 50}, {10, 45}, {-4, 33, 8, 57}},
        {"on the spot", {50, 50}, {50, 50}, {36, 38, 48, 62}},
    };
    for (const auto& c : cases) {
        OktRect r{};
        annotation_label_rect(c.s, c.d, 20, &r);
        EXPECT_EQ(r, c.want) << c.name;
    }
    // The half width truncates: 21 / 2 is 10.
    OktRect r{};
    // Left is 0 - 10 - 2 = -12, and right is that plus the full width 21 + 4, which gives 13. The
    // odd pixel therefore falls on the right.
    annotation_label_rect(OktPoint{0, 0}, OktPoint{10, 0}, 21, &r);
    EXPECT_EQ(r.left, -12);
    EXPECT_EQ(r.right, 13);
}

TEST_F(AnnotationTest, AddedAnnotationIsLabelledRelativeAndRecorded)
{
    open_set({{0x336699, "Slate"}});
    DocumentRecord* document = flat_document(0x336699);
    // The layer's top left is at row 5, column 10. Annotation points are given in canvas
    // coordinates and stored relative to this corner, so (0, 0) becomes (-5, -10) and (30, 50)
    // becomes (25, 40).
    FloaterRecord* layer = add_image(document, OktRect{5, 10, 25, 40}, "L", 3);
    add_annotation(document, layer, OktPoint{0, 0}, OktPoint{30, 50});
    ASSERT_EQ(list_count(&layer->annotations), 1);
    const AnnotationRecord* a = nth(layer, 0);
    EXPECT_EQ(a->source_v, -5);
    EXPECT_EQ(a->source_h, -10);
    EXPECT_EQ(a->dest_v, 25);
    EXPECT_EQ(a->dest_h, 40);
    EXPECT_EQ(current_annotation.record, a);
    // The last four words are the two points in canvas coordinates, h before v: source 0, 0 and
    // destination 0x32 = 50, 0x1E = 30. The record stays independent of the layer's position,
    // unlike the stored annotation.
    EXPECT_EQ(recorded_.got, recorder_test::hex("0057 0000 00000010 0000 0000 0032 001E"));

    // Outside the layer the composited colour is the canvas's own.
    add_annotation(document, document, OktPoint{35, 2}, OktPoint{3, 3});
    ASSERT_EQ(list_count(&document->annotations), 1);
    // The canvas colour equals the swatch exactly, so the name carries no star.
    EXPECT_EQ(std::string(nth(document, 0)->label), "Slate");
    EXPECT_EQ(current_annotation.record, nth(document, 0));
}

// The destination is a valid point in each case, so a refusal can come from the source or the
// owner alone. The picture has rows 0 to 39 and columns 0 to 59, which makes 40 and 60 the first
// values outside. A refused annotation must not reach the script recording either.
TEST_F(AnnotationTest, NothingIsAddedOutsideThePictureOrToAnotherLayerType)
{
    DocumentRecord* document = flat_document(0x808080);
    FloaterRecord* group = add_group(document, "G");
    const struct {
        FloaterRecord* owner;
        OktPoint source;
    } cases[] = {
        {document, {40, 10}}, // one row below the picture
        {document, {10, 60}}, // one column right of it
        {document, {-1, 10}}, // above it
        {group, {10, 10}},    // a group takes none
        {nullptr, {10, 10}},
    };
    for (const auto& c : cases)
        add_annotation(document, c.owner, c.source, OktPoint{5, 5});
    EXPECT_TRUE(list_is_empty(&document->annotations));
    EXPECT_TRUE(list_is_empty(&group->annotations));
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(AnnotationTest, RecordsPackIntoFortyBytesAndReadBack)
{
    // The swatch is the canvas colour, so the match is exact and both labels use all 32
    // characters.
    open_set({{0x000000, kLongName}});
    DocumentRecord* document = flat_document(0x000000);
    add_annotation(document, document, OktPoint{1, 2}, OktPoint{3, 4});
    // Column 59 is the last one allowed for a source. The destination may lie outside the picture,
    // and -7 and 300 also check that the sign and values above one byte survive the packing.
    add_annotation(document, document, OktPoint{-0, 59}, OktPoint{-7, 300});
    OktHandle handle = annotations_record_handle(document);
    ASSERT_NE(handle, nullptr);
    // Two records of 40 bytes: four 16-bit numbers take the first 8, and the label the other 32.
    ASSERT_EQ(OktGetHandleSize(handle), 80);
    // A 32-character label fills its field: no terminator in the file.
    EXPECT_EQ(std::string(*handle + 8, 32), kLongName.substr(0, 32));
    // A remainder short of a record is ignored.
    OktSetHandleSize(handle, 81);
    FloaterRecord* copy = add_image(document, OktRect{0, 0, 4, 4}, "C", 1);
    read_annotations(copy, handle);
    // read_annotations copies what it needs and leaves the handle to the caller, so the records
    // are checked after it is gone.
    OktDisposeHandle(handle);
    ASSERT_EQ(list_count(&copy->annotations), 2);
    // With no terminator in the packed form, reading must add one of its own after the 32nd
    // character.
    EXPECT_EQ(std::string(nth(copy, 0)->label), kLongName.substr(0, 32));
    EXPECT_EQ(nth(copy, 1)->source_h, 59);
    EXPECT_EQ(nth(copy, 1)->dest_h, 300);
    EXPECT_EQ(nth(copy, 1)->dest_v, -7);
    // An empty list packs into a handle of no bytes.
    OktHandle empty = annotations_record_handle(add_image(document, OktRect{0, 0, 2, 2}, "E", 2));
    // A null handle would mean failure, so a layer without annotations has to give a real handle
    // of size 0.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(OktGetHandleSize(empty), 0);
    OktDisposeHandle(empty);
}

// The four numbers are big-endian in the file; the label is left as it is.
TEST_F(AnnotationTest, ChunkBytesOfTheFileTurnIntoARecord)
{
    // The order is source v, source h, destination v, destination h: 0x000A = 10, 0xFFFE = -2,
    // 0x0100 = 256 and 0x0020 = 32. Reading 256 without turning the bytes round would give 1.
    std::vector<uint8_t> file = {0x00, 0x0A, 0xFF, 0xFE, 0x01, 0x00, 0x00, 0x20};
    // The array has the full size of the label field, so the 11 characters are followed by 21 zero
    // bytes.
    const char label[32] = "Burnt Umber";
    file.insert(file.end(), label, label + 32);
    OktHandle handle = docio::chunk_handle(chunk_code("ANNO"), file);
    ASSERT_NE(handle, nullptr);
    DocumentRecord* document = make_document(10, 10);
    read_annotations(document, handle);
    OktDisposeHandle(handle);
    ASSERT_EQ(list_count(&document->annotations), 1);
    const AnnotationRecord* a = nth(document, 0);
    EXPECT_EQ(a->source_v, 10);
    EXPECT_EQ(a->source_h, -2);
    EXPECT_EQ(a->dest_v, 256);
    EXPECT_EQ(a->dest_h, 32);
    EXPECT_EQ(std::string(a->label), "Burnt Umber");
}

TEST_F(AnnotationTest, SavedDocumentKeepsCanvasAndLayerAnnotations)
{
    open_set({{0x204060, "Deep"}});
    DocumentRecord* document = flat_document(0x204060);
    // With none, the canvas still has its chunk, empty.
    std::vector<uint8_t> bytes = save(document);
    ASSERT_FALSE(bytes.empty());
    const std::string text(bytes.begin(), bytes.end());
    // The name is stored after its length, 0x0B = 11. The literal is split because a hex escape
    // takes as many hex digits as follow, and the A of the name would otherwise be read as part of
    // it.
    EXPECT_NE(text.find("\x0B"
                        "Annotations"),
              std::string::npos);
    DocumentRecord* back = open("doc.rif");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(list_is_empty(&back->annotations));

    FloaterRecord* layer = add_image(document, OktRect{2, 2, 20, 30}, "L", 9);
    add_annotation(document, document, OktPoint{1, 1}, OktPoint{9, 9});
    add_annotation(document, layer, OktPoint{5, 6}, OktPoint{7, 8});
    // The second save gets its own name, so opening two.rif cannot pick up the file written
    // without annotations.
    set_name(document, "two.rif");
    ASSERT_FALSE(save(document).empty());
    back = open("two.rif");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(list_count(&back->annotations), 1);
    EXPECT_EQ(std::string(nth(back, 0)->label), "Deep");
    FloaterRecord* back_layer = static_cast<FloaterRecord*>(back->floaters.next);
    ASSERT_EQ(list_count(&back_layer->annotations), 1);
    // The layer sits at (2, 2), so the source column 6 is stored as 4 and the destination row 7 as
    // 5. The file keeps the layer-relative values.
    EXPECT_EQ(nth(back_layer, 0)->source_h, 4);
    EXPECT_EQ(nth(back_layer, 0)->dest_v, 5);
}

// The collecting callback receives nothing but the line, so its results go into a global, which
// must be cleared before each write.
std::vector<std::string> g_lines;
void collect(const char* line)
{
    g_lines.emplace_back(line);
}

TEST_F(AnnotationTest, EpsLinesDrawEveryAnnotationAndEscapeTheLabel)
{
    DocumentRecord* document = flat_document(0xFFFFFF);
    FloaterRecord* layer = add_image(document, OktRect{10, 20, 30, 50}, "L", 4);
    add_annotation(document, document, OktPoint{5, 6}, OktPoint{15, 16}); // no set: an empty label
    add_annotation(document, layer, OktPoint{12, 22}, OktPoint{14, 40});
    // The label is replaced by one holding the three characters that have a meaning inside a
    // PostScript string: both parentheses and the backslash.
    std::strcpy(nth(layer, 0)->label, "a(b)c\\");
    g_lines.clear();
    write_annotations_eps(document, document, collect, 1.0);
    ASSERT_EQ(g_lines.size(), 11u);
    EXPECT_EQ(g_lines[0], "0 setgray\r");
    EXPECT_EQ(g_lines[1], "0.5 setlinewidth\r");
    EXPECT_EQ(g_lines[2], "currentfont 0.75 fact div scalefont setfont\r");
    EXPECT_EQ(g_lines[3], "newpath 6 5 moveto\r");
    EXPECT_EQ(g_lines[4], "16 15 lineto stroke\r");
    // Downward, width 0: left = 16 - 2, top = 15 + 2; the text at (left + 2, top + 9).
    EXPECT_EQ(g_lines[5], "16 26 moveto\r");
    // The origin is moved to the text position before the vertical flip, so the text is mirrored
    // in place and not across the page.
    EXPECT_EQ(g_lines[6], "gsave 16 26 translate 1 -1 scale () show grestore\r");
    EXPECT_EQ(g_lines[7], "newpath 22 12 moveto\r") << "the layer's points in canvas coordinates";
    EXPECT_EQ(g_lines[8], "40 14 lineto stroke\r");
    const std::string& show = g_lines[10];
    EXPECT_EQ(show.substr(0, 6), "gsave ");
    // Each of the three special characters gains a backslash. The position in front of the text is
    // left unchecked here.
    EXPECT_NE(show.find(" translate 1 -1 scale (a\\(b\\)c\\\\) show grestore\r"), std::string::npos) << show;
    // A page of no scale has no room for labels: nothing at all.
    g_lines.clear();
    write_annotations_eps(document, document, collect, 0.0);
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(AnnotationTest, MovesScalesAndCopiesFollowTheLayer)
{
    DocumentRecord* document = flat_document(0x000000);
    add_annotation(document, document, OktPoint{10, 30}, OktPoint{39, 59});
    // The horizontal move comes first: source (10, 30) becomes (7, 32) and destination (39, 59)
    // becomes (36, 61).
    offset_annotations(document, 2, -3);
    AnnotationRecord* a = nth(document, 0);
    EXPECT_EQ(a->source_h, 32);
    EXPECT_EQ(a->source_v, 7);
    // Rows by 3 / 4, columns by 1 / 3, rounded: (2 + 7 x 3) / 4 = 5, (1 + 32) / 3 = 11.
    scale_annotations(document, 4, 3, 3, 1);
    EXPECT_EQ(a->source_v, 5);
    EXPECT_EQ(a->source_h, 11);
    // Half the old size is added before an integer division: 110 / 4 gives 27, and 62 / 3 on the
    // next line gives 20.
    EXPECT_EQ(a->dest_v, (2 + 36 * 3) / 4);
    EXPECT_EQ(a->dest_h, (1 + 61) / 3);
    // A size of 0 leaves them as they are.
    scale_annotations(document, 0, 3, 9, 9);
    scale_annotations(document, 3, 0, 9, 9);
    EXPECT_EQ(a->source_v, 5);
    EXPECT_EQ(a->source_h, 11);
    FloaterRecord* layer = add_image(document, OktRect{0, 0, 4, 4}, "L", 1);
    copy_annotations(layer, document);
    ASSERT_EQ(list_count(&layer->annotations), 1);
    // The copy must be a record of its own, so that later moves of one owner leave the other's
    // annotations alone.
    EXPECT_NE(nth(layer, 0), a);
    EXPECT_EQ(nth(layer, 0)->dest_h, a->dest_h);
}

TEST_F(AnnotationTest, HitsAndBoundsFindLabelsThroughImageChildren)
{
    DocumentRecord* document = flat_document(0x000000);
    FloaterRecord* layer = add_image(document, OktRect{0, 0, 40, 60}, "L", 1);
    EXPECT_FALSE(has_annotations(document, document));
    add_annotation(document, layer, OktPoint{10, 10}, OktPoint{30, 12});
    EXPECT_TRUE(has_annotations(document, layer));
    EXPECT_TRUE(has_annotations(document, document)) << "through its image child";
    // Downward: the empty label's 4-pixel rectangle is centred under the destination.
    OktPoint s, d;
    // Hits and bounds are worked out in window coordinates, so the stored points are converted
    // before the test points are derived from them.
    annotation_window_points(nth(layer, 0), document, layer, &s, &d);
    FloaterRecord* owner = nullptr;
    // The label starts 2 rows below the destination and is 12 high, so 5 rows below falls inside
    // it. The search starts at the document, yet the owner returned is the layer holding the
    // record.
    EXPECT_EQ(find_annotation_at(document, document, OktPoint{int16_t(d.v + 5), d.h}, &owner), nth(layer, 0));
    EXPECT_EQ(owner, layer);
    // Five rows above the destination is off the label, though close to the drawn line, and gives
    // no hit.
    EXPECT_EQ(find_annotation_at(document, document, OktPoint{int16_t(d.v - 5), d.h}, &owner), nullptr);
    OktRect bounds{};
    annotation_bounds(document, document, &bounds);
    EXPECT_FALSE(OktEmptyRect(&bounds));
    EXPECT_LE(bounds.top, s.v);
    // The bounds have to include the label as well as the line: 2 rows of gap and 12 of label make
    // 14.
    EXPECT_GE(bounds.bottom, d.v + 14);
}

} // namespace
} // namespace annotations_test

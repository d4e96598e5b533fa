// The image maps: the three texts byte for byte (CR LF lines) for a
// document with every kind of link, the counts, names and links written as
// they are, and the files the writers leave.
#include "fileio/image_maps.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "layers/floater_dialogs.h"
#include "layers/floater_lifecycle.h"
#include "layers/shape_floater.h"
#include "tests/fileio/document_file_fixture.h"

namespace {

// The lines joined with CR LF, each line ended.
std::string crlf(std::initializer_list<const char*> lines)
{
    // An empty string in the list gives a blank line, so the "" at the end of an expected text
    // stands for one last CR LF after the line before it.
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// Each test gets a fresh document named pic.gif, hangs linked floaters on it with the helpers
// below, runs a writer and reads the map back with text_of().
class ImageMaps : public DocumentFileTest {
  protected:
    void SetUp() override
    {
        DocumentFileTest::SetUp();
        // The height comes before the width, so the picture is 160 wide and 80 high. The name
        // matters too, because text_of() looks for files that start with pic.gif.
        document_ = make_document(80, 160, "pic.gif");
    }

    // Adds the link flag and the shape bits to the flags already there, and stores the text
    // without its closing zero. A shape of 0 adds no area kind, which the document's own default
    // link uses. A failed ASSERT leaves only this helper, and the calling test goes on.
    void link(FloaterRecord* floater, uint32_t shape, const char* text)
    {
        floater->flags |= kFloaterWebLink | shape;
        ASSERT_TRUE(
            set_floater_link_text(floater, reinterpret_cast<const uint8_t*>(text), std::strlen(text)));
    }
    // The rectangle runs top, left, bottom, right, while the maps print x before y: {5, 6, 25, 46}
    // comes out as 6,5 46,25.
    FloaterRecord* linked_image(OktRect rect, const char* name, uint32_t shape, const char* text)
    {
        FloaterRecord* floater = add_image(document_, rect, name, 3);
        link(floater, shape, text);
        return floater;
    }
    // A shape with a polygon link over the anchors (16.16).
    ShapeRecord* linked_shape(const char* name, std::initializer_list<FixedPoint> anchors, const char* text)
    {
        ShapeRecord* shape = alloc_shape_record();
        EXPECT_NE(shape, nullptr);
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns nothing.
        EXPECT_EQ(alloc_shape_points(shape, int16_t(anchors.size())), 0);
        ShapePoint* points = shape_points(shape);
        int i = 0;
        for (const FixedPoint& anchor : anchors)
            points[i++].anchor = anchor;
        // The name is a length byte followed by the characters, with no closing zero.
        shape->name[0] = uint8_t(std::strlen(name));
        std::memcpy(shape->name + 1, name, shape->name[0]);
        // The same bounds serve for each shape, since the polygon lines are made from the anchors
        // and not from this rectangle.
        shape->bounds = {0, 0, 100, 100};
        // Inserting behind the list's last entry keeps the order of creation, which the golden
        // texts depend on: Tri comes after Box and before Inner.
        list_insert_after(document_->floaters.previous, shape);
        link(shape, kFloaterLinkPolygon, text);
        return shape;
    }
    // Works only while the document is called pic.gif. A test that renames it has to build the
    // path itself.
    std::string text_of(const char* suffix) { return as_text(file_bytes(std::string("pic.gif") + suffix)); }
    static std::string as_text(const std::vector<uint8_t>& bytes)
    {
        return std::string(bytes.begin(), bytes.end());
    }

    // The document of the golden texts: a circle, a rectangle whose link has
    // format characters, an empty link, a polygon shape, a group holding a
    // linked floater, a floater without a link and the default link.
    void build_golden_document()
    {
        // 100 wide and 60 high, so a circle has to choose a radius: the maps that draw one take
        // half the shorter side, 30, around the centre 70,40.
        linked_image({10, 20, 70, 120}, "Round", kFloaterLinkCircle, "http://x/c");
        linked_image({5, 6, 25, 46}, "Box", kFloaterLinkRectangle, "a%sb%n");
        // With no link text this floater gets no line in the maps. It counts among the total but
        // not among those with URLs.
        linked_image({0, 0, 4, 4}, "Empty", kFloaterLinkRectangle, "");
        // 10.4, 20.6 / 30.5, 40 / 50, 60.49 round to 10, 21 / 31, 40 / 50, 60.
        linked_shape("Tri", {{0xA6666, 0x149999}, {0x1E8000, 0x280000}, {0x320000, 0x3C7D70}}, "p.htm");
        // The group has no link and gets no line, yet the floater inside it is written and both
        // are counted. The total of 7 is Round, Box, Empty, Tri, G, Inner and Plain; the 4 with
        // URLs are Round, Box, Tri and Inner.
        FloaterRecord* group = add_group(document_, "G");
        FloaterRecord* inner = add_image(group, {1, 2, 3, 4}, "Inner", 5);
        link(inner, kFloaterLinkRectangle, "in");
        add_image(document_, {0, 0, 8, 8}, "Plain", 7);
        link(document_, 0, "home.htm");
        // A plain assignment, made after link(), so that the floater link flag set there is gone
        // and only the default link remains. The default link is not part of the counts.
        document_->flags = kDocumentDefaultLink;
    }

    DocumentRecord* document_ = nullptr;
};

// A circle is written as its centre and a point on its edge, here 70,40 and 70 + 30 = 100,40. The
// polygon line keeps a space after its last point, and a%sb%n must come through untouched, so link
// text may never serve as a format string.
TEST_F(ImageMaps, NcsaTextIsTheGoldenText)
{
    build_golden_document();
    ASSERT_EQ(write_ncsa_image_map(document_), kImageMapWritten);
    EXPECT_EQ(
        text_of("NCSA.map"),
        crlf({"#", "# WWW NCSA Image Map file for 'pic.gif'", "#", "# Created by Zemra(R) Lumarti(TM) 8", "#",
              "#", "# Round", "circle http://x/c 70,40 100,40", "# Box", "rect a%sb%n 6,5 46,25", "# Tri",
              "poly p.htm 10,21 31,40 50,60 ", "# Inner", "rect in 2,1 4,3", "default home.htm", "",
              "# 7 total floaters, 4 have URLs", ""}));
}

// Here the link follows the coordinates, each point stands in brackets, and the circle gives its
// radius, 30, in place of an edge point.
TEST_F(ImageMaps, CernTextIsTheGoldenText)
{
    build_golden_document();
    ASSERT_EQ(write_cern_image_map(document_), kImageMapWritten);
    EXPECT_EQ(
        text_of("CERN.map"),
        crlf({"#", "# WWW CERN Image Map file for 'pic.gif'", "#", "# Created by Zemra(R) Lumarti(TM) 8", "#",
              "#", "", "default", "# Round", "circle (70,40) 30 http://x/c", "# Box",
              "rectangle (6,5) (46,25) a%sb%n", "# Tri", "polygon (10,21) (31,40) (50,60) p.htm", "# Inner",
              "rectangle (2,1) (4,3) in", "default home.htm", "# 7 total floaters, 4 have URLs", ""}));
}

// The areas run from the last floater to the first, Inner down to Round, with the default area
// after them all. The blank line below the poly area belongs to the polygon; the floater with the
// empty link adds nothing.
TEST_F(ImageMaps, ClientTextIsTheGoldenTextInReverseOrder)
{
    build_golden_document();
    ASSERT_EQ(write_html_image_map(document_), kImageMapWritten);
    // The 100 x 60 circle is not round enough (|1 - 50 / 30| >= 0.2): its bounds serve.
    EXPECT_EQ(text_of("CS.htm"), crlf({"<!--",
                                       " WWW Client Side Image Map file for 'pic.gif'",
                                       "",
                                       " Created by Zemra(R) Lumarti(TM) 8",
                                       "",
                                       "-->",
                                       "<img src=\"pic.gif\" usemap=\"#pic.gif\">",
                                       "",
                                       "",
                                       "<map name=\"pic.gif\">",
                                       "<area shape=\"rect\" href=\"in\" coords=\"2,1,4,3\">",
                                       "<area shape=\"poly\" href=\"p.htm\" coords=\"10,21,31,40,50,60,\">",
                                       "",
                                       "<area shape=\"rect\" href=\"a%sb%n\" coords=\"6,5,46,25\">",
                                       "<area shape=\"rect\" href=\"http://x/c\" coords=\"20,10,120,70\">",
                                       "<area shape=\"default\" href=\"home.htm\">",
                                       "</map>",
                                       "",
                                       "<!-- 7 total floaters, 4 have URLs -->",
                                       ""}));
}

TEST_F(ImageMaps, ARoundCircleStaysACircleInHtml)
{
    // 64 wide and 60 high: |1 - 32 / 30| is about 0.07, under the 0.2 limit, so the circle is
    // kept, with centre 32,30 and the shorter half side, 30, as radius.
    linked_image({0, 0, 60, 64}, "Disc", kFloaterLinkCircle, "d");
    ASSERT_EQ(write_client_image_map(document_), kImageMapWritten);
    EXPECT_NE(text_of("CS.htm").find("<area shape=\"circle\" href=\"d\" coords=\"32,30,30\">\r\n"),
              std::string::npos);
}

TEST_F(ImageMaps, WithoutLinksEachMapHasItsFrameAndZeroCounts)
{
    ASSERT_EQ(write_ncsa_image_map(document_), kImageMapWritten);
    ASSERT_EQ(write_cern_image_map(document_), kImageMapWritten);
    ASSERT_EQ(write_client_image_map(document_), kImageMapWritten);
    const std::string ncsa = text_of("NCSA.map");
    // The 39 bytes are the 31 characters of the count line with two CR LF pairs on either side.
    // The CERN tail has one pair in front, which makes 37.
    EXPECT_EQ(ncsa.substr(ncsa.size() - 39), "\r\n\r\n# 0 total floaters, 0 have URLs\r\n\r\n");
    EXPECT_EQ(text_of("CERN.map").substr(text_of("CERN.map").size() - 37),
              "\r\n# 0 total floaters, 0 have URLs\r\n\r\n");
    const std::string html = text_of("CS.htm");
    EXPECT_NE(
        html.find("<map name=\"pic.gif\">\r\n</map>\r\n\r\n<!-- 0 total floaters, 0 have URLs -->\r\n\r\n"),
        std::string::npos);
    EXPECT_TRUE(stray_files({"pic.gif", "pic.gifNCSA.map", "pic.gifCERN.map", "pic.gifCS.htm"}).empty());
}

// A polygon link on a floater that is no shape has no points to give.
TEST_F(ImageMaps, APolygonLinkOnAnImageGivesTheBareLines)
{
    linked_image({0, 0, 10, 10}, "NoShape", kFloaterLinkPolygon, "q");
    ASSERT_EQ(write_ncsa_image_map(document_), kImageMapWritten);
    ASSERT_EQ(write_cern_image_map(document_), kImageMapWritten);
    ASSERT_EQ(write_client_image_map(document_), kImageMapWritten);
    // Each format is left with the parts that need no points: NCSA an empty line, CERN the link
    // alone, HTML the end of the tag and the polygon's blank line.
    EXPECT_NE(text_of("NCSA.map").find("# NoShape\r\n\r\n"), std::string::npos);
    EXPECT_NE(text_of("CERN.map").find("# NoShape\r\nq\r\n"), std::string::npos);
    EXPECT_NE(text_of("CS.htm").find("<map name=\"pic.gif\">\r\n\">\r\n\r\n</map>"), std::string::npos);
}

// A point count beyond the outline's block reads only the points it holds.
TEST_F(ImageMaps, PolygonPointsStopAtTheOutlineBlock)
{
    ShapeRecord* shape = linked_shape("Two", {{0x10000, 0x20000}, {0x30000, 0x40000}}, "t");
    shape->point_count = 500; // the block holds three 40-byte points
    ASSERT_EQ(write_ncsa_image_map(document_), kImageMapWritten);
    // Only two anchors were set, so the third point in the block prints as 0,0, and the other 497
    // are not read.
    EXPECT_NE(text_of("NCSA.map").find("poly t 1,2 3,4 0,0 \r\n"), std::string::npos);
    // The true count goes back before the fixture takes the document down.
    shape->point_count = 2;
}

TEST_F(ImageMaps, ALongNameIsCutSoThatNameAndSuffixFit)
{
    const std::string name(250, 'n');
    set_name(document_, name.c_str());
    ASSERT_EQ(write_ncsa_image_map(document_), kImageMapWritten);
    // The suffix NCSA.map has 8 characters and a file name may have 255, which leaves 247 of the
    // 250 for the document's name.
    EXPECT_TRUE(std::filesystem::exists(path(std::string(247, 'n') + "NCSA.map")));
    EXPECT_EQ(document_->file_name[0], 250); // the document keeps its name
}

// A map whose file cannot be made (its name a link in a circle) writes
// nothing, says so, and leaves the folder as it was.
TEST_F(ImageMaps, AMapFileThatCannotBeMadeGivesFailureAndAnAlert)
{
    // Each link points at the other, so opening either fails however often it is followed, and
    // this works whatever rights the test runs with.
    std::filesystem::create_symlink("loop", path("pic.gifCERN.map"));
    std::filesystem::create_symlink("pic.gifCERN.map", path("loop"));
    linked_image({0, 0, 10, 10}, "Box", kFloaterLinkRectangle, "r");
    EXPECT_EQ(write_cern_image_map(document_), kImageMapFailed);
    EXPECT_TRUE(alert_raised(kAlertDocCannotCreate));
    // read_symlink() throws on an ordinary file, so this also notices a writer that put a file in
    // place of the link.
    EXPECT_EQ(std::filesystem::read_symlink(path("pic.gifCERN.map")), "loop");
    EXPECT_TRUE(stray_files({"pic.gif", "pic.gifCERN.map", "loop"}).empty());
    // Still the 7 characters of pic.gif, so the suffix has not stayed in the document's name after
    // the failure.
    EXPECT_EQ(document_->file_name[0], 7);
}

} // namespace

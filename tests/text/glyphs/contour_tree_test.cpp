// The chords a glyph build keeps answer as the outline walks do, contour for contour, also after
// a contour is reversed (its chords flattened anew, not the stale ones reused).
#include "text/glyphs/contour_tree.h"

#include <vector>

#include <gtest/gtest.h>

#include "shapes/raster/shape_outline.h"
#include "tests/text/glyphs/dejavu_font_fixture.h"

namespace contour_tree_test {
namespace {

using ContourChordsOfGlyphs = DejaVuFontTest;

void collect(CShape* contour, std::vector<CShape*>* out)
{
    out->push_back(contour);
    for (CShape* child = contour->FirstChild(); child != nullptr;
         child = child->NextSibling(contour->children))
        collect(child, out);
}

TEST_F(ContourChordsOfGlyphs, AnswerAsTheWalksDoBeforeAndAfterAReversal)
{
    ContourChords chords;
    for (uint16_t c = 33; c < 127; ++c) {
        std::vector<CShape*> all;
        CQueue* list = font_->GetGlyphShape(c);
        ASSERT_NE(list, nullptr);
        for (CQueue* q = list->next; q != list; q = q->next)
            collect(static_cast<CShape*>(q), &all);
        chords.Clear();
        for (CShape* s : all) {
            EXPECT_EQ(chords.Orientation(s), s->Orientation()) << c;
            EXPECT_EQ(chords.Area(s), s->Area()) << c;
            if (s->children.Empty()) {
                const IntRect b = chords.Bounds(s);
                EXPECT_EQ(b.left, s->bounds.left) << c;
                EXPECT_EQ(b.bottom, s->bounds.bottom) << c;
            }
            for (CShape* other : all) {
                if (other != s) {
                    EXPECT_EQ(chords.IsInside(s, other), s->IsInside(*other)) << c;
                }
            }
        }
        // Turned the other way round and back, through the chords.
        for (CShape* s : all) {
            const int16_t was = s->Orientation();
            chords.SetOrientation(s, int16_t(1 - was));
            if (s->Area() > 0) { // an empty contour has orientation 1 either way
                EXPECT_EQ(s->Orientation(), 1 - was) << c;
            }
            EXPECT_EQ(chords.Orientation(s), s->Orientation()) << c;
            EXPECT_EQ(chords.Area(s), s->Area()) << c;
            chords.SetOrientation(s, was);
            EXPECT_EQ(chords.Orientation(s), s->Orientation()) << c;
        }
    }
}

} // namespace
} // namespace contour_tree_test

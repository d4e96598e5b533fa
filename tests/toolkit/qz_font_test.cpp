/*
 * Checks a font's starting values, the mapping between weights and style bits, the style name
 * built from those bits, and which fields each of three copy operations carries over. A holder
 * owns each test font and releases it when the scope ends, also when a fatal assertion returns
 * early. The copy tests fill their source with one shared routine, and the two full copies share
 * one checker, so a newly copied field belongs in both. They load a kerning table by asking for a
 * pair's adjustment, then look at whether it survived.
 */
#include "toolkit/qz_font.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A font released at the end of a test.
struct FontHolder {
    // The member initializer has set font to null before this body runs, so if new_font stores
    // nothing the destructor has nothing to release.
    FontHolder() { new_font(&font); }
    ~FontHolder()
    {
        if (font)
            font->Release();
    }
    // A copied holder would release the same font a second time.
    FontHolder(const FontHolder&) = delete;
    FontHolder& operator=(const FontHolder&) = delete;
    TQZFont* font = nullptr;
};

// Takes the length from the string itself instead of stopping at a zero byte, so a stray zero
// inside the text fails the comparison.
std::string font_text(const TQZString& s)
{
    return std::string(s.Text(), s.ByteLength());
}

TEST(QZFont, NewFontHasTheDocumentedStartingValues)
{
    FontHolder f;
    ASSERT_TRUE(f.font);
    EXPECT_EQ(f.font->FullName().ByteLength(), 0u);
    EXPECT_EQ(f.font->FontNumber(), 0);
    EXPECT_EQ(f.font->Source(), -1);
    EXPECT_EQ(f.font->FontClass(), 0);
    EXPECT_EQ(f.font->Style(), 0x80000000u);
    EXPECT_EQ(f.font->GetSize(), 72.0f);
    EXPECT_EQ(f.font->GetWeight(), 400);
    EXPECT_EQ(f.font->PitchAndFamily(), 0);
    EXPECT_EQ(f.font->BaseKerning(), 0.0f);
    EXPECT_FALSE(f.font->HasKerningTable());
}

// One row drives both directions: weight must give bits, and bits together with weight must give
// created.
struct WeightCase {
    const char* name;
    int32_t weight;
    uint32_t bits;
    int32_t created; // the weight the style word gives back
};

// 300 and 450 share 0x10000000, so that bit cannot tell them apart. They come back as 300 and 450
// because the weight is passed along as the second argument.
std::vector<WeightCase> weight_cases()
{
    return {
        {"thin_100", 100, 0x4000, 100},      {"extra_light_200", 200, 0x100, 200},
        {"light_300", 300, 0x10000000, 300}, {"regular_400", 400, 0, 400},
        {"medium_500", 500, 0x400, 500},     {"semibold_600", 600, 0x800, 600},
        {"bold_700", 700, 0x1, 700},         {"extra_bold_800", 800, 0x1000, 800},
        {"heavy_900", 900, 0x2000, 900},     {"odd_450", 450, 0x10000000, 450},
    };
}

class QZFontWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(QZFontWeights, EnumeratedWeightGivesItsBitsAndIsCreatedAgainWithIt)
{
    const WeightCase& c = GetParam();
    EXPECT_EQ(style_bits_for_weight(c.weight), c.bits);
    EXPECT_EQ(weight_for_style(c.bits, c.weight), c.created);
}

// GoogleTest uses this string in the test's name, so each case name must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, QZFontWeights, ::testing::ValuesIn(weight_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(QZFontWeightsFromBits, HeaviestBitWinsAndLightNamesNoWeight)
{
    // 123 matches no expected result, so a function that merely handed back its second argument
    // would fail here.
    EXPECT_EQ(weight_for_style(kQZStyleBold | kQZStyleHeavy | kQZStyleThin, 123), 900);
    EXPECT_EQ(weight_for_style(kQZStyleMedium | kQZStyleExtraLight, 123), 500);
    // With no weight named by the bits the answer is the regular 400, not the 123 passed in.
    EXPECT_EQ(weight_for_style(kQZStyleLight | kQZStyleItalic, 123), 400);
    // The own-weight bit overrides the others.
    EXPECT_EQ(weight_for_style(kQZStyleOwnWeight | kQZStyleBold, 300), 300);
}

struct StyleNameCase {
    const char* name;
    uint32_t style;
    const char* built;
};

class QZFontStyleName : public ::testing::TestWithParam<StyleNameCase> {};

TEST_P(QZFontStyleName, BuiltFromTheBitsInTheirOrderAndMarked)
{
    FontHolder f;
    f.font->SetStyle(GetParam().style);
    f.font->BuildStyleName();
    EXPECT_EQ(font_text(f.font->StyleName()), GetParam().built);
    // Building adds the mark to the style word and must leave the bits it read unchanged.
    EXPECT_EQ(f.font->Style(), GetParam().style | kQZStyleNameBuilt);
}

// In 0x2002, 0x2000 is the heavy bit of the weight table and 0x2 gives Italic. 0x7F7B has 13 bits
// set, one for each of the 13 names expected. Their order is not numeric: Extra Light (0x100)
// comes first and Bold (0x1) seventh.
INSTANTIATE_TEST_SUITE_P(
    Bits, QZFontStyleName,
    ::testing::Values(StyleNameCase{"heavy_italic", 0x2002, "Heavy Italic"},
                      StyleNameCase{"none", 0, "Regular"},
                      StyleNameCase{"every_word", 0x7F7B,
                                    "Extra Light Light Thin Medium Heavy SemiBold Bold Extra Bold Condensed "
                                    "Extended Outline Shadow Italic"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(QZFontStyleNameKept, NonEmptyNameIsLeftAlone)
{
    FontHolder f;
    f.font->SetStyle(kQZStyleBold);
    f.font->SetStyleName(TQZString31("Demi"));
    f.font->BuildStyleName();
    EXPECT_EQ(font_text(f.font->StyleName()), "Demi");
    // The mark is absent too, which tells a kept name from a built one.
    EXPECT_EQ(f.font->Style(), kQZStyleBold);
}

// A font with every field set away from a new font's values.
void fill_font(TQZFont& font)
{
    font.SetFullName(TQZString63("DejaVu Sans Bold"));
    font.SetFaceName(TQZString63("DejaVu Sans"));
    // The style name, PostScript name and character set are filled although Clone leaves them
    // behind, so copying one by accident shows in the clone.
    font.SetStyleName(TQZString63("Bold"));
    font.SetPostScriptName(TQZString63("DejaVuSans-Bold"));
    font.SetFontNumber(7);
    font.SetSource(0);
    font.SetFontClass(10);
    font.SetStyle(kQZStyleBold);
    font.SetSize(36.0f);
    font.SetWeight(700);
    font.SetPitchAndFamily(34);
    font.SetCharacterSet(2);
    font.SetReserved(99);
}

// Leaves out the style name, because a clone has it empty while CopyTo keeps the destination's
// own.
void expect_copied_fields(TQZFont& copy)
{
    EXPECT_EQ(font_text(copy.FullName()), "DejaVu Sans Bold");
    EXPECT_EQ(font_text(copy.FaceName()), "DejaVu Sans");
    EXPECT_EQ(copy.FontNumber(), 7);
    EXPECT_EQ(copy.Source(), 0);
    EXPECT_EQ(copy.FontClass(), 10);
    EXPECT_EQ(copy.Style(), kQZStyleBold);
    EXPECT_EQ(copy.GetSize(), 36.0f);
    EXPECT_EQ(copy.GetWeight(), 700);
    EXPECT_EQ(copy.PitchAndFamily(), 34);
    EXPECT_EQ(copy.Reserved(), 99);
}

TEST(QZFontCopy, CloneTakesTheCopiedFieldsOnlyAndNoKerningTable)
{
    FontHolder f;
    fill_font(*f.font);
    (void)f.font->KerningAdjust('T', 'o');
    ASSERT_TRUE(f.font->HasKerningTable());
    TQZFont* other = nullptr;
    new_font(&other);
    // Clone takes over the reference stored here, so other must not be used or released after the
    // call.
    IQZFont* held = other;
    f.font->Clone(&held); // releases the font it held
    ASSERT_TRUE(held);
    auto& copy = *static_cast<TQZFont*>(held);
    expect_copied_fields(copy);
    EXPECT_EQ(copy.StyleName().ByteLength(), 0u);
    EXPECT_EQ(copy.PostScriptName().ByteLength(), 0u);
    EXPECT_EQ(copy.CharacterSet(), 0);
    EXPECT_FALSE(copy.HasKerningTable());
    // A count of zero shows that Clone handed out exactly one reference. The copy reference is
    // dead from here on.
    EXPECT_EQ(held->Release(), 0);
}

TEST(QZFontCopy, CopyToOverwritesTheCopiedFieldsAndDropsTheKerningTable)
{
    FontHolder source, destination;
    fill_font(*source.font);
    destination.font->SetStyleName(TQZString31("Kept"));
    destination.font->SetFaceName(TQZString31("DejaVu Serif"));
    (void)destination.font->KerningAdjust('T', 'o');
    // Without a table loaded beforehand, the last check would pass even if CopyTo never dropped
    // one.
    ASSERT_TRUE(destination.font->HasKerningTable());
    source.font->CopyTo(destination.font);
    expect_copied_fields(*destination.font);
    EXPECT_EQ(font_text(destination.font->StyleName()), "Kept");
    EXPECT_FALSE(destination.font->HasKerningTable());
}

TEST(QZFontCopy, SettersKeepALoadedKerningTable)
{
    FontHolder f;
    fill_font(*f.font);
    (void)f.font->KerningAdjust('T', 'o');
    f.font->SetSize(12.0f);
    f.font->SetFullName(TQZString31("Other"));
    EXPECT_TRUE(f.font->HasKerningTable());
}

TEST(QZFontCopy, IdentityCopyTakesNamesNumberClassSourceAndReservedOnly)
{
    FontHolder source, destination;
    fill_font(*source.font);
    destination.font->SetFaceName(TQZString31("DejaVu Serif"));
    // Zero differs from both the source's bold style and a new font's value, so finding it
    // afterwards proves the style was left alone.
    destination.font->SetStyle(0);
    (void)destination.font->KerningAdjust('T', 'o');
    source.font->CopyIdentityTo(*destination.font);
    EXPECT_EQ(font_text(destination.font->FullName()), "DejaVu Sans Bold");
    EXPECT_EQ(font_text(destination.font->FaceName()), "DejaVu Sans");
    EXPECT_EQ(destination.font->FontNumber(), 7);
    EXPECT_EQ(destination.font->FontClass(), 10);
    EXPECT_EQ(destination.font->Source(), 0);
    EXPECT_EQ(destination.font->Reserved(), 99);
    EXPECT_EQ(destination.font->Style(), 0u);
    EXPECT_EQ(destination.font->GetSize(), 72.0f);
    EXPECT_EQ(destination.font->StyleName().ByteLength(), 0u);
    // Unlike CopyTo, the identity copy keeps the destination's loaded table.
    EXPECT_TRUE(destination.font->HasKerningTable());
}

} // namespace

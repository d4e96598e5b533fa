/*
 * Checks the font list in two settings: the global list built from the installed faces, and an
 * empty list filled by hand to pin down the insertion rules. Entries are sorted by face name, and
 * one face and style name is normally listed once, with a better source taking over the existing
 * entry. Fonts and lists are reference counted: a lookup gives its caller a reference to release,
 * and a font stays alive after its list is gone if someone still holds it.
 */
#include "toolkit/font_list.h"

#include "toolkit/qz_font.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Uses the stored byte length, so the comparison covers the whole text and does not stop at a
// terminator.
std::string list_text(const TQZString& s)
{
    return std::string(s.Text(), s.ByteLength());
}

// The global list, built from the installed faces, for one test.
class BuiltFontList : public ::testing::Test {
  protected:
    // TearDown deletes the global list, so the instance asked for here is built anew for each
    // test.
    void SetUp() override
    {
        list_ = font_list_instance();
        ASSERT_TRUE(list_);
    }
    // Gives back the reference the last lookup left in font_, which is null if the test made none
    // or the lookup cleared it.
    void TearDown() override
    {
        if (font_)
            font_->Release();
        delete_font_list();
    }
    TFontList* list_ = nullptr;
    IQZFont* font_ = nullptr; // the interface lookups' answer
};

TEST_F(BuiltFontList, CoreDejaVuFacesAreListedWithTheirFields)
{
    // With -1 and kQZStyleNotSet the lookup does not narrow by those two arguments. A positive
    // result is a hit and -1 a miss.
    ASSERT_GT(list_->FindByNameStyle(TQZString63("DejaVu Sans Bold"), -1, kQZStyleNotSet, 0, &font_, 0), 0);
    // The lookup answers through the interface, while the fields checked below are read from the
    // concrete class.
    auto& bold = *static_cast<TQZFont*>(font_);
    EXPECT_EQ(list_text(bold.FaceName()), "DejaVu Sans");
    EXPECT_EQ(list_text(bold.StyleName()), "Bold");
    EXPECT_EQ(list_text(bold.PostScriptName()), "DejaVuSans-Bold");
    EXPECT_EQ(bold.Style(), kQZStyleBold);
    EXPECT_EQ(bold.GetWeight(), 700);
    EXPECT_EQ(bold.FontClass(), kQZFontClassSystem);
    EXPECT_EQ(bold.Source(), kQZFontSourceSystem);
    EXPECT_EQ(bold.CharacterSet(), 0);
    for (const char* name :
         {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Sans Mono Bold", "DejaVu Serif", "DejaVu Serif Bold"}) {
        EXPECT_GT(list_->FindByNameStyle(TQZString63(name), -1, kQZStyleNotSet, 0, &font_, 0), 0) << name;
    }
    // The installed faces all come from the system, so the three totals agree. Insertions counts
    // added entries, not fonts that were refused or took over an entry.
    EXPECT_EQ(list_->SystemFonts(), list_->Count());
    EXPECT_EQ(list_->TypeManagerFonts(), 0);
    EXPECT_EQ(list_->Insertions(), list_->Count());
}

TEST_F(BuiltFontList, ListIsSortedByFaceNameAndNumbersFindTheirFonts)
{
    // Neighbours may be equal, because the styles of one family share a face name.
    for (uint32_t i = 1; i < list_->Count(); ++i)
        EXPECT_TRUE(list_->At(i - 1)->FaceName().IsLessEqualNoCase(list_->At(i)->FaceName())) << i;
    // A replaced entry may share its number with a later one; the first wins.
    for (uint32_t i = 0; i < list_->Count(); ++i) {
        const int16_t number = list_->At(i)->FontNumber();
        const int32_t index = list_->FindByNumber(number, &font_);
        // The search must stop at the first entry with this number, so its index cannot be past
        // the one the number was read from.
        ASSERT_LE(index, int32_t(i));
        EXPECT_EQ(font_, list_->At(uint32_t(index)));
        EXPECT_EQ(list_->At(uint32_t(index))->FontNumber(), number);
    }
}

TEST_F(BuiltFontList, DefaultIsTheStockFacesRegularStyle)
{
    list_->GetDefaultFont(&font_);
    ASSERT_TRUE(font_);
    auto& font = *static_cast<TQZFont*>(font_);
    EXPECT_EQ(list_text(font.FullName()), "DejaVu Sans");
    EXPECT_EQ(font.Style(), 0u);
    // The lookup by name must reach the very same object. It gives a second reference, which is
    // released here while TearDown releases the one in font_.
    IQZFont* byName = nullptr;
    EXPECT_GT(list_->FindDefaultByName(&byName), 0);
    EXPECT_EQ(byName, font_);
    byName->Release();
}

TEST_F(BuiltFontList, NameLookupIgnoresCaseAndOneLeadingUnderscore)
{
    const int32_t plain = list_->FindByName(TQZString63("DejaVu Serif"), &font_);
    ASSERT_GT(plain, 0);
    // Kept for comparison without a reference of its own; the list keeps the font alive for the
    // whole test.
    IQZFont* found = font_;
    for (const char* name : {"_DejaVu Serif", "dejavu serif", "_DEJAVU SERIF"}) {
        EXPECT_EQ(list_->FindByName(TQZString63(name), &font_), plain) << name;
        EXPECT_EQ(font_, found) << name;
    }
    // Only one underscore goes.
    EXPECT_EQ(list_->FindByName(TQZString63("__DejaVu Serif"), &font_), -1);
}

TEST_F(BuiltFontList, FailedLookupsYieldTheDefaultFont)
{
    IQZFont* fallback = nullptr;
    list_->GetDefaultFont(&fallback);
    // A bold face's style word is not 0, so only the any-style lookup finds it.
    EXPECT_EQ(list_->FindByName(TQZString63("DejaVu Sans Bold"), &font_), -1);
    EXPECT_EQ(font_, fallback);
    EXPECT_EQ(list_->FindByNameStyle(TQZString63("DejaVu Sans Bold"), -1, 0x1, 0, &font_, 0),
              list_->FindByNameStyle(TQZString63("DejaVu Sans Bold"), -1, kQZStyleNotSet, 0, &font_, 0));
    // Each of these two calls changes one argument of a lookup that succeeds, 1 for -1 and then 2
    // for 0, and either change is enough to miss.
    EXPECT_EQ(list_->FindByNameStyle(TQZString63("DejaVu Sans"), 1, kQZStyleNotSet, 0, &font_, 0), -1);
    EXPECT_EQ(list_->FindByNameStyle(TQZString63("DejaVu Sans"), -1, kQZStyleNotSet, 2, &font_, 0), -1);
    // A miss by number is reported as 0, not -1, which is also the index of the first entry; the
    // font handed out is the default.
    EXPECT_EQ(list_->FindByNumber(-5, &font_), 0);
    EXPECT_EQ(font_, fallback);
    fallback->Release();
}

TEST_F(BuiltFontList, GetFontHandsOutReferencesBelowTheCountOnly)
{
    list_->GetFont(0, &font_);
    ASSERT_EQ(font_, list_->At(0));
    // AddRef returns the new count, so 3 proves that GetFont added exactly one reference; the
    // Release below takes this extra one back.
    EXPECT_EQ(font_->AddRef(), 3); // the list's, ours and this one
    font_->Release();
    // The count itself is the first index out of range. An index past the end yields null, unlike
    // the name lookups, which fall back to the default font.
    list_->GetFont(list_->Count(), &font_);
    EXPECT_EQ(font_, nullptr);
    list_->GetFont(0xFFFFFFFF, &font_);
    EXPECT_EQ(font_, nullptr);
}

// FindFont once handed out the list's own pointer; a font found that way died
// with the list. Its holder owns a reference now.
TEST(FontListOwnership, FoundFontOutlivesTheList)
{
    QZRef<TQZFont> found;
    ASSERT_GT(font_list_instance()->FindFont(TQZString63("DejaVu Sans Mono"), -1, kQZStyleNotSet, 0, found),
              0);
    // Drops the reference of the list, leaving the one in found as the last.
    delete_font_list();
    ASSERT_TRUE(found.Get());
    EXPECT_EQ(list_text(found->FullName()), "DejaVu Sans Mono");
    // A count of 2 means the holder had the sole reference before this call. The Release restores
    // that, and found lets go of it at the end of the test.
    EXPECT_EQ(found->AddRef(), 2);
    found->Release();
}

TEST(FontListOwnership, MakingTheListAgainReleasesTheOldOne)
{
    TFontList* first = create_font_list();
    ASSERT_TRUE(first);
    // The extra reference keeps the first list readable after it has been replaced. If the second
    // creation gave up the global reference, the Release below reaches 0.
    first->AddRef();
    TFontList* second = create_font_list();
    EXPECT_EQ(font_list_instance(), second);
    EXPECT_EQ(first->Release(), 0); // ours was the last reference
    delete_font_list();
}

// Fonts made by hand, inserted into a list that was never built.
class FontInsertion : public ::testing::Test {
  protected:
    void SetUp() override { list_ = new TFontList; }
    // Releases the reference new_font gave for each font, whether the list took it or refused it,
    // and then the list itself.
    void TearDown() override
    {
        for (TQZFont* font : made_)
            font->Release();
        list_->Release();
    }
    // Builds a font whose full name is face, space, style, which is the text faces() reports.
    // Source 1 gives the type-manager class and other values the system class. The font is
    // remembered in made_, so tests need not release it.
    TQZFont* make(const char* face, const char* style, int32_t source, int16_t number, uint32_t styleWord = 0)
    {
        TQZFont* font = nullptr;
        new_font(&font);
        font->SetFaceName(TQZString63(face));
        font->SetStyleName(TQZString63(style));
        font->SetFullName(TQZString63((std::string(face) + " " + style).c_str()));
        font->SetSource(source);
        font->SetFontClass(source == 1 ? kQZFontClassTypeManager : kQZFontClassSystem);
        font->SetFontNumber(number);
        font->SetStyle(styleWord);
        made_.push_back(font);
        return font;
    }
    std::vector<std::string> faces() const
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < list_->Count(); ++i)
            out.push_back(list_text(list_->At(i)->FullName()));
        return out;
    }
    TFontList* list_ = nullptr;
    std::vector<TQZFont*> made_;
};

TEST_F(FontInsertion, SortedByFaceIgnoringCaseAndInArrivalOrderWithinAFace)
{
    // Ignoring case, "Alpha" and "alpha" are the same face, so Bold stays ahead of Regular because
    // it arrived first. A case-sensitive order would put Gamma before alpha.
    EXPECT_TRUE(list_->Insert(make("beta", "Regular", 0, 0)));
    EXPECT_TRUE(list_->Insert(make("Alpha", "Bold", 0, 1)));
    EXPECT_TRUE(list_->Insert(make("alpha", "Regular", 0, 2)));
    EXPECT_TRUE(list_->Insert(make("Gamma", "Regular", 0, 3)));
    EXPECT_EQ(faces(),
              (std::vector<std::string>{"Alpha Bold", "alpha Regular", "beta Regular", "Gamma Regular"}));
    EXPECT_EQ(list_->SystemFonts(), 4);
    EXPECT_EQ(list_->Insertions(), 4);
}

TEST_F(FontInsertion, SameFaceAndStyleAgainIsListedOnce)
{
    ASSERT_TRUE(list_->Insert(make("Alpha", "Regular", 0, 0)));
    TQZFont* again = make("Alpha", "Regular", 0, 1);
    // A different full name does not make it a new font; face and style name decide. The first
    // entry keeps its number 0 and the counts stay at 1.
    again->SetFullName(TQZString63("Alpha in another set"));
    EXPECT_FALSE(list_->Insert(again));
    EXPECT_EQ(faces(), (std::vector<std::string>{"Alpha Regular"}));
    EXPECT_EQ(list_->At(0)->FontNumber(), 0);
    EXPECT_EQ(list_->SystemFonts(), 1);
    EXPECT_EQ(list_->Insertions(), 1);
}

TEST_F(FontInsertion, TypeManagerEntryTakesOverASystemEntryInPlace)
{
    ASSERT_TRUE(list_->Insert(make("Alpha", "Regular", 0, 0)));
    ASSERT_TRUE(list_->Insert(make("Beta", "Regular", 0, 1)));
    // Remembered before the takeover, to show that the new values are written into the existing
    // object. Anyone already holding that font sees them change.
    TQZFont* stored = list_->At(0);
    TQZFont* better = make("Alpha", "Regular", 1, 2);
    better->SetPostScriptName(TQZString63("Alpha-Regular"));
    // False means that no entry was added, not that the list is unchanged.
    EXPECT_FALSE(list_->Insert(better));
    EXPECT_EQ(list_->At(0), stored);
    EXPECT_EQ(stored->Source(), 1);
    EXPECT_EQ(stored->FontClass(), kQZFontClassTypeManager);
    EXPECT_EQ(list_text(stored->PostScriptName()), "Alpha-Regular");
    EXPECT_EQ(stored->FontNumber(), 2);
    // Both entries began as system fonts; the takeover moves Alpha from one count to the other, so
    // the two still add up to 2.
    EXPECT_EQ(list_->SystemFonts(), 1);
    EXPECT_EQ(list_->TypeManagerFonts(), 1);
    // A type-manager font is found by its PostScript name too.
    QZRef<TQZFont> found;
    // The name differs from the stored one in case, so PostScript names are matched without regard
    // to it.
    EXPECT_EQ(list_->FindFont(TQZString63("alpha-regular"), -1, kQZStyleNotSet, 0, found), 1);
    EXPECT_EQ(found.Get(), stored);
}

TEST_F(FontInsertion, BuiltStyleNamesDecideBeforeTheSource)
{
    // The flag travels in the style word, yet the fonts below still count as the same entry, since
    // face and style name match. Whether the style name was built is compared first and the source
    // after that: number 1 replaces number 0, and number 2 is then refused despite its source.
    ASSERT_TRUE(list_->Insert(make("Alpha", "Regular", 0, 0, kQZStyleNameBuilt)));
    // A named style replaces a built one whatever its source.
    EXPECT_FALSE(list_->Insert(make("Alpha", "Regular", 0, 1)));
    EXPECT_EQ(list_->At(0)->FontNumber(), 1);
    // A built one never replaces a named one, even from the type manager.
    EXPECT_FALSE(list_->Insert(make("Alpha", "Regular", 1, 2, kQZStyleNameBuilt)));
    EXPECT_EQ(list_->At(0)->FontNumber(), 1);
    EXPECT_EQ(list_->At(0)->Source(), 0);
}

TEST_F(FontInsertion, FontOfNoSourceIsNeverADuplicate)
{
    ASSERT_TRUE(list_->Insert(make("Alpha", "Regular", 0, 0)));
    // Source -1 skips the duplicate check, so the same face and style is listed twice. It raises
    // Insertions but not the system count.
    EXPECT_TRUE(list_->Insert(make("Alpha", "Regular", -1, 1)));
    EXPECT_EQ(list_->Count(), 2u);
    EXPECT_EQ(list_->SystemFonts(), 1);
    EXPECT_EQ(list_->Insertions(), 2);
}

TEST_F(FontInsertion, EmptyListFindsNothingAndHasNoDefault)
{
    // With no entries there is no default to fall back on, so a failed lookup leaves null and
    // callers have to allow for it. The return values are the usual ones for a miss, -1 by name
    // and 0 by number.
    QZRef<TQZFont> found;
    EXPECT_EQ(list_->FindFont(TQZString63("Alpha"), -1, kQZStyleNotSet, 0, found), -1);
    EXPECT_EQ(found.Get(), nullptr);
    EXPECT_EQ(list_->FindNumber(0, found), 0);
    EXPECT_EQ(found.Get(), nullptr);
    EXPECT_EQ(list_->DefaultFont(), nullptr);
}

} // namespace

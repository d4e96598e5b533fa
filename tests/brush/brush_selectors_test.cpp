// The brush category and variant selectors over a small library of the
// test's own: the category cells from the icons, the variant cells with
// their pictures regenerated, the refresh of the selectors showing one
// category, the queries, the custom-palette commands, the remembered
// category and the pictures' size checks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "fileio/jpeg_file.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "script/palette_commands.h"
#include "shell/alerts.h"
#include "tests/brush/brush_prefs_fixture.h"
#include "toolkit/qz_string.h"
#include "toolkit/recorded_paths.h"

namespace brush_selectors_test {
namespace {

namespace fs = std::filesystem;
using Zemra::Lumarti::Commands::CCmdSetBrush;
using Zemra::Lumarti::Commands::CCustomPalCommand;

// Gives the count byte followed by the characters, with no closing zero: "Oils" becomes the five
// bytes 4, O, i, l, s. The count is a single byte, so `text` must not exceed 255 characters. Where
// a call is passed `counted(...).data()`, the vector lives only until that statement ends.
std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> out(text.size() + 1);
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// Takes the length from the first byte and reads that many characters after it. A null name
// becomes "(none)", so a cell without a name fails a comparison readably instead of crashing.
std::string text_of(const uint8_t* name)
{
    return name == nullptr ? "(none)" : std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// A solid JPEG of width x height pixels of `color`.
void write_jpeg(const fs::path& path, int32_t width, int32_t height, uint32_t color)
{
    const std::vector<uint32_t> pixels(size_t(width) * size_t(height), color);
    // A failed ASSERT leaves only this helper; the calling test runs on without the picture.
    ASSERT_EQ(jpeg_write_pixel_file(path.c_str(), width, height, pixels.data()), kJpegWriteDone) << path;
}

std::vector<std::string> cell_names(const CDropDownListControl& selector)
{
    // The names are gathered in cell order, so comparing the result checks the sorting as well as
    // the contents.
    std::vector<std::string> names;
    for (int16_t i = 0; i < selector.cell_count(); ++i)
        names.push_back(text_of(selector.GetCellName(i)));
    return names;
}

// A library "Test Brushes" in the brushes folder of a program folder of the
// test's own, current for the test; the selectors and the cell cache start
// empty and are emptied again afterwards. Alerts only beep, into the alert
// log.
class SelectorLibrary : public brush_prefs::BrushPrefsScreen {
  protected:
    void SetUp() override
    {
        BrushPrefsScreen::SetUp();
        set_alerts_silent(true);
        saved_program_folder_ = program_folder;
        // This has to come before brushes_folder_path, which works from the program folder: root_
        // must land inside the temporary folder.
        program_folder = ProgramFolder{scope_.volume(), scope_.dir()};
        TQZString1023 brushes;
        ASSERT_TRUE(brushes_folder_path(brushes));
        root_ = fs::path(brushes.Text()) / "Test Brushes";
        fs::create_directories(root_);
        // The globals are saved before anything below overwrites them. They are copied as raw
        // bytes, not as strings, so what lies after the counted characters comes back too.
        std::memcpy(saved_library_, current_library_name, sizeof saved_library_);
        std::memcpy(saved_category_, current_category_name, sizeof saved_category_);
        std::memcpy(saved_variant_name_, current_variant_name, sizeof saved_variant_name_);
        saved_variant_ = current_variant;
        saved_built_ = last_built_variant;
        saved_fixed_ = brush_fixed_parameters;
        // The name must match the last part of root_, since the library is found by its name. It
        // takes 13 bytes: the count 12 and the characters.
        const std::vector<uint8_t> library = counted("Test Brushes");
        std::memcpy(current_library_name, library.data(), library.size());
        // A zero count makes both names empty. Variant indexes count from one, so index 0 stands
        // for no variant.
        current_category_name[0] = 0;
        current_variant_name[0] = 0;
        current_variant_index = 0;
        // Done once the new library is current, so the next call to brush_selector or
        // variant_selector builds its cells from this library and not from an earlier test's.
        Forget();
    }
    void TearDown() override
    {
        // The selectors and the cache go while the test's library is still current, before the
        // globals they were filled from change back.
        Forget();
        // Selecting a variant loads it: the brush engine's parameters follow it.
        current_variant = saved_variant_;
        last_built_variant = saved_built_;
        brush_fixed_parameters = saved_fixed_;
        std::memcpy(current_library_name, saved_library_, sizeof saved_library_);
        // A test may leave a name whose count runs past its field.
        std::memcpy(current_category_name, saved_category_, sizeof saved_category_);
        std::memcpy(current_variant_name, saved_variant_name_, sizeof saved_variant_name_);
        program_folder = saved_program_folder_;
        // The base class goes last, in the reverse order of SetUp, because it closes the
        // preferences file.
        BrushPrefsScreen::TearDown();
    }
    // Both layers have to go: a selector keeps the cells it was filled with, and the cache would
    // hand the old list to a new selector. Tests also call this midway to make the next selector
    // read the disk again.
    static void Forget()
    {
        delete_brush_selector();
        delete_variant_selector();
        clear_variant_icon_cache();
    }

    // Makes the folder if it is not there yet and returns its path, so Variant can call it for
    // every file it writes. The folder alone gives no cell in the category selector; that takes an
    // icon.
    fs::path Category(const std::string& name)
    {
        fs::create_directories(root_ / name);
        return root_ / name;
    }
    // The icon lies beside the category's folder and shares its name, as Oils.jpg next to Oils.
    // The size is left to the caller so that a test can write one that must be refused.
    void Icon(const std::string& category, int32_t width, int32_t height)
    {
        write_jpeg(root_ / (category + ".jpg"), width, height, 0x336699);
    }
    // A variant's definition file, and its 30 x 30 dab icon unless told not to.
    void Variant(const std::string& category, const std::string& name, bool with_icon = true)
    {
        // Everything but the name stays zero. The name is copied with its count and without a
        // length check, so it must fit the variant_name field.
        BrushVariant variant{};
        const std::vector<uint8_t> counted_name = counted(name);
        std::memcpy(variant.variant_name, counted_name.data(), counted_name.size());
        // Category creates the folder while the path is being built, so it exists before either
        // file is written.
        TQZDynamicString path((Category(category) / (name + ".xml")).c_str());
        ASSERT_TRUE(write_variant_file(variant, path));
        // The .nib file holds ordinary JPEG data; only its extension differs from that of a
        // category icon.
        if (with_icon)
            write_jpeg(root_ / category / (name + ".nib"), 30, 30, 0x808080);
    }
    bool AlertShown(int16_t index) const
    {
        for (const AlertLogEntry& entry : alert_log())
            if (entry.list == kGeneralMessagesList && entry.index == index)
                return true;
        return false;
    }

    fs::path root_;
    uint8_t saved_library_[64] = {};
    uint8_t saved_category_[sizeof current_category_name] = {};
    uint8_t saved_variant_name_[sizeof current_variant_name] = {};
    // Selecting a variant, or making its picture, changes the engine's state, so these are kept
    // along with the names.
    BrushVariant saved_variant_, saved_built_;
    BrushFixedParameters saved_fixed_;
    ProgramFolder saved_program_folder_;
};

// ---- The category selector

TEST_F(SelectorLibrary, CategoriesComeOnlyFromIconsOfThirtyByThirty)
{
    // Folders and variants alone make no category.
    Variant("Oils", "Flat");
    // The selector is still made when there are no icons; it just has no cells.
    EXPECT_EQ(count_category_icons("jpg"), 0);
    ASSERT_NE(brush_selector(), nullptr);
    EXPECT_EQ(brush_selector()->cell_count(), 0);

    // Without this the empty selector made above would be returned again. The alert log is emptied
    // so that the count below covers this reading only.
    Forget();
    clear_alert_log();
    Icon("Oils", 30, 30);
    // Each of these two is one pixel too large in one direction, so a check of only the width or
    // only the height would let one through.
    Icon("Wide", 31, 30);
    Icon("Tall", 30, 31);
    std::ofstream(root_ / "Broken.jpg") << "not a picture";
    Icon("Upper", 30, 30);
    fs::rename(root_ / "Upper.jpg", root_ / "Upper.JPG"); // the extension test is exact
    // The count goes by file name alone: Oils, Wide, Tall and Broken make four, and Upper.JPG does
    // not match. Only when the cells are made are the pictures read, which leaves Oils.
    EXPECT_EQ(count_category_icons("jpg"), 4);
    ASSERT_NE(brush_selector(), nullptr);
    EXPECT_EQ(cell_names(*brush_selector()), std::vector<std::string>{"Oils"});
    // The two of a wrong size each say so, naming the category; an
    // unreadable file says nothing.
    int wrong = 0;
    for (const AlertLogEntry& entry : alert_log())
        if (entry.index == 630) {
            ++wrong;
            EXPECT_TRUE(entry.params[0] == "Wide" || entry.params[0] == "Tall") << entry.params[0];
        }
    EXPECT_EQ(wrong, 2);
    ASSERT_NE(brush_selector()->GetCellItem(0), nullptr);
}

TEST_F(SelectorLibrary, TheCategoryListIsServedFromTheCacheOnceRead)
{
    Icon("Oils", 30, 30);
    Variant("Oils", "Flat");
    ASSERT_NE(brush_selector(), nullptr);
    ASSERT_EQ(brush_selector()->cell_count(), 1);
    // A new icon is not seen while the cache holds the list, and is seen
    // once it is emptied.
    Icon("Acrylics", 30, 30);
    // UpdateCells by itself takes the list from the cache, so Acrylics must still be absent here.
    brush_selector()->UpdateCells();
    EXPECT_EQ(cell_names(*brush_selector()), std::vector<std::string>{"Oils"});
    clear_variant_icon_cache();
    brush_selector()->UpdateCells();
    // Acrylics comes first although it was written last: the cells are ordered by name. The extra
    // parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(cell_names(*brush_selector()), (std::vector<std::string>{"Acrylics", "Oils"}));
}

// ---- The variant selector

TEST_F(SelectorLibrary, AMissingIconIsWrittenAndTheCurrentVariantStays)
{
    Icon("Oils", 30, 30);
    Variant("Oils", "Alpha");
    Variant("Oils", "Beta", false);
    Variant("Oils", "Gamma");
    // Gamma is the third name in order, after Alpha and Beta, hence number 3 below.
    select_category_and_variant(counted("Oils").data(), counted("Gamma").data());
    ASSERT_EQ(text_of(current_variant_name), "Gamma");
    ASSERT_EQ(selected_variant_number(), 3);
    // The selection above may already have made the missing icon. Removing it and emptying the
    // cache ensures that the fill below has to write it; the removal does no harm if the file is
    // absent.
    fs::remove(root_ / "Oils" / "Beta.nib");
    clear_variant_icon_cache();

    CVariantSelector* variants = variant_selector();
    ASSERT_NE(variants, nullptr);
    fill_variant_selector(variants, counted("Oils").data());
    EXPECT_TRUE(fs::exists(root_ / "Oils" / "Beta.nib"));
    ASSERT_EQ(cell_names(*variants), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    for (int16_t i = 0; i < 3; ++i)
        EXPECT_NE(variants->GetCellItem(i), nullptr) << i;
    // Making Beta's picture loads Beta, so the fill has to bring Gamma back afterwards, in the
    // name and the index alike.
    EXPECT_EQ(text_of(current_variant_name), "Gamma");
    EXPECT_EQ(current_variant_index, 3);
    EXPECT_EQ(selected_variant_number(), 3);
}

// A category shown for the first time makes its variants' pictures, which
// loads each variant in turn: the variant it starts on is still the one its
// category data remembers, and the data still names it.
TEST_F(SelectorLibrary, AFirstChosenCategoryStartsOnItsRememberedVariant)
{
    Icon("Oils", 30, 30);
    Icon("Inks", 30, 30);
    Variant("Oils", "Flat");
    Variant("Oils", "Round");
    // None of the three has an icon, so showing Inks has to load each of them to draw it.
    Variant("Inks", "Brush", false);
    Variant("Inks", "Nib", false);
    Variant("Inks", "Pen", false);
    // Pen is the third variant by name, so starting on the first cell instead of the remembered
    // one would show up as Brush.
    ASSERT_TRUE(write_category_current_variant(counted("Inks").data(), counted("Pen").data()));
    select_category_and_variant(counted("Oils").data(), counted("Round").data());
    ASSERT_EQ(text_of(current_variant_name), "Round");

    select_brush_category(counted("Inks").data());
    EXPECT_TRUE(fs::exists(root_ / "Inks" / "Brush.nib"));
    EXPECT_EQ(text_of(current_variant_name), "Pen");
    EXPECT_EQ(current_variant_index, 3);
    // Read back through the category data, since loading the variants in turn could have
    // overwritten the remembered name there even with the right one current.
    uint8_t remembered[256] = {};
    ASSERT_TRUE(read_category_current_variant(counted("Inks").data(), remembered));
    EXPECT_EQ(text_of(remembered), "Pen");
}

TEST_F(SelectorLibrary, RefreshingACategoryRefillsOnlyTheSelectorsShowingIt)
{
    Icon("Oils", 30, 30);
    Icon("Inks", 30, 30);
    Variant("Oils", "Flat");
    Variant("Oils", "Round");
    Variant("Inks", "Pen");
    // These are two selectors of the test's own, apart from the shared one. The refresh is given
    // only a category name, so it has to find them itself.
    CVariantSelector oils(OktRect{}, nullptr, nullptr);
    CVariantSelector inks(OktRect{}, nullptr, nullptr);
    fill_variant_selector(&oils, counted("Oils").data());
    fill_variant_selector(&inks, counted("Inks").data());
    // Round is cell 1 now and becomes cell 2 once Blender sorts in ahead of it, so the refresh
    // must keep the selection by name and not by position.
    ASSERT_TRUE(oils.SelectCellByName(counted("Round").data()));

    Variant("Oils", "Blender");
    // Inks changes on disk as well. If its selector were refilled it would show Brush and Pen, so
    // finding Pen alone proves that it was left untouched.
    Variant("Inks", "Brush");
    clear_variant_icon_cache();
    refresh_variant_selectors_for_category(counted("Oils").data());
    EXPECT_EQ(cell_names(oils), (std::vector<std::string>{"Blender", "Flat", "Round"}));
    EXPECT_EQ(text_of(oils.GetCellName(oils.current_cell())), "Round");
    EXPECT_EQ(cell_names(inks), std::vector<std::string>{"Pen"});
    EXPECT_EQ(text_of(inks.category_name()), "Inks");
}

TEST_F(SelectorLibrary, VariantNumbersCountFromOne)
{
    Icon("Oils", 30, 30);
    Variant("Oils", "Flat");
    Variant("Oils", "Round");
    select_category_and_variant(counted("Oils").data(), counted("Round").data());
    ASSERT_EQ(variant_selector_count(), 2);
    EXPECT_EQ(selected_variant_number(), 2);
    CountedString name{};
    ASSERT_TRUE(get_selected_variant_name(name));
    EXPECT_EQ(text_of(name), "Round");
    ASSERT_TRUE(get_variant_name_at(1, name));
    EXPECT_EQ(text_of(name), "Flat");
    // With two variants the valid numbers are 1 and 2; these are the values just outside, and a
    // negative one. The 9 is a marker that shows whether a failed call wrote to the name.
    for (const int16_t out_of_range : {int16_t(0), int16_t(3), int16_t(-1)}) {
        name[0] = 9;
        EXPECT_FALSE(get_variant_name_at(out_of_range, name)) << out_of_range;
        EXPECT_EQ(name[0], 9) << "left as it was";
    }
    // No stroke previews are made here; indexes with bit 15 or past the end give none.
    for (const int16_t index : {int16_t(0), int16_t(2), int16_t(0x8000)})
        EXPECT_EQ(get_variant_stroke_preview(index), nullptr) << index;
}

TEST_F(SelectorLibrary, WithNoVariantsNothingIsCurrent)
{
    Icon("Empty", 30, 30);
    Category("Empty");
    CVariantSelector selector(OktRect{}, nullptr, nullptr);
    // The selector takes the category's name even though it gets no cells.
    fill_variant_selector(&selector, counted("Empty").data());
    EXPECT_EQ(selector.cell_count(), 0);
    EXPECT_EQ(text_of(selector.category_name()), "Empty");
}

// ---- Custom-palette commands

struct CommandWant {
    const char* category;
    const char* variant;
};

// Takes ownership of `made`. A null command also ends at the ASSERT, because the cast of a null
// pointer is null. The label is expected to equal the variant's name, even when that is empty.
void expect_command(CCustomPalCommand* made, const CommandWant& want, const std::string& library)
{
    std::unique_ptr<CCustomPalCommand> command(made);
    auto* set = dynamic_cast<CCmdSetBrush*>(command.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(text_of(set->library), library);
    EXPECT_EQ(text_of(set->name), want.category);
    EXPECT_EQ(text_of(set->variant), want.variant);
    EXPECT_EQ(text_of(set->label), want.variant);
}

TEST_F(SelectorLibrary, CommandsCarryTheVariantEachCategoryWouldSelect)
{
    Icon("Inks", 30, 30);
    Icon("Oils", 30, 30);
    Icon("Pastels", 30, 30);
    Variant("Inks", "Pen");
    Variant("Inks", "Nib");
    Variant("Oils", "Flat");
    Variant("Oils", "Round");
    Variant("Pastels", "Soft");
    // Inks remembers Pen; Pastels has no category data at all.
    ASSERT_TRUE(write_category_current_variant(counted("Inks").data(), counted("Pen").data()));
    // Three sources are set up: Oils is current and answers with the selected Round, Inks answers
    // from its category data, and Pastels, whose data is removed next, has an empty variant.
    select_category_and_variant(counted("Oils").data(), counted("Round").data());
    fs::remove(root_ / "Pastels" / "CategoryData.xml");
    const std::string library = text_of(current_library_name);

    CBrushSelector* categories = brush_selector();
    ASSERT_EQ(cell_names(*categories), (std::vector<std::string>{"Inks", "Oils", "Pastels"}));
    ASSERT_EQ(categories->current_cell(), 1);
    expect_command(categories->MakeCommand(1), {"Oils", "Round"}, library);
    expect_command(categories->MakeCommand(0), {"Inks", "Pen"}, library);
    expect_command(categories->MakeCommand(2), {"Pastels", ""}, library);
    // A variant's command names the cell asked for, not the selected one: cell 0 is Flat although
    // Round is current.
    expect_command(variant_selector()->MakeCommand(0), {"Oils", "Flat"}, library);
    // Cells count from zero, so 3 is the first index past the three categories, and 2 the first
    // past the two variants of Oils below.
    for (const int16_t invalid : {int16_t(3), int16_t(0x8000)})
        EXPECT_EQ(categories->MakeCommand(invalid), nullptr) << invalid;
    for (const int16_t invalid : {int16_t(2), int16_t(0x8000)})
        EXPECT_EQ(variant_selector()->MakeCommand(invalid), nullptr) << invalid;
}

// ---- The remembered category

TEST_F(SelectorLibrary, TheRememberedCategoryIsCutTo63AndSelectedAgain)
{
    const std::string long_name(70, 'x');
    const std::vector<uint8_t> name = counted(long_name);
    // Copies 64 bytes, the count and 63 characters; the count is then set to 70, more than was
    // copied.
    std::memcpy(current_category_name, name.data(), 64);
    current_category_name[0] = 70; // as a longer name would arrive
    save_brush_category_pref();
    // StoredOf closes and reopens the preferences file first, so this checks what reached the
    // disk. The record should be 64 bytes: a count of 63 and that many characters.
    const std::vector<Stored> stored = StoredOf(OktFourCC("MRUB"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, 1);
    EXPECT_EQ(stored[0].name, "MRUB");
    EXPECT_EQ(stored[0].bytes, counted(std::string(63, 'x')));

    Icon("Inks", 30, 30);
    Icon("Oils", 30, 30);
    Variant("Inks", "Pen");
    Variant("Oils", "Flat");
    // A length byte past the record reads only what the record holds.
    Remove(OktFourCC("MRUB"), 1);
    // The record is five bytes long but claims 200 characters; cut to the four present it reads
    // Oils. Oils is the second cell, so falling back to the first would give Inks and fail.
    Add(OktFourCC("MRUB"), 1, {200, 'O', 'i', 'l', 's'}, "MRUB");
    ASSERT_NE(brush_selector(), nullptr);
    EXPECT_EQ(text_of(brush_selector()->GetCellName(brush_selector()->current_cell())), "Oils");
}

// ---- Pictures and cells

struct PictureCase {
    // The file's size is given width first but the wanted size height first, matching the argument
    // orders of write_jpeg and read_selector_image.
    int32_t width, height;
    int16_t want_height, want_width;
    bool kept;
};
const PictureCase kPictureCases[] = {
    {30, 30, 30, 30, true},   {31, 30, 30, 30, false},   {30, 29, 30, 30, false},
    {151, 24, 24, 151, true}, {24, 151, 24, 151, false}, {150, 24, 24, 151, false},
};

TEST_F(SelectorLibrary, PicturesOfAnotherSizeAreRefusedBeforeTheirPixelsAreKept)
{
    for (const PictureCase& c : kPictureCases) {
        const fs::path path = root_ / "picture.jpg";
        write_jpeg(path, c.width, c.height, 0x808080);
        // Starts as the opposite of the expected answer, so read_selector_image must set it in
        // both cases and cannot pass by leaving it alone.
        bool wrong = !c.kept;
        PixelMapHandle map =
            read_selector_image(TQZDynamicString(path.c_str()), c.want_height, c.want_width, &wrong);
        EXPECT_EQ(map != nullptr, c.kept) << c.width << " x " << c.height;
        EXPECT_EQ(wrong, !c.kept) << c.width << " x " << c.height;
        if (map != nullptr) {
            OktRect bounds{};
            pixmap_get_bounds(map, &bounds);
            EXPECT_EQ(bounds, (OktRect{0, 0, c.want_height, c.want_width}));
            const auto* pixels = reinterpret_cast<const uint32_t*>(*map + sizeof(PixelMapHeader));
            // Checks the first and the last pixel, index 899 for a 30 x 30 picture, in the three
            // low bytes. JPEG is lossy, so each may be off by 2.
            for (const size_t at : {size_t(0), size_t(c.want_height) * size_t(c.want_width) - 1})
                for (const int shift : {0, 8, 16})
                    EXPECT_NEAR(int(pixels[at] >> shift & 0xFF), 0x80, 2);
            // The map belongs to the caller, which must dispose of it.
            OktDisposeHandle(map);
        }
    }
    // Starts true, so the call has to clear it when there is no file to measure.
    bool wrong = true;
    EXPECT_EQ(read_selector_image(TQZDynamicString((root_ / "none.jpg").c_str()), 30, 30, &wrong), nullptr);
    EXPECT_FALSE(wrong) << "a missing file is no wrong size";
}

TEST(VariantCell, CloneCopiesBothPicturesAndTheName)
{
    CVariantSelector::CVariantCellInfo cell;
    cell.picture = pixmap_new(30, 30);
    cell.stroke_preview = pixmap_new(24, 151);
    ASSERT_NE(cell.picture, nullptr);
    ASSERT_NE(cell.stroke_preview, nullptr);
    // The two pictures get different fill bytes, so a clone that mixed them up would fail the
    // comparisons below.
    std::memset(*cell.picture + sizeof(PixelMapHeader), 0x11, 30 * 30 * 4);
    std::memset(*cell.stroke_preview + sizeof(PixelMapHeader), 0x22, 24 * 151 * 4);
    const std::vector<uint8_t> name = counted("Round");
    std::memcpy(cell.name, name.data(), name.size());

    std::unique_ptr<CDropDownListControl::CellInfo> copy(cell.Clone());
    auto* variant = dynamic_cast<CVariantSelector::CVariantCellInfo*>(copy.get());
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(text_of(variant->name), "Round");
    ASSERT_NE(variant->picture, nullptr);
    ASSERT_NE(variant->stroke_preview, nullptr);
    // The handles must differ while the contents match: the copy has pictures of its own and does
    // not share the original's.
    EXPECT_NE(variant->picture, cell.picture);
    EXPECT_NE(variant->stroke_preview, cell.stroke_preview);
    // An 8-byte header and four bytes a pixel: 8 + 24 * 151 * 4 = 14504 bytes. Comparing the whole
    // block covers the header along with the pixels.
    EXPECT_EQ(OktGetHandleSize(variant->stroke_preview), 8 + 24 * 151 * 4);
    EXPECT_EQ(std::memcmp(*variant->stroke_preview, *cell.stroke_preview, 8 + 24 * 151 * 4), 0);
    EXPECT_EQ(std::memcmp(*variant->picture, *cell.picture, 8 + 30 * 30 * 4), 0);
}

TEST(VariantSelectorViews, TheVariantViewHasItsOwnMetrics)
{
    CVariantSelector selector(OktRect{}, nullptr, nullptr);
    EXPECT_EQ(selector.selector_id(), kSelectorVariant);
    EXPECT_EQ(selector.metrics(kViewModeVariants), (ViewMetrics{175, 29, 5, 1}));
    EXPECT_EQ(selector.metrics(kViewModeList), (ViewMetrics{175, 21, 6, 1}));
    // SetViewMode returns the mode it took; the category selector below answers 0 for the view it
    // does not have.
    EXPECT_EQ(selector.SetViewMode(kViewModeVariants), kViewModeVariants);
    CBrushSelector categories(OktRect{}, nullptr, nullptr);
    EXPECT_EQ(categories.selector_id(), kSelectorBrush);
    EXPECT_EQ(categories.SetViewMode(kViewModeVariants), 0) << "only the variant selector has the view";
}

} // namespace
} // namespace brush_selectors_test

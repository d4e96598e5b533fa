// The weave library: its name forms, opening it, finding and storing weaves
// (names confined, a body of exactly 6,420 bytes, the new weave written
// before the old one goes), the icons weave_mover keeps in step, the
// selector's choice and what it records, and the two script tokens.
#include "layers/fill_source.h"
#include "materials/weave_library.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "materials/library_defaults.h"
#include "materials/weave_commands.h"
#include "materials/weave_record.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"
#include "raster/tile_store.h"
#include "script/player.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/file_open_queue.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "tests/materials/resource_library_fixture.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/file_types.h"

namespace weave_library_test {

using namespace recorder_test;
using resource_library_test::text;

using Stored = std::vector<uint8_t>;

// The default weave in its stored form, with a fibre type and a warp width
// of the test's choosing so that weaves can be told apart.
Stored stored_weave(int16_t fiber = kWeaveFlat, int16_t warp_width = 2)
{
    // The bytes come from the program's own writer, so tests compare whole stored bodies without
    // spelling out the format. The record is only a stopover and is freed here.
    WeaveRecord* weave = new_weave();
    EXPECT_NE(weave, nullptr);
    weave->fiber_type = fiber;
    weave->warp_width = warp_width;
    std::array<uint8_t, kWeaveResourceSize> bytes{};
    weave_to_resource(*weave, bytes);
    free_weave(weave);
    return Stored(bytes.begin(), bytes.end());
}

// No weave library is open at the start.
class WeaveLibraryTest : public resource_library_test::ResourceLibraryTest {
  protected:
    // The base fixture gets the weave library's file type and creator, which make_library() needs
    // to produce files of the right kind.
    WeaveLibraryTest() : ResourceLibraryTest(kWeaveLibraryFileType, kWeaveLibraryCreator) {}
    void TearDown() override
    {
        // The weave library is closed while the base fixture is still standing, before its own
        // tear-down runs.
        close_weave_library_for_exit();
        ResourceLibraryTest::TearDown();
    }

    // Adds a resource of `type` with the bytes to an open file.
    static void add(int16_t file, OktResType type, int16_t id, const char* name, const Stored& bytes)
    {
        // Resource calls work on the current file, so it is switched for the work and put back;
        // otherwise later lookups in the test would go to the wrong file.
        const int16_t saved = OktCurResFile();
        OktUseResFile(file);
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        // From here the handle belongs to the resource file. It is therefore released as a
        // resource below, and only after the bytes have been written out.
        OktAddResource(h, type, id, Counted(name));
        OktWriteResource(h);
        OktUpdateResFile(file);
        OktReleaseResource(h);
        OktUseResFile(saved);
    }
    static void add_weave(int16_t file, int16_t id, const char* name, const Stored& bytes = stored_weave())
    {
        add(file, kWeaveLibraryResType, id, name, bytes);
    }
    // The stored bytes of the resource `name` of `type` in `file`.
    static Stored bytes_of(int16_t file, OktResType type, const char* name)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(file);
        // This looks in the one current file, so a resource of the same name in another open file
        // cannot answer. A name that is not there gives empty bytes, which equal no stored weave.
        OktHandle h = OktGet1NamedResource(type, Counted(name));
        Stored bytes;
        if (h != nullptr) {
            bytes.assign(*h, *h + OktSizeResource(h));
            OktReleaseResource(h);
        }
        OktUseResFile(saved);
        return bytes;
    }
    bool store(const char* library, const char* weave, const Stored& body)
    {
        // With false the call stores the body. It answers true when the weave is in the library
        // afterwards, including when the name was there already and the body went unused.
        return load_weave_from_library(false, Counted(library), volume_, folder_, Counted(weave), body);
    }
    bool holds(const char* library, const char* weave)
    {
        // With true the call only asks whether the weave is there, so the empty body is never
        // stored.
        return load_weave_from_library(true, Counted(library), volume_, folder_, Counted(weave), {});
    }
    int16_t open_file(const char* name) const
    {
        // The caller closes the file, unless it is also the open weave library; -1 means it did
        // not open.
        return OktHOpenResFile(volume_, folder_, Counted(name), kOktResReadWrite);
    }
    // A library file `name` holding the weaves, made current with icons.
    void open_library_with(const char* name, const std::vector<std::pair<const char*, Stored>>& weaves)
    {
        const int16_t file = make_library(name);
        ASSERT_NE(file, -1);
        // Ids rise in the order given, so the first weave becomes cell 0 and tests can choose
        // weaves by their place in the list.
        int16_t id = 2000;
        for (const auto& [weave, bytes] : weaves)
            add_weave(file, id++, weave, bytes);
        OktCloseResFile(file);
        ASSERT_TRUE(open_weave_library_file(Counted(name), volume_, folder_));
        // The selector is built from icons, not from weaves, so the icons must be made before it
        // is refreshed. The other way round the new weaves would not be listed.
        weave_mover();
        refresh_weave_selector();
    }
};

// ---- Name forms

struct NameCase {
    const char* name;
    // The form canonical_library_name() gives, used in scripts.
    const char* recorded;
    // The form library_file_name() gives, used to find the file in a folder.
    const char* file;
};
const NameCase kNameCases[] = {
    // The preferences file (list 3/8) is recorded as 3/7; 3/7 is looked up
    // as the preferences file itself, with no extension.
    {"Lumarti8 Prefs.rsr", "Lumarti8 Gradations", "Lumarti8 Prefs.rsr.WEV"},
    {"Lumarti8 Gradations", "Lumarti8 Gradations", "Lumarti8 Prefs.rsr"},
    // The two aliases: 35 recorded as 34, 37 as 36.
    {"Lumarti8 Weaves.wev", "Lumarti8 Weaves", "Lumarti8 Weaves.wev"},
    {"Lumarti8 Weaves", "Lumarti8 Weaves", "Lumarti8 Weaves.wev"},
    {"Lumarti7 Weaves.wev", "Lumarti7 Weaves", "Lumarti7 Weaves.wev"},
    // Case is ignored, and only a file name is put into its recorded form.
    {"lumarti7 weaves", "lumarti7 weaves", "Lumarti7 Weaves.wev"},
    // Any other name is recorded as it is and looked up with the extension.
    {"Mine", "Mine", "Mine.WEV"},
    {"Mine.wev", "Mine.wev", "Mine.wev"},
    {"Mine.txt", "Mine.txt", "Mine.txt.WEV"},
};

TEST_F(WeaveLibraryTest, NamesAreRecordedAndLookedUpInTheirTwoForms)
{
    for (const NameCase& c : kNameCases) {
        // Both functions rewrite the counted string in place and may lengthen it, so the buffer
        // has full size and is filled again from the original before the second call. The copied
        // length is the characters plus the length byte.
        uint8_t name[256] = {};
        std::memcpy(name, Counted(c.name), std::strlen(c.name) + 1);
        library_file_name(name);
        EXPECT_EQ(text(name), c.file) << c.name;
        std::memcpy(name, Counted(c.name), std::strlen(c.name) + 1);
        canonical_library_name(name);
        EXPECT_EQ(text(name), c.recorded) << c.name;
    }
}

// ---- Opening

TEST_F(WeaveLibraryTest, ALibraryThatDoesNotOpenLeavesThePreviousOneWithAlert313)
{
    ASSERT_NE(make_library("One.WEV"), -1);
    ASSERT_TRUE(open_weave_library_file(Counted("One.WEV"), volume_, folder_));
    const int16_t one = weave_library_refnum();
    // The log is emptied after the successful opening, so the alert found below can only come from
    // the three refused names.
    clear_alert_log();
    for (const char* name : {"Missing.WEV", "../One.WEV", "sub/One.WEV"}) {
        EXPECT_FALSE(open_weave_library_file(Counted(name), volume_, folder_)) << name;
        EXPECT_EQ(weave_library_refnum(), one) << name;
        EXPECT_EQ(text(weave_library_name()), "One.WEV") << name;
    }
    EXPECT_TRUE(alerted(kAlertWeaveLibraryNotOpened));
    // A weave library handed to the program becomes the weave library.
    ASSERT_NE(make_library("Handed.WEV"), -1);
    FileOpenEntry handed{volume_, folder_, {}};
    // Eleven bytes are the length byte and the ten characters of "Handed.WEV".
    std::memcpy(handed.name, Counted("Handed.WEV"), 11);
    uint8_t print_pending = 0;
    const OktFileTypeEntry* saved_types = OktGetFileTypeTable();
    OktSetFileTypeTable(g_fileTypeTable, nullptr); // types by extension, as the program runs
    open_file_by_type(handed, false, &print_pending);
    OktSetFileTypeTable(saved_types, nullptr);
    EXPECT_EQ(text(weave_library_name()), "Handed.WEV");
    // The preferences file by its file name, whatever folder is given.
    ASSERT_TRUE(open_weave_library_file(Counted("Lumarti8 Prefs.rsr"), 0, 0));
    // The answer is the reference number of the preferences file that is already open, which is
    // why the folder of 0 and 0 does not matter.
    EXPECT_EQ(weave_library_refnum(), prefs_file_refnum);
}

// ---- Finding and storing

TEST_F(WeaveLibraryTest, AStoredBodyCreatesItsLibraryWithAWeaveIdOf1024OrMore)
{
    // Another library is open throughout, so that storing into "Fresh" can be seen not to replace
    // it.
    ASSERT_NE(make_library("Other.WEV"), -1);
    ASSERT_TRUE(open_weave_library_file(Counted("Other.WEV"), volume_, folder_));
    EXPECT_FALSE(holds("Fresh", "Twill")) << "check mode creates nothing";
    EXPECT_FALSE(exists("Fresh.WEV"));
    // Fibre type and width both differ from the default, so the comparison below would notice a
    // default weave stored in place of this body.
    const Stored body = stored_weave(kWeaveShaded, 4);
    ASSERT_TRUE(store("Fresh", "Twill", body));
    ASSERT_TRUE(exists("Fresh.WEV"));
    EXPECT_TRUE(holds("Fresh", "Twill"));
    EXPECT_FALSE(holds("Fresh", "Plain"));
    ASSERT_TRUE(store("Fresh", "Plain", stored_weave()));
    const int16_t file = open_file("Fresh.WEV");
    ASSERT_NE(file, -1);
    const auto weaves = items(file, kWeaveLibraryResType);
    ASSERT_EQ(weaves.size(), 2u);
    for (const auto& [id, name] : weaves)
        EXPECT_GE(id, 1024) << name;
    EXPECT_EQ(bytes_of(file, kWeaveLibraryResType, "Twill"), body);
    EXPECT_TRUE(items(file, kWeaveIconResType).empty()) << "the next weave_mover makes the icons";
    OktCloseResFile(file);
    // Opening a file that is already open answers its existing reference number, and this
    // comparison relies on that.
    EXPECT_EQ(weave_library_refnum(), open_file("Other.WEV")) << "the open library stays open";
}

TEST_F(WeaveLibraryTest, ABodyForANameTheLibraryHoldsChangesNothingAndSucceeds)
{
    // The two bodies differ, so the stored bytes tell which one won. The second call still answers
    // true because a weave of that name is there.
    const Stored first = stored_weave(kWeaveFlat, 2);
    ASSERT_TRUE(store("Mine", "Twill", first));
    EXPECT_TRUE(store("Mine", "Twill", stored_weave(kWeaveShaded, 5)));
    const int16_t file = open_file("Mine.WEV");
    EXPECT_EQ(items(file, kWeaveLibraryResType).size(), 1u);
    EXPECT_EQ(bytes_of(file, kWeaveLibraryResType, "Twill"), first);
    OktCloseResFile(file);
}

TEST_F(WeaveLibraryTest, OnlyAWholeSoundBodyIsStored)
{
    const Stored whole = stored_weave();
    Stored no_shafts = whole;
    // Offsets 4108 and 4109 hold the shaft count, high byte first. The size stays right, so only a
    // check of the contents can refuse this body.
    no_shafts[4108] = 0;
    no_shafts[4109] = 0;
    Stored over = whole;
    over.push_back(0);
    const std::pair<const char*, Stored> bodies[] = {
        {"one byte short", Stored(whole.begin(), whole.end() - 1)},
        {"one byte over", over},
        {"empty", Stored{}},
        {"no shafts", no_shafts},
    };
    // None of the bodies may create the library, so one look for the file after the loop covers
    // all four.
    for (const auto& [label, body] : bodies)
        EXPECT_FALSE(store("Fresh", "Twill", body)) << label;
    EXPECT_FALSE(exists("Fresh.WEV")) << "a refused body creates no library";
}

TEST_F(WeaveLibraryTest, ALibraryNameFromOutsideIsANameInTheFolderNeverAPath)
{
    // The subfolder really exists, so "sub/Inside" would work as a path if the name were not
    // refused; a failure here cannot come from a folder that is not there.
    std::filesystem::create_directory(dir_ / "sub");
    for (const char* name : {"../Escaped", "sub/Inside", "/tmp/Rooted"}) {
        EXPECT_FALSE(store(name, "Twill", stored_weave())) << name;
        // Asking is confined in the same way as storing.
        EXPECT_FALSE(holds(name, "Twill")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/../Escaped.WEV"));
    EXPECT_FALSE(exists("sub/Inside.WEV"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/Rooted.WEV"));
}

TEST_F(WeaveLibraryTest, TheRecordedNameOfThePreferencesFindsItsWeavesWithoutAnExtension)
{
    // The weave goes straight into the preferences file. "Lumarti8 Gradations" is looked up as
    // "Lumarti8 Prefs.rsr", so it is found there and no file of the recorded name appears.
    add_weave(prefs_file_refnum, 1500, "Kept");
    EXPECT_TRUE(holds("Lumarti8 Gradations", "Kept"));
    EXPECT_FALSE(holds("Lumarti8 Gradations", "Other"));
    EXPECT_FALSE(exists("Lumarti8 Gradations.WEV"));
}

// ---- Icons and the selector

TEST_F(WeaveLibraryTest, WeavesWithoutIconsAreOfferedOnlyOnceWeaveMoverMadeTheirIcons)
{
    // Two weaves without icons and one icon without a weave: weave_mover() has to make two and
    // remove one.
    const int16_t file = make_library("Icons.WEV");
    add_weave(file, 1300, "Plain");
    add_weave(file, 1301, "Shaded", stored_weave(kWeaveShaded));
    // An icon whose weave is gone.
    add(file, kWeaveIconResType, 1399, "Gone", Stored(8 + 30 * 30 * 4, 0));
    OktCloseResFile(file);
    ASSERT_TRUE(open_weave_library_file(Counted("Icons.WEV"), volume_, folder_));
    refresh_weave_selector();
    ASSERT_NE(weave_selector(), nullptr);
    // The selector goes by icons alone, so before weave_mover() it offers a cell with no weave
    // behind it and leaves out both real weaves.
    EXPECT_EQ(weave_selector()->cell_count(), 1) << "only the orphan icon is a cell";
    weave_mover();
    refresh_weave_selector();
    const auto icons = items(weave_library_refnum(), kWeaveIconResType);
    const std::vector<std::pair<int16_t, std::string>> want = {{1300, "Plain"}, {1301, "Shaded"}};
    EXPECT_EQ(icons, want) << "each weave's icon has its id and name; the orphan is gone";
    ASSERT_EQ(weave_selector()->cell_count(), 2);
    EXPECT_EQ(text(weave_selector()->GetCellName(1)), "Shaded");
    // An icon is a 30 x 30 pixel map in file order: its bounds, then the pixels.
    const Stored icon = bytes_of(weave_library_refnum(), kWeaveIconResType, "Plain");
    ASSERT_EQ(icon.size(), 8u + 30 * 30 * 4);
    // The bounds are four 16-bit numbers, high byte first: top 0, left 0, bottom 30, right 30.
    // With 900 pixels of 4 bytes the whole icon takes 3,608 bytes.
    EXPECT_EQ(Stored(icon.begin(), icon.begin() + 8), Stored({0, 0, 0, 0, 0, 30, 0, 30}));
    PixelMapHandle cell = weave_selector()->GetCellItem(0);
    ASSERT_NE(cell, nullptr);
    // In memory the cell is a pixel map with its full header, so the pixels start behind that and
    // not after the 8 bytes of the stored form.
    const auto* pixels = reinterpret_cast<const uint32_t*>(*cell + sizeof(PixelMapHeader));
    bool dark = false, light = false;
    for (int i = 0; i < 30 * 30; ++i) {
        // The mask drops the top byte, which is not part of the colour. One pixel near black and
        // one near white are enough, so the exact drawing may change.
        dark = dark || (pixels[i] & 0xFFFFFF) < 0x404040;
        light = light || (pixels[i] & 0xFFFFFF) > 0xC0C0C0;
    }
    EXPECT_TRUE(dark && light) << "the icon shows the black warp and the white weft";
}

// The program's resources hold its weaves; the first start copies them into
// the empty preferences file, draws their icons and leaves one current.
TEST_F(WeaveLibraryTest, AFirstStartGetsTheShippedWeavesWithTheirIconsAndLeavesTheChoiceToTheSelector)
{
    ASSERT_TRUE(open_weave_library_from_prefs());
    const auto weaves = items(prefs_file_refnum, kWeaveLibraryResType);
    ASSERT_GE(weaves.size(), 2u);
    EXPECT_EQ(weaves.front(), (std::pair<int16_t, std::string>{1024, "Twill"}));
    // Ids and names are both compared, so an icon that could not be drawn or that got another id
    // fails here.
    EXPECT_EQ(items(prefs_file_refnum, kWeaveIconResType), weaves) << "every shipped weave reads and draws";
    for (const auto& [id, name] : weaves) {
        // read_weave() hands over a record of its own, which the loop frees; it does not become
        // the current weave.
        WeaveRecord* weave = read_weave(prefs_file_refnum, Counted(name.c_str()));
        ASSERT_NE(weave, nullptr) << name;
        EXPECT_GT(weave->warp.length, 0) << name;
        EXPECT_GT(weave->weft.length, 0) << name;
        EXPECT_GT(weave->warp.color_length, 0) << name;
        EXPECT_GT(weave->weft.color_length, 0) << name;
        free_weave(weave);
    }
    // Drawing the icons made each current in turn; start-up leaves none, and
    // the selector's first choice is current without becoming the fill source.
    EXPECT_EQ(current_weave(), nullptr);
    EXPECT_FALSE(weave_loaded());
    // Taken before the refresh, to show that the selector's automatic first choice leaves the fill
    // source alone.
    const int16_t source = get_fill_source();
    refresh_weave_selector();
    ASSERT_NE(weave_selector(), nullptr);
    EXPECT_NE(current_weave(), nullptr);
    EXPECT_TRUE(weave_loaded());
    EXPECT_EQ(get_fill_source(), source);
    // A later start finds its weaves and copies nothing again.
    close_weave_library_for_exit();
    ASSERT_TRUE(open_weave_library_from_prefs());
    // Copying a second time would add weaves or change ids, and either would make the lists
    // differ.
    EXPECT_EQ(items(prefs_file_refnum, kWeaveLibraryResType), weaves);
    close_weave_library_for_exit();
}

TEST_F(WeaveLibraryTest, ChoosingACellMakesItsWeaveCurrentAndRecordsOneWeavingRecord)
{
    open_library_with("Pick.WEV",
                      {{"Plain", stored_weave(kWeaveFlat, 2)}, {"Wide", stored_weave(kWeaveShaded, 5)}});
    ASSERT_EQ(weave_selector()->cell_count(), 2);
    // Opening the library already made a first choice in the selector. What that left in the
    // recorder is dropped, so that only the call below is measured.
    recorded_.got.clear();
    set_weave(1);
    ASSERT_NE(current_weave(), nullptr);
    EXPECT_EQ(text(current_weave_name()), "Wide");
    EXPECT_EQ(current_weave()->fiber_type, kWeaveShaded);
    EXPECT_EQ(current_weave()->warp_width, 5);
    EXPECT_TRUE(weave_loaded());
    // Pitch 5 + 1 = 6 and width 5: the sliders follow the weave.
    EXPECT_EQ(weave_sliders().h_scale, 6 << 16);
    // Header (token 108, length 8 + 10 + 6), "Pick.WEV" padded, "Wide" padded.
    EXPECT_EQ(recorded_.got, hex("006C 0000 00000018 08 5069636B2E574556 00 04 57696465 00"));
    recorded_.got.clear();
    // Two cells have the indexes 0 and 1, so 2 is the first one past the end.
    set_weave(2);
    EXPECT_TRUE(recorded_.got.empty()) << "an index out of range does nothing";
    EXPECT_EQ(text(current_weave_name()), "Wide");
}

TEST_F(WeaveLibraryTest, AWeaveThatCannotBeReadKeepsTheCurrentOne)
{
    Stored damaged = stored_weave();
    // The treadle count is stored high byte first, so 0x7F here makes it at least 0x7F00 = 32512.
    damaged[4110] = 0x7F; // treadles far past 32
    open_library_with("Mixed.WEV", {{"Good", stored_weave(kWeaveShaded, 3)}});
    // A damaged weave with an icon of its own.
    add_weave(weave_library_refnum(), 1900, "Bad", damaged);
    // The icon is added by hand because the selector lists icons only; without it the damaged
    // weave could not be chosen at all.
    add(weave_library_refnum(), kWeaveIconResType, 1900, "Bad", Stored(8 + 30 * 30 * 4, 0));
    refresh_weave_selector();
    ASSERT_TRUE(weave_selector()->SelectCellByName(Counted("Good")));
    weave_selector()->SyncSelection();
    WeaveRecord* good = current_weave();
    ASSERT_NE(good, nullptr);
    recorded_.got.clear();
    ASSERT_TRUE(weave_selector()->SelectCellByName(Counted("Bad")));
    weave_selector()->SyncSelection();
    // The pointers are compared: the very same record must remain, not a fresh copy of it.
    EXPECT_EQ(current_weave(), good);
    EXPECT_EQ(text(current_weave_name()), "Good");
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(WeaveLibraryTest, SavingOverANameLeavesOneWeaveWithANewIdAndANewIcon)
{
    open_library_with("Save.WEV", {{"Twill", stored_weave(kWeaveFlat, 2)}});
    const int16_t file = weave_library_refnum();
    // The id is noted before saving. The new weave is written while the old one is still in the
    // file, so the two cannot share an id and the old one is not reused.
    const int16_t old_id = items(file, kWeaveLibraryResType).at(0).first;
    set_weave(0);
    ASSERT_NE(current_weave(), nullptr);
    current_weave()->warp_width = 7;
    // The expected bytes are taken from the changed record before it is stored, so the check does
    // not depend on what saving does to the current weave.
    std::array<uint8_t, kWeaveResourceSize> expected{};
    weave_to_resource(*current_weave(), expected);
    ASSERT_TRUE(store_current_weave(Counted("Twill")));
    weave_mover();
    const auto weaves = items(file, kWeaveLibraryResType);
    ASSERT_EQ(weaves.size(), 1u);
    EXPECT_NE(weaves[0].first, old_id);
    EXPECT_EQ(weaves[0].second, "Twill");
    EXPECT_EQ(bytes_of(file, kWeaveLibraryResType, "Twill"), Stored(expected.begin(), expected.end()));
    const auto icons = items(file, kWeaveIconResType);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0], weaves[0]) << "the icon has the new weave's id";
    EXPECT_FALSE(store_current_weave(Counted(""))) << "a weave needs a name";
}

// Save Weave: dialog 5 holds the current weave's name; OK with the name of a
// weave the library holds asks (alert 190, answered 1: replace) and saves.
TEST_F(WeaveLibraryTest, SaveWeaveAsksForTheNameAndListsTheSavedWeave)
{
    open_library_with("Dialog.WEV", {{"Twill", stored_weave()}, {"Other", stored_weave(kWeaveShaded)}});
    set_weave(0);
    ASSERT_NE(current_weave(), nullptr);
    current_weave()->warp_gap = 4;
    // OK is pressed without typing, so the name stays "Twill", that of the current weave, and the
    // save becomes a replacement.
    window_test::Script script({[] { window_test::click_dialog_item(1); }});
    save_weave();
    EXPECT_EQ(window_test::Script::played(), 1u);
    const int16_t file = weave_library_refnum();
    // Still two weaves and two icons: the old "Twill" is gone, and save_weave() has brought the
    // icons into step without a call to weave_mover() here.
    EXPECT_EQ(items(file, kWeaveLibraryResType).size(), 2u);
    EXPECT_EQ(items(file, kWeaveIconResType).size(), 2u);
    const Stored saved = bytes_of(file, kWeaveLibraryResType, "Twill");
    ASSERT_EQ(saved.size(), kWeaveResourceSize);
    EXPECT_EQ(saved[6] << 8 | saved[7], 4) << "the warp gap at offset 6";
    // The saved weave has a new id and may sit at another place in the list, so its cell is found
    // through the selection and not by a fixed index.
    EXPECT_EQ(text(weave_selector()->GetCellName(weave_selector()->current_cell())), "Twill");
}

// Dialog 5: the name field starts with the given name, all selected; OK
// with an empty field or a name over 31 characters keeps the dialog up (the
// long one with alert 335); Cancel answers false.
TEST_F(WeaveLibraryTest, TheNameDialogTakesOneTo31Characters)
{
    const auto field_text = [] {
        // The dialog is fetched afresh inside each step, because it exists only while
        // weave_name_dialog() is running. Item 3 is the name field.
        auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
        uint8_t typed[256] = {};
        OktGetDialogItemText(dialog_item_handle(dialog, 3), typed);
        return text(typed);
    };
    const auto set_field = [](const std::string& value) {
        auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
        OktSetDialogItemText(dialog_item_handle(dialog, 3), Counted(value));
    };
    struct DialogCase {
        const char* label;
        std::string typed;
        bool confirmed;
        // Null means the answer is the typed text itself. After Cancel it is the name passed in,
        // unchanged.
        const char* name; // what the dialog answers
        bool too_long;
    };
    const DialogCase cases[] = {
        {"kept", "Twill", true, "Twill", false},
        {"renamed", "Broken Twill", true, "Broken Twill", false},
        {"31 characters", std::string(31, 'w'), true, nullptr, false},
        {"32 characters, then cancelled", std::string(32, 'w'), false, "Twill", true},
        {"empty, then cancelled", "", false, "Twill", false},
    };
    for (const DialogCase& c : cases) {
        clear_alert_log();
        std::string shown;
        std::vector<std::function<void()>> steps = {[&] {
            shown = field_text();
            set_field(c.typed);
            window_test::click_dialog_item(1);
        }};
        // A refused OK leaves the dialog waiting, so those cases need a second step to cancel it.
        // All steps having been played shows that the dialog was still up for the second.
        if (!c.confirmed)
            steps.push_back([] { window_test::click_dialog_item(2); });
        window_test::Script script(steps);
        // One byte for the length and room for the longest name. The 6 bytes copied are the length
        // and the five letters of "Twill".
        uint8_t name[kWeaveNameLimit + 1] = {};
        std::memcpy(name, Counted("Twill"), 6);
        EXPECT_EQ(weave_name_dialog(name), c.confirmed) << c.label;
        EXPECT_EQ(window_test::Script::played(), steps.size()) << c.label << ": OK kept the dialog up";
        EXPECT_EQ(shown, "Twill") << c.label;
        EXPECT_EQ(text(name), c.name != nullptr ? std::string(c.name) : c.typed) << c.label;
        EXPECT_EQ(alerted(kAlertWeaveNameTooLong), c.too_long) << c.label;
    }
}

TEST_F(WeaveLibraryTest, StartingARecordingRecordsTheCurrentWeave)
{
    open_library_with("State.WEV", {{"Plain", stored_weave()}});
    set_weave(0);
    // This recording gets a sink of its own, so its start is seen apart from what the fixture's
    // recorder holds.
    ByteSink one;
    Session* session = open_recording_target(&one);
    ASSERT_NE(session, nullptr);
    record_material_libraries_to(session);
    close_recording_target(session);
    // "State.WEV" with its length byte fills 10 bytes and "Plain" fills 6, both even, so neither
    // is padded: 8 + 10 + 6 = 24 = 0x18.
    const Bytes weaving = hex("006C 0000 00000018 09 53746174652E574556 05 506C61696E");
    // The record is searched for because other material libraries may be written before or after
    // it.
    EXPECT_NE(std::search(one.got.begin(), one.got.end(), weaving.begin(), weaving.end()), one.got.end());
}

// ---- Script tokens

const TextCase kTokenText[] = {
    {"weaving_preferences_library", "weaving \"Lumarti8 Prefs.rsr\" \"Plain\"",
     "006C 0000 00000022 13 4C756D61727469382047726164617469 6F6E73 05 506C61696E",
     "weaving \"Lumarti8 Gradations\" \"Plain\"\n"},
    {"weaving_other_library", "weaving \"Mine.WEV\" \"Twill\"",
     "006C 0000 00000018 08 4D696E652E574556 00 05 5477696C6C", "weaving \"Mine.WEV\" \"Twill\"\n"},
};

class WeaveTokenText : public WeaveLibraryTest, public testing::WithParamInterface<TextCase> {};

TEST_P(WeaveTokenText, ParsePrintAndParseAgain)
{
    // The first case does not print back as it was typed: the file name "Lumarti8 Prefs.rsr" goes
    // into the token in its recorded form. Its length is 8 + 20 + 6 = 34 = 0x22.
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, WeaveTokenText, testing::ValuesIn(kTokenText), text_case_name);

TEST_F(WeaveLibraryTest, AWeaveBodyOf100BytesPrintsAs64And36Bytes)
{
    std::string line = "weave_body \"Mine\" \"Twill\" size 100\n  hex_data  ";
    // A printed line carries at most 64 bytes, so 100 bytes make one full line and one of 36. The
    // text is built in just that layout because the print must match it exactly.
    for (int i = 0; i < 64; ++i)
        line += "AB";
    line += "\n  hex_data  ";
    for (int i = 0; i < 36; ++i)
        line += "CD";
    line += "\n";
    const Bytes token = import_text(line);
    // The token's length is 10 + 12 + 100 = 122 = 0x7A, and the 000C that ends the header equals
    // the 12 bytes of the two padded names.
    ASSERT_FALSE(token.empty());
    // 10 + "Mine" padded (6) + "Twill" padded (6) + 100.
    EXPECT_EQ(Bytes(token.begin(), token.begin() + 10), hex("00A8 0000 0000007A 000C"));
    ASSERT_EQ(token.size(), 10u + 12 + 100);
    EXPECT_EQ(print_tokens(token), line);
    // Parsing and printing accept a body of any size; its size is checked only when the token is
    // played.
    EXPECT_EQ(run(kScriptOpExecute, token), 0) << "a body of another size than 6,420 is refused";
    EXPECT_FALSE(exists("Mine.WEV"));
}

TEST_F(WeaveLibraryTest, APlayedWeaveBodyIsStoredInTheOpenLibrarysFolder)
{
    ASSERT_NE(make_library("Other.WEV"), -1);
    // The token names a library but no folder. The folder comes from the library that is open, so
    // one has to be open before playing.
    ASSERT_TRUE(open_weave_library_file(Counted("Other.WEV"), volume_, folder_));
    const Stored body = stored_weave(kWeaveShaded, 6);
    std::string line = "weave_body \"Shared\" \"Twill\" size 6420\n";
    // 6,420 bytes are 100 lines of 64 and a last one of 20, which is why the inner loop stops at
    // the end of the body.
    for (size_t at = 0; at < body.size(); at += 64) {
        line += "  hex_data  ";
        for (size_t i = at; i < std::min(body.size(), at + 64); ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%2.2X", body[i]);
            line += pair;
        }
        line += "\n";
    }
    const Bytes token = import_text(line);
    // "Shared" with its length byte is 7 bytes, padded to 8; "Twill" fills 6 without padding.
    ASSERT_EQ(token.size(), 10u + 8 + 6 + kWeaveResourceSize);
    EXPECT_EQ(run(kScriptOpExecute, token), 1);
    const int16_t file = open_file("Shared.WEV");
    ASSERT_NE(file, -1);
    EXPECT_EQ(bytes_of(file, kWeaveLibraryResType, "Twill"), body);
    OktCloseResFile(file);
}

TEST_F(WeaveLibraryTest, APlayedWeavingOfThePreferencesChoosesItsWeaveThere)
{
    // Width 4 differs from the default 2 of "Plain", so the last check tells which library the
    // weave was read from.
    add_weave(prefs_file_refnum, 1024, "Kept", stored_weave(kWeaveShaded, 4));
    open_library_with("Other.WEV", {{"Plain", stored_weave()}});
    // Make the preferences file's icons, then go back to the other library.
    ASSERT_TRUE(open_weave_library_file(Counted("Lumarti8 Prefs.rsr"), volume_, folder_));
    // weave_mover() works on the open library, so the preferences file has to be opened once to
    // get its icons; without one the selector could not offer "Kept".
    weave_mover();
    ASSERT_TRUE(open_weave_library_file(Counted("Other.WEV"), volume_, folder_));
    refresh_weave_selector();
    const Bytes played = hex("006C 0000 00000022 13 4C756D61727469382047726164617469 6F6E73 04 4B657074 00");
    EXPECT_EQ(run(kScriptOpExecute, played), 1);
    // Playing the token switches the open weave library as well as the weave, although "Other.WEV"
    // was open just before.
    EXPECT_EQ(weave_library_refnum(), prefs_file_refnum);
    EXPECT_EQ(text(current_weave_name()), "Kept");
    ASSERT_NE(current_weave(), nullptr);
    EXPECT_EQ(current_weave()->warp_width, 4);
}

// The missing-item dialog: button 1 goes on with the current weave (and
// records it), button 2 aborts the playback.
TEST_F(WeaveLibraryTest, APlayedWeavingOfAMissingWeaveAsksWhetherToGoOn)
{
    open_library_with("Other.WEV", {{"Plain", stored_weave()}});
    // "Plain" is made current first, because it is the weave that both answers must leave in
    // place.
    set_weave(0);
    const Bytes played = hex("006C 0000 00000018 09 4F746865722E574556 04 4D697373 00");
    for (const auto& [button, result] :
         {std::pair{int16_t(1), uint8_t(1)}, std::pair{int16_t(2), uint8_t(0)}}) {
        // Button 2 sets the abort flag, so it is cleared at the start of each round, and so is the
        // recorder.
        playback_state().abort = 0;
        recorded_.got.clear();
        // The button is copied into the capture by name, because a structured binding cannot be
        // captured directly in C++17.
        window_test::Script script({[button = button] { window_test::click_dialog_item(button); }});
        EXPECT_EQ(run(kScriptOpExecute, played), result) << button;
        EXPECT_EQ(window_test::Script::played(), 1u);
        EXPECT_EQ(playback_state().abort, button == 2 ? 1 : 0);
        EXPECT_EQ(text(current_weave_name()), "Plain");
        // Going on records the weave that is really in use, "Plain", and not the one the script
        // asked for, so a replay of the recording finds it.
        const Bytes kept = hex("006C 0000 00000018 09 4F746865722E574556 05 506C61696E");
        EXPECT_EQ(recorded_.got, button == 1 ? kept : Bytes{}) << button;
    }
}

TEST_F(WeaveLibraryTest, TokensThatDoNotHoldTheirNamesAreRefused)
{
    // A weaving line needs both names.
    EXPECT_TRUE(parse_line("weaving \"Mine\"").empty());
    // "ZZ" is not a pair of hex digits, so the whole token is dropped and not just the bad byte.
    EXPECT_TRUE(parse_line("weave_body \"Mine\" \"Twill\" size 4\n  hex_data  ABZZ").empty());
    // The weave name runs past the token.
    EXPECT_EQ(run(kScriptOpPrintText, hex("006C 0000 00000010 04 4D696E65 00 09 41")), 0);
    EXPECT_EQ(run(kScriptOpExecute, hex("006C 0000 00000010 04 4D696E65 00 09 41")), 0);
}

} // namespace weave_library_test

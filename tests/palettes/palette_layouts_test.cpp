// Saving and removing named palette layouts in the preferences file: the
// limit of 16, the reserved name, and a layout's companion removed with it.
#include <fstream>

#include <gtest/gtest.h>

#include "palettes/palette_locations.h"
#include "palettes/palette_locations_internal.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/palettes/palette_load_fixture.h"
#include "tests/support/silent_alerts.h"

namespace palette_layouts_test {
namespace {

using palette_load_fixture::TestResFile;

// Runs the layout code against a temporary resource file used as the preferences file, and judges
// it by which resources that file then holds and which alerts were logged. A test fills the file
// through file_, calls UseFile to point prefs_file_refnum at it, acts, and then asks Has or
// Logged. prefs_file_refnum is global, so SetUp saves it and TearDown puts it back. The name
// dialog test needs no layouts: an idle hook feeds the dialog its keys.
class PaletteLayouts : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(file_.ok());
        saved_prefs_ = prefs_file_refnum;
        clear_alert_log();
    }
    void TearDown() override { prefs_file_refnum = saved_prefs_; }
    void UseFile()
    {
        // Reopening writes out what was added and may change the reference number, so
        // prefs_file_refnum is taken only afterwards.
        file_.Reopen(kOktResReadWrite);
        prefs_file_refnum = file_.Ref();
    }
    bool Has(int16_t id)
    {
        // Stored closes the file and opens it read-only, so the answer comes from what was written
        // out. prefs_file_refnum isn't renewed here: call UseFile again before running more layout
        // code.
        bool found = false;
        (void)file_.Stored(kPaletteLayoutType, id, &found);
        return found;
    }
    bool Logged(int16_t message)
    {
        for (const AlertLogEntry& entry : alert_log())
            if (entry.list == 1 && entry.index == message)
                return true;
        return false;
    }

    TestResFile file_;
    int16_t saved_prefs_ = -1;
};

TEST_F(PaletteLayouts, ASeventeenthIsRefusedWithMessage598)
{
    const std::vector<uint8_t> empty = encode_palette_locations({});
    for (int16_t i = 0; i < kPaletteLayoutLimit; ++i)
        file_.Add(kPaletteLayoutType, int16_t(kFirstPaletteLayoutId + i), empty, "Layout");
    UseFile();
    EXPECT_EQ(saved_palette_layouts().size(), size_t(kPaletteLayoutLimit));
    EXPECT_FALSE(save_palette_layout_named(Counted("One more")));
    EXPECT_TRUE(Logged(kTooManyLayoutsMessage));
    save_palette_layout(); // from the menu: refused before any name is asked for
    // The loop took the first id up to the first plus 15, so the first plus 16 is the next one
    // free.
    EXPECT_FALSE(Has(kFirstPaletteLayoutId + kPaletteLayoutLimit));
}

TEST_F(PaletteLayouts, TheReservedNameIsRefusedWithMessage595)
{
    // The texts come from the program's shipped library, below the file.
    file_.Close();
    // Opened while the test file is closed, so that UseFile then opens the test file above it.
    const int16_t intl = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
    ASSERT_GT(intl, 0);
    UseFile();
    uint8_t reserved[256];
    OktGetIndString(reserved, kLayoutTitlesList, 105);
    // An empty string would mean the text wasn't found, and the refusal below would prove nothing
    // about the reserved name.
    ASSERT_GT(reserved[0], 0);
    EXPECT_FALSE(save_palette_layout_named(reserved));
    EXPECT_TRUE(Logged(kReservedLayoutNameMessage));
    EXPECT_FALSE(Has(kFirstPaletteLayoutId));
    OktCloseResFile(intl);
}

TEST_F(PaletteLayouts, CompanionsAreRemovedWithTheirLayoutAndNeverListed)
{
    const std::vector<uint8_t> empty = encode_palette_locations({});
    file_.Add(kPaletteLayoutType, 10003, empty, "Mine");
    // A companion has its layout's id plus 1000 and the same name: 11003 goes with 10003.
    file_.Add(kPaletteLayoutType, 11003, empty, "Mine");
    file_.Add(kPaletteLayoutType, 10004, empty, "Other");
    UseFile();
    const std::vector<PaletteLayoutInfo> layouts = saved_palette_layouts();
    // Three resources are stored but two are listed, since 11003 is a companion.
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0].id, 10003);
    EXPECT_EQ(layouts[1].id, 10004);
    remove_layout_resources(10003);
    EXPECT_FALSE(Has(10003));
    EXPECT_FALSE(Has(11003));
    EXPECT_TRUE(Has(10004));
}

TEST_F(PaletteLayouts, AProtectedDamagedLayoutStaysInTheFileAndReadsAgain)
{
    // A damaged record is taken out of its file; a protected one cannot be,
    // and must still read as the file holds it the next time it is chosen.
    OktResFileModel model;
    OktResItem layout;
    layout.type = kPaletteLayoutType;
    layout.id = 10000;
    // The fixture's Add sets no attributes, so a protected record needs a file image built here.
    layout.attributes = kOktResProtected;
    layout.named = true;
    layout.name = "Damaged";
    layout.data = {1, 2, 3, 4, 5};
    model.items.push_back(layout);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
    // Closed before the file is replaced, so that no later close writes the old contents over the
    // new bytes.
    file_.Close();
    std::ofstream(file_.Path(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    UseFile();
    // The second pass shows whether the first left the resource map with a freed or emptied
    // handle.
    for (int chosen = 0; chosen < 2; ++chosen) {
        SCOPED_TRACE(chosen);
        OktUseResFile(prefs_file_refnum);
        OktHandle handle = OktGet1Resource(kPaletteLayoutType, 10000);
        ASSERT_NE(handle, nullptr);
        ASSERT_NE(*handle, nullptr);
        EXPECT_EQ(OktGetHandleSize(handle), 5) << "the map's handle is a live one";
        apply_palette_locations(handle);
    }
    EXPECT_TRUE(Has(10000));
}

// Types a name into the dialog and presses Return, one key at each idle.
class TypeName {
  public:
    TypeName() { OktHeadlessSetIdleHook(&TypeName::run); }
    ~TypeName() { OktHeadlessSetIdleHook(nullptr); }
    TypeName(const TypeName&) = delete;
    TypeName& operator=(const TypeName&) = delete;

  private:
    static OktIdleAnswer run()
    {
        static constexpr char kKeys[] = "Mine\r";
        // sizeof counts the closing null, so one less leaves five keys: four letters and Return.
        if (next_ >= sizeof kKeys - 1)
            return kOktIdleStop;
        const auto c = uint8_t(kKeys[next_++]);
        OktHeadlessPostKey(c == '\r' ? 0x24 : 0, c, 0, true);
        OktHeadlessPostKey(c == '\r' ? 0x24 : 0, c, 0, false);
        return kOktIdleContinue;
    }
    static inline size_t next_ = 0;
};

TEST_F(PaletteLayouts, TheNameDialogTakesWhatIsTypedAndReturnAccepts)
{
    const int16_t intl = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
    ASSERT_GT(intl, 0);
    uint8_t name[256] = {0};
    bool accepted = false;
    {
        // The block removes the hook as soon as the dialog returns, before an assertion can leave
        // the test.
        TypeName typing;
        accepted = palette_name_dialog(name, 1);
    }
    OktCloseResFile(intl);
    ASSERT_TRUE(accepted);
    // Return ends the entry without joining it, so the length byte is 4.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Mine");
}

} // namespace
} // namespace palette_layouts_test

// The icon converter: an icons document (its note "ICONS", top-level groups
// noted "IL n" holding layers noted "I n") becomes 'FSBI' icons of the
// current resource file; each syntax error stops it with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "palettes/palette_compiler.h"
#include "platform/okt_resources.h"
#include "shell/front_document.h"
#include "tests/palettes/palette_compiler_fixture.h"
#include "tests/palettes/palette_load_fixture.h"

namespace icon_converter_test {
namespace {

using palette_compiler_fixture::be16_at;
using palette_compiler_fixture::Bytes;
using palette_compiler_fixture::PaletteCompilerTest;
using palette_load_fixture::TestResFile;

// The length is passed along, so the text needs no terminator and may be empty. A failed ASSERT
// leaves just this function, and the calling test goes on.
void set_note(FloaterRecord* record, const std::string& text)
{
    ASSERT_TRUE(set_floater_link_text(record, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The converter takes no arguments: it reads the front document and writes to the current resource
// file. The fixture supplies both, so a test builds its lists, calls Convert and then asks Has
// what was stored.
class IconConverter : public PaletteCompilerTest {
  protected:
    void SetUp() override
    {
        PaletteCompilerTest::SetUp();
        ASSERT_TRUE(file_.ok());
        g_front_document = document_;
    }
    void TearDown() override
    {
        // The global is cleared before the base fixture takes its things down, so it does not
        // outlast the document it points to.
        g_front_document = nullptr;
        PaletteCompilerTest::TearDown();
    }
    // A group noted `group_note` holding one layer per note of `icons`.
    FloaterRecord* IconList(const std::string& group_note, const std::vector<std::string>& icons)
    {
        FloaterRecord* group = add_group(document_, "list");
        set_note(group, group_note);
        int16_t left = 0;
        for (const std::string& note : icons) {
            // Each icon is 2 pixels high and 3 wide, set 4 apart: lefts 0, 4, 8. The layer's name,
            // "icon " and the note, is what the icon should be stored under.
            FloaterRecord* icon =
                add_image(group, {0, left, 2, int16_t(left + 3)}, ("icon " + note).c_str(), 9);
            set_note(icon, note);
            left = int16_t(left + 4);
        }
        return group;
    }
    void Convert()
    {
        // The file is made current on every call because Has reopens it in between.
        OktUseResFile(file_.Ref());
        convert_icons_document();
    }
    // Reading the stored bytes is followed by a reopening, so a test can convert again afterwards.
    // The name is filled in only when the icon exists.
    bool Has(int16_t id, std::string* name = nullptr)
    {
        bool found = false;
        uint8_t stored_name[256] = {};
        const Bytes b = file_.Stored(OktFourCC("FSBI"), id, &found, stored_name);
        file_.Reopen(kOktResReadWrite);
        if (found && name != nullptr)
            *name = std::string(reinterpret_cast<const char*>(stored_name + 1), stored_name[0]);
        if (found) {
            // The picture layout: the bounds, then 4 bytes a pixel.
            EXPECT_EQ(b.size(), 8u + 4 * 2 * 3) << id;
            // The bounds are four 2-byte words, so bytes 4 and 6 are the bottom and the right. A
            // right of 3 also for the icon drawn from 4 to 7 shows that the bounds start at zero,
            // and 8 + 4 * 2 * 3 = 32 bytes is the whole size.
            EXPECT_EQ(be16_at(b, 4), 2) << id;
            EXPECT_EQ(be16_at(b, 6), 3) << id;
        }
        return found;
    }

    TestResFile file_;
};

TEST_F(IconConverter, WritesEveryIconOfEveryListUnderItsNumberAndName)
{
    // Spaces before the keyword and text after the line's end are allowed, as are several spaces
    // before a list's number.
    set_note(document_, "  ICONS\rthe tool icons");
    IconList("IL 1", {"I 140", "I 141"});
    IconList("IL   2", {"I 7"});
    Convert();
    EXPECT_EQ(alert_log().size(), 0u);
    std::string name;
    EXPECT_TRUE(Has(140, &name));
    EXPECT_EQ(name, "icon I 140");
    EXPECT_TRUE(Has(141));
    EXPECT_TRUE(Has(7));
}

struct Refusal {
    const char* what;
    const char* document_note;
    bool non_group_first; // an image layer at the top level before the lists
    const char* group_note;
    const char* icon_note;
    // The exact alert text expected; it must appear once and be the single entry in the log.
    const char* message;
};
const Refusal kRefusals[] = {
    {"no note", "", false, "IL 1", "I 5", "icons expected in icons file background note text"},
    {"a longer identifier", "ICONSET", false, "IL 1", "I 5",
     "icons expected in icons file background note text"},
    {"another identifier", "IL 1", false, "IL 1", "I 5", "icons expected in icons file background note text"},
    {"an image at the top", "ICONS", true, "IL 1", "I 5",
     "unrecognized non-group at top level of icons file"},
    {"a list without its number", "ICONS", false, "IL", "I 5", "syntax: IL #"},
    {"a list of another keyword", "ICONS", false, "I 1", "I 5", "syntax: IL #"},
    {"an icon without its number", "ICONS", false, "IL 1", "I", "syntax: I #"},
    {"an icon of another keyword", "ICONS", false, "IL 1", "IL 5", "syntax: I #"},
};

TEST_F(IconConverter, RefusesWhatIsNotAnIconsDocumentWithItsMessage)
{
    for (const Refusal& r : kRefusals) {
        DocumentRecord* document = make_document(20, 20);
        // Each case gets a new document, so neither the lists nor the stray image of one case
        // reach the next.
        g_front_document = document_ = document;
        set_note(document, r.document_note);
        if (r.non_group_first)
            add_image(document, {0, 0, 2, 3}, "stray", 1);
        IconList(r.group_note, {r.icon_note});
        clear_alert_log();
        Convert();
        EXPECT_EQ(Shown(r.message), 1) << r.what;
        EXPECT_EQ(alert_log().size(), 1u) << r.what;
        // The file is shared by the cases, so this also holds that none of the earlier ones wrote
        // icon 5.
        EXPECT_FALSE(Has(5)) << r.what;
    }
}

TEST_F(IconConverter, StopsAtTheFirstErrorKeepingTheIconsWritten)
{
    set_note(document_, "ICONS");
    // The faulty note stands between two good ones: 20 is written before the error and kept, and
    // 22 is never reached.
    IconList("IL 1", {"I 20", "I x", "I 22"});
    Convert();
    EXPECT_EQ(Shown("syntax: I #"), 1);
    EXPECT_TRUE(Has(20));
    EXPECT_FALSE(Has(22));

    clear_alert_log();
    // Without a front document there is no note to read, and the answer is the same message as for
    // a missing one.
    g_front_document = nullptr;
    Convert();
    EXPECT_EQ(Shown("icons expected in icons file background note text"), 1);
}

} // namespace
} // namespace icon_converter_test

// File names and kinds, the Save As dialog's option boxes, the clone's
// name, the save options record, and saving through Save As.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "fileio/document_commands.h"
#include "fileio/file_routing.h"
#include "fileio/save_options.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "tests/shell/localized_library_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace document_commands_test {
namespace {

// A counted string: byte 0 is the length and the text follows without a terminator. The array
// always has 256 bytes, so the functions under test can lengthen a name in place. The text must
// not exceed 255 characters, as the count is cast to a single byte.
struct Counted {
    uint8_t bytes[256] = {};
    explicit Counted(const std::string& text)
    {
        bytes[0] = uint8_t(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    // Reads the length from byte 0, so a name shortened in place comes out right even if its old
    // tail is still in the array.
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
};

struct ExtensionCase {
    const char* name;
    const char* file;
    int16_t kind;
};

class KindOfFileName : public testing::TestWithParam<ExtensionCase> {};

// name_has_kind is only asked about real kinds; -1 means that no kind was found.
TEST_P(KindOfFileName, GivesTheKindOfTheExtension)
{
    const Counted name(GetParam().file);
    EXPECT_EQ(kind_of_file_name(name.bytes), GetParam().kind);
    if (GetParam().kind > 0) {
        EXPECT_TRUE(name_has_kind(name.bytes, GetParam().kind));
    }
}

// The numbers are written out instead of the constants, so renumbering the kinds fails here. Upper
// case must match too, and an unknown extension gives the same -1 as none at all.
INSTANTIATE_TEST_SUITE_P(Names, KindOfFileName,
                         testing::Values(ExtensionCase{"Native", "picture.rif", 1},
                                         ExtensionCase{"NativeUpper", "PICTURE.RIF", 1},
                                         ExtensionCase{"Tiff", "a.tif", 2}, ExtensionCase{"Pict", "a.pct", 3},
                                         ExtensionCase{"Photoshop", "a.psd", 4},
                                         ExtensionCase{"Bmp", "a.bmp", 5}, ExtensionCase{"Pcx", "a.pcx", 6},
                                         ExtensionCase{"Targa", "a.tga", 7}, ExtensionCase{"Gif", "a.gif", 8},
                                         ExtensionCase{"Jpeg", "a.jpg", 9}, ExtensionCase{"Eps", "a.eps", 10},
                                         ExtensionCase{"Unknown", "notes.txt", -1},
                                         ExtensionCase{"None", "picture", -1}),
                         [](const testing::TestParamInfo<ExtensionCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Only the last dot counts, so a.b.rif keeps its inner one. A dot in first place is not a cut, or
// .rif would become an empty name. A dot at the very end is removed.
TEST(DocumentNames, StripExtensionKeepsALeadingDotAndCutsAtTheLastOne)
{
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"a.b.rif", "a.b"}, Case{".rif", ".rif"}, Case{"plain", "plain"}, Case{"x.", "x"}}) {
        Counted name(c.in);
        strip_extension(name.bytes);
        EXPECT_EQ(name.text(), c.out) << c.in;
    }
}

// The last argument selects lower case. A name of 253 characters would need 257 with the four of
// .RIF, more than a count byte can hold, so it is left as it was and not given part of an
// extension.
TEST(DocumentNames, AppendExtensionInEitherCaseAndNeverPast255)
{
    Counted name("pic");
    append_extension(name.bytes, kFileKindJpeg, false);
    EXPECT_EQ(name.text(), "pic.JPG");
    Counted lower("pic");
    append_extension(lower.bytes, kFileKindTarga, true);
    EXPECT_EQ(lower.text(), "pic.tga");
    Counted full(std::string(253, 'a'));
    append_extension(full.bytes, kFileKindNative, false);
    EXPECT_EQ(full.bytes[0], 253);
}

// The result is 0 for a match and 1 for none. The text around %s must stand at the start or the
// end of the name, and %s must cover at least one character: "Clone of " alone does not match. A
// pattern without %s matches nothing, even a name that starts with the same words.
TEST(DocumentNames, PatternsMatchTheBeginningOrTheEnd)
{
    struct Case {
        const char* pattern;
        const char* name;
        int16_t result;
    };
    for (const Case& c : {Case{"Clone of %s", "Clone of a.rif", 0}, Case{"Clone of %s", "a.rif", 1},
                          Case{"Clone of %s", "Clone of ", 1}, Case{"%s copy", "a copy", 0},
                          Case{"%s copy", "copy a", 1}, Case{"no conversion", "no conversion here", 1}}) {
        const Counted pattern(c.pattern), name(c.name);
        EXPECT_EQ(name_matches_pattern(pattern.bytes, name.bytes), c.result) << c.pattern << " / " << c.name;
    }
}

// The limit applies to the finished name, not to the original one. The three results have 56 + 3 =
// 59, 55 + 3 = 58 and 56 characters. The last case sits right at the limit and gets no xxx.
TEST(DocumentNames, CloneNamesAreCutAtTheirExtensionOrAt55)
{
    const Counted format("Clone of %s");
    uint8_t out[256];
    // 9 + 47 + 4 = 60 characters ending in ".rif": cut at the dot.
    const std::string stem(47, 'p');
    clone_name_for(format.bytes, Counted(stem + ".rif").bytes, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Clone of " + stem + "xxx");
    // Without a three-letter extension: cut at 55.
    const std::string long_name(51, 'q');
    clone_name_for(format.bytes, Counted(long_name).bytes, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]),
              ("Clone of " + long_name).substr(0, 55) + "xxx");
    // 56 characters are kept whole.
    const std::string fits(47, 'r');
    clone_name_for(format.bytes, Counted(fits).bytes, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Clone of " + fits);
}

struct BoxesCase {
    const char* name;
    int16_t kind;
    SaveAsOptionBoxes expected; // with both choices on
};

class SaveAsBoxes : public testing::TestWithParam<BoxesCase> {};

// Separates what the format dictates from what the user chose. A box that is checked and enabled
// follows the choice, so it must clear when both choices are off. A box that is checked but
// disabled is fixed by the format and must stay checked.
TEST_P(SaveAsBoxes, FollowTheFormat)
{
    SaveAsChoices on;
    on.uncompressed = 1;
    on.format_extra = 1;
    EXPECT_EQ(save_as_option_boxes(GetParam().kind, on), GetParam().expected);
    // The user's choices only show where the box is the user's.
    const SaveAsOptionBoxes off = save_as_option_boxes(GetParam().kind, SaveAsChoices{});
    EXPECT_EQ(off.uncompressed_checked,
              GetParam().expected.uncompressed_checked && !GetParam().expected.uncompressed_enabled);
    EXPECT_EQ(off.extra_checked, GetParam().expected.extra_checked && !GetParam().expected.extra_enabled);
}

// For Gif and Jpeg everything is false although both choices are on: a choice must not show
// through where the format has no use for the box.
INSTANTIATE_TEST_SUITE_P(Kinds, SaveAsBoxes,
                         testing::Values(BoxesCase{"Native", 1, {true, true, false, true}},
                                         BoxesCase{"Tiff", 2, {false, true, true, true}},
                                         BoxesCase{"Pict", 3, {false, true, false, false}},
                                         BoxesCase{"Photoshop", 4, {true, true, true, true}},
                                         BoxesCase{"Gif", 8, {false, false, false, false}},
                                         BoxesCase{"Jpeg", 9, {false, false, false, false}},
                                         BoxesCase{"Eps", 10, {false, true, false, false}}),
                         [](const testing::TestParamInfo<BoxesCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The second call must change nothing, since the extension already fits; otherwise choosing the
// same format twice would keep altering the name. A name without an extension gains one, in lower
// case.
TEST(SaveAsName, ChangingTheFormatChangesAnExtensionThatDoesNotFit)
{
    Counted name("picture.rif");
    fit_name_to_kind(name.bytes, kFileKindTiff);
    EXPECT_EQ(name.text(), "picture.tif");
    fit_name_to_kind(name.bytes, kFileKindTiff);
    EXPECT_EQ(name.text(), "picture.tif");
    Counted bare("picture");
    fit_name_to_kind(bare.bytes, kFileKindNative);
    EXPECT_EQ(bare.text(), "picture.rif");
}

// Four 16-bit fields, high byte first whatever the machine's own order. The -2 is stored as FF FE,
// and the expected bytes also pin the answers: No is 2 and Yes is 1.
TEST(SaveOptionsRecord, StoredBigEndianAndReadBackWhole)
{
    const SaveOptions options{7, -2, kSaveAnswerNo, kSaveAnswerYes};
    uint8_t stored[kSaveOptionsSize];
    encode_save_options(options, stored);
    const uint8_t expected[kSaveOptionsSize] = {0x00, 0x07, 0xFF, 0xFE, 0x00, 0x02, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(stored, expected, sizeof stored), 0);
    // These bytes were valid a moment ago; only the stated size is one short. The whole record
    // then falls back to the defaults, with no field kept from the partial data.
    EXPECT_EQ(decode_save_options(stored, kSaveOptionsSize), options);
    // A short record gives the defaults: 2, 1, ask, ask.
    EXPECT_EQ(decode_save_options(stored, 7), (SaveOptions{2, 1, kSaveAnswerAsk, kSaveAnswerAsk}));
}

// Save through Save As: a cancelled dialog leaves the document as it was.
class SavingDocuments : public testing::Test {
  protected:
    // Each field gets a value of its own, so that a save attempt which writes to any of them is
    // noticed by expect_unchanged.
    void SetUp() override
    {
        clear_alert_log();
        OktStdFileClearQueue();
        std::memcpy(document_.file_name, "\x09Untitled1", 10);
        document_.file_volume = 3;
        document_.file_parent = 44;
        document_.save_format = kFileKindTiff;
        document_.save_option = 1;
    }
    void TearDown() override { OktStdFileClearQueue(); }

    // Covers every field that SetUp fills in; a field added there needs a check here as well.
    void expect_unchanged()
    {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(document_.file_name + 1), document_.file_name[0]),
                  "Untitled1");
        EXPECT_EQ(document_.file_volume, 3);
        EXPECT_EQ(document_.file_parent, 44);
        EXPECT_EQ(document_.save_format, kFileKindTiff);
        EXPECT_EQ(document_.save_option, 1);
    }

    DocumentRecord document_;
    TempFolder folder_;
};

// A cancel is reported as false, the same result as a refused save, and it must leave no trace in
// the record.
TEST_F(SavingDocuments, ACancelledSaveAsLeavesNameFolderAndKind)
{
    OktStdFileQueueCancel();
    EXPECT_FALSE(save_document_as(&document_));
    expect_unchanged();
}

// The document's own name ends in .tif, a known extension, so the alert can only be about the name
// given in the dialog. That shows the dialog was used although the document could have been saved
// under its own name.
TEST_F(SavingDocuments, AlwaysAskingGoesThroughSaveAsWhichRefusesAnUnknownExtension)
{
    // Split after the count because the a that follows is a hex digit and would be taken into the
    // escape.
    std::memcpy(document_.file_name,
                "\x05"
                "a.tif",
                6);
    OktStdFileQueueReply(folder_.path() + "/picture.xyz");
    EXPECT_FALSE(save_document(&document_, true, false));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertUnknownExtension);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(document_.file_name + 1), document_.file_name[0]), "a.tif");
    EXPECT_EQ(document_.save_format, kFileKindTiff);
}

// With the localized names: an untitled document is never saved in place.
class SavingUntitled : public LocalizedLibraryTest {
  protected:
    // The base class comes first and is torn down last, because the test reads its untitled name
    // from the localized strings.
    void SetUp() override
    {
        LocalizedLibraryTest::SetUp();
        clear_alert_log();
        OktStdFileClearQueue();
    }
    void TearDown() override
    {
        OktStdFileClearQueue();
        LocalizedLibraryTest::TearDown();
    }
    TempFolder folder_;
};

// The always-ask argument is false here, so it is the name alone that sends the save to the
// dialog. The alert about picture.xyz proves that the queued reply was used.
TEST_F(SavingUntitled, AnUntitledDocumentGoesThroughSaveAs)
{
    DocumentRecord document;
    uint8_t untitled[256];
    OktGetIndString(untitled, kGeneralMessagesList, kUntitledName);
    // With an empty string the document would just be called 7, and the test would no longer be
    // about an untitled name.
    ASSERT_GT(untitled[0], 0);
    std::memcpy(document.file_name, untitled, size_t(untitled[0]) + 1);
    // The increment happens first, so the digit lands just past the old text and the count already
    // includes it: a count of 8 becomes 9, with the 7 at index 9.
    document.file_name[++document.file_name[0]] = '7';
    document.save_format = kFileKindNative;
    OktStdFileQueueReply(folder_.path() + "/picture.xyz");
    EXPECT_FALSE(save_document(&document, false, false));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertUnknownExtension);
}

} // namespace
} // namespace document_commands_test

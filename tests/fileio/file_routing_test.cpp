// The routing of opens and saves by file kind, and the failure alerts of
// opening a file and of saving in a format that loses parts of a document.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "fileio/file_routing.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/circular_list.h"

namespace file_routing_test {
namespace {

TEST(FileKinds, EachKindHasItsTypeAndBack)
{
    // Indexed by kind - 1, so the order of this table is the numbering of the kinds, from 1 to
    // kFileKindCount. Each value is a four-character code with the first character in the highest
    // byte.
    const uint32_t types[] = {0x52494646, 0x54494646, 0x50494354, 0x38425053, 0x424D5020,
                              0x50435820, 0x54504943, 0x47494666, 0x4A504547, 0x45505346};
    for (int16_t kind = 1; kind <= kFileKindCount; ++kind) {
        EXPECT_EQ(file_type_of_kind(kind), types[kind - 1]) << kind;
        EXPECT_EQ(file_kind_of_type(types[kind - 1]), kind) << kind;
    }
    // Both directions answer 0 for something unknown, which works because 0 is not a kind; 11 is
    // the first number past the table.
    EXPECT_EQ(file_type_of_kind(0), 0u);
    EXPECT_EQ(file_type_of_kind(11), 0u);
    EXPECT_EQ(file_kind_of_type(0x54455854), 0); // 'TEXT'
}

// The alert log is shared by all tests, so it is emptied on both sides of each one; the tests
// count its entries exactly.
class FileRouting : public testing::Test {
  protected:
    void SetUp() override { clear_alert_log(); }
    void TearDown() override { clear_alert_log(); }

    // A spec of `name` in the folder, writing the file first when `make`.
    OktFileSpec spec_of(const std::string& name, bool make)
    {
        if (make) {
            EXPECT_TRUE(write_file_bytes(folder_.path() + "/" + name, "data", 4));
        }
        // The folder's volume and directory ID are read from a probe file and not from the named
        // file, so that a spec can also be made for a file that does not exist.
        EXPECT_TRUE(write_file_bytes(folder_.path() + "/probe", "x", 1));
        OktFileReply reply;
        EXPECT_EQ(OktPathToFileReply((folder_.path() + "/probe").c_str(), &reply), kOktNoErr);
        OktFileSpec spec{};
        EXPECT_EQ(OktGetWDInfo(reply.vRefNum, &spec.volume, &spec.parID, nullptr), kOktNoErr);
        // The name is stored with its length in byte 0 and the text after it, without a
        // terminator.
        spec.name[0] = uint8_t(name.size());
        std::memcpy(spec.name + 1, name.data(), name.size());
        return spec;
    }

    TempFolder folder_;
};

TEST_F(FileRouting, AMissingFileGivesTheCannotReadAlertWithItsName)
{
    const OktFileSpec spec = spec_of("gone.rif", false);
    // A non-null pointer that is never followed: finding null afterwards proves that the failed
    // open cleared it. The odd kind of -5 proves the opposite for the kind, which a missing file
    // leaves untouched.
    DocumentRecord* document = reinterpret_cast<DocumentRecord*>(this);
    int16_t kind = -5;
    EXPECT_FALSE(read_document_file(&spec, nullptr, true, &document, &kind, true, false, false));
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(kind, -5);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertCannotReadFile);
    EXPECT_EQ(alert_log()[0].params[0], "gone.rif");
    uint32_t type = 0;
    // The type lookup raises its own alert for the missing file, so the log grows from one entry
    // to two.
    EXPECT_FALSE(get_file_type_checked(&spec, &type));
    ASSERT_EQ(alert_log().size(), 2u);
    EXPECT_EQ(alert_log()[1].index, kAlertCannotReadFile);
}

TEST_F(FileRouting, AFileOfNoKnownTypeGivesTheUnknownTypeAlert)
{
    // The .eps name fails like the .txt one, although the table of kinds has an EPS type: having a
    // kind for saving does not make a file one that can be opened.
    for (const char* name : {"notes.txt", "picture.eps"}) {
        clear_alert_log();
        const OktFileSpec spec = spec_of(name, true);
        DocumentRecord* document = nullptr;
        int16_t kind = 0;
        EXPECT_FALSE(read_document_file(&spec, nullptr, true, &document, &kind, true, false, false)) << name;
        EXPECT_EQ(document, nullptr);
        ASSERT_EQ(alert_log().size(), 1u) << name;
        EXPECT_EQ(alert_log()[0].index, kAlertCannotOpenFile) << name;
    }
}

// Here the extension is a known one, yet the open still fails and leaves no document.
TEST_F(FileRouting, AFormatWithoutReaderFailsWithoutADocument)
{
    const OktFileSpec spec = spec_of("photo.tif", true);
    DocumentRecord* document = nullptr;
    int16_t kind = 0;
    EXPECT_FALSE(read_document_file(&spec, nullptr, true, &document, &kind, true, false, false));
    EXPECT_EQ(document, nullptr);
}

// The file holds only the four bytes "data", so the type can come from nothing but the extension,
// and it is found without an alert.
TEST_F(FileRouting, TheTypeIsCorrectedByTheExtension)
{
    const OktFileSpec spec = spec_of("picture.rif", true);
    uint32_t type = 0;
    ASSERT_TRUE(get_file_type_checked(&spec, &type));
    EXPECT_EQ(type, 0x52494646u);
    EXPECT_TRUE(alert_log().empty());
}

// Saving in a format that cannot hold layers or mosaic tiles asks first.
class LosingSaves : public FileRouting {
  protected:
    void SetUp() override
    {
        FileRouting::SetUp();
        // Both list heads must be initialised before anything is linked to them or they are
        // walked.
        list_init(&document_.floaters);
        list_init(&document_.mosaic_tiles);
    }
    // The linked records are members of the fixture, so the document's lists do not own them.
    void add_layer() { list_insert_after(&document_.floaters, &layer_); }
    void add_mosaic_tile() { list_insert_after(&document_.mosaic_tiles, &tile_); }
    // Keeps only the alerts that ask about lost parts, in the order they were raised. The saves in
    // these tests fail, and any alert about that must not be counted as a question.
    std::vector<int16_t> questions() const
    {
        std::vector<int16_t> out;
        for (const AlertLogEntry& entry : alert_log())
            if (entry.alert_id == kAlertLosesFormatParts)
                out.push_back(entry.index);
        return out;
    }

    DocumentRecord document_;
    FloaterRecord layer_;
    CircularList tile_{};
};

// Both saves fail, so only the questions tell the formats apart: TIFF asks about the layer,
// Photoshop does not.
TEST_F(LosingSaves, LayersAreAskedForOutsideNativeAndPhotoshopFiles)
{
    add_layer();
    document_.save_format = kFileKindTiff;
    EXPECT_NE(write_document_file(&document_, false, true), 0);
    EXPECT_EQ(questions(), std::vector<int16_t>{kLosesLayersText});
    clear_alert_log();
    document_.save_format = kFileKindPhotoshop;
    EXPECT_NE(write_document_file(&document_, false, true), 0);
    EXPECT_TRUE(questions().empty());
}

TEST_F(LosingSaves, MosaicTilesAreAskedForOutsideNativeFiles)
{
    add_layer();
    add_mosaic_tile();
    document_.save_format = kFileKindGif;
    EXPECT_NE(write_document_file(&document_, false, true), 0);
    // Both questions come up in one save, layers before mosaic tiles; the order is part of what is
    // checked. For Photoshop only the one about tiles remains.
    EXPECT_EQ(questions(), (std::vector<int16_t>{kLosesLayersText, kLosesMosaicText}));
    clear_alert_log();
    document_.save_format = kFileKindPhotoshop;
    EXPECT_NE(write_document_file(&document_, false, true), 0);
    EXPECT_EQ(questions(), std::vector<int16_t>{kLosesMosaicText});
}

TEST_F(LosingSaves, NothingIsAskedWhenNotInteractiveAndAnUnknownKindFails)
{
    add_layer();
    document_.save_format = kFileKindTiff;
    // With the last argument false the save raises no question, even though the document has a
    // layer that TIFF would lose.
    EXPECT_NE(write_document_file(&document_, false, false), 0);
    EXPECT_TRUE(questions().empty());
    // The numbers just below and just above the valid range, and a negative one. Each gives
    // exactly -1 and no question, although the save is interactive and the layer is still there.
    for (const int16_t kind : {int16_t(0), int16_t(11), int16_t(-3)}) {
        document_.save_format = kind;
        EXPECT_EQ(write_document_file(&document_, false, true), -1) << kind;
    }
    EXPECT_TRUE(questions().empty());
}

} // namespace
} // namespace file_routing_test

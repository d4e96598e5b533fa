// The paper library: opening and refusing files, thumbnails, the selector,
// adding and storing papers, bodies and their checks, and the choice tokens.
#include "materials/paper_library.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/paper_grain.h"
#include "materials/paper_library_internal.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace paper_library_test {

using recorder_test::Bytes;

Bytes paper_bytes(uint16_t width, uint16_t rows, uint8_t base)
{
    PaperHeader header;
    header.width = width;
    header.rows = rows;
    Bytes out(kPaperHeaderSize);
    write_paper_header(header, out.data(), true);
    // The byte cast wraps the values past 255, so different bases give different pixels at any
    // size. The header is written big-endian, as for 8-bit papers.
    for (int i = 0; i < width * rows; ++i)
        out.push_back(uint8_t(base + i * 3));
    return out;
}

OktResItem resource(OktResType type, int16_t id, const std::string& name, Bytes data)
{
    OktResItem item;
    item.type = type;
    item.id = id;
    item.named = true;
    item.name = name;
    item.data = std::move(data);
    return item;
}

// A 30 x 30 thumbnail map of one grey, as the file holds it where no
// byte-order converter is installed (the map as in memory).
Bytes thumbnail_bytes(uint8_t grey)
{
    const PixelMapHeader bounds{0, 0, 30, 30};
    Bytes out(sizeof bounds + 900 * 4);
    std::memcpy(out.data(), &bounds, sizeof bounds);
    for (int i = 0; i < 900; ++i) {
        // The top byte stays zero here, while the program's own thumbnails repeat the grey in all
        // four bytes, so a seeded map can be told from one drawn anew.
        const uint32_t pixel = grey * 0x010101u;
        std::memcpy(out.data() + sizeof bounds + 4 * i, &pixel, 4);
    }
    return out;
}

std::vector<uint8_t> counted(const std::string& text)
{
    // The buffer is zero-filled and has room for the length byte and 255 characters; longer text
    // must not be passed. Used as a temporary, its data lives until the end of the call it is an
    // argument of.
    std::vector<uint8_t> out(256, 0);
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

std::string text_of(const uint8_t* name)
{
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

Bytes file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty result and no error, so a caller that needs the
    // file has to check for that.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own folder, reached through the volume and folder numbers that the library
// code takes instead of a path. The open library, the current paper, the selector and the alert
// log are shared by the program, so they are reset around every test.
class PaperLibraryFiles : public testing::Test {
  protected:
    void SetUp() override
    {
        const std::vector<uint8_t> path = counted(dir_.path());
        // Making the temporary folder the default one is how its numbers are obtained: the next
        // call reads them back for later use in open.
        ASSERT_EQ(OktHSetVol(path.data(), 0, 0), kOktNoErr);
        ASSERT_EQ(OktHGetVol(nullptr, &volume_, &folder_), kOktNoErr);
        current_paper() = CurrentPaper{};
        clear_alert_log();
    }
    void TearDown() override
    {
        // The selector goes first, while the library it lists is still open.
        delete_paper_selector();
        // Tests that compare the file afterwards close it themselves and set the number to -1; the
        // check keeps it from being closed twice.
        if (current_paper().library_file > 0)
            OktCloseResFile(current_paper().library_file);
        current_paper() = CurrentPaper{};
        clear_alert_log();
    }

    void write_library(const std::string& name, const std::vector<OktResItem>& items)
    {
        // The file is built from a model and written directly, so a test can start from contents
        // the library code would not write, such as a thumbnail without its paper.
        OktResFileModel model;
        model.items = items;
        Bytes bytes;
        ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / name, bytes.data(), bytes.size()));
    }
    // The file without write permission, and open read-only already (so
    // that it stays read-only also for a user the permission does not stop).
    void lock(const std::string& name)
    {
        ASSERT_EQ(chmod((dir_ / name).c_str(), 0444), 0);
        ASSERT_GT(OktOpenResFile((dir_ / name).c_str(), kOktResReadOnly), 0);
    }
    bool open(const std::string& name)
    {
        const std::vector<uint8_t> n = counted(name);
        return open_paper_library_file(n.data(), volume_, folder_);
    }
    // The resources of one type of the open library: (id, name).
    std::vector<std::pair<int16_t, std::string>> listed(OktResType type)
    {
        std::vector<std::pair<int16_t, std::string>> out;
        const int16_t saved = OktCurResFile();
        // The calls with a 1 in their name look in the current resource file alone. Making the
        // library current keeps resources of other open files out of the list, and the old choice
        // is restored at the end.
        OktUseResFile(paper_library_file());
        for (int16_t i = 1; i <= OktCount1Resources(type); ++i) {
            // With loading off, the handle is fetched for its id and name without reading the
            // data. It is turned on again at once, since a later OktGet1Resource would otherwise
            // return handles without contents.
            OktSetResLoad(false);
            OktHandle h = OktGet1IndResource(type, i);
            OktSetResLoad(true);
            int16_t id = 0;
            OktResType t = 0;
            uint8_t name[256] = {};
            OktGetResInfo(h, &id, &t, name);
            out.emplace_back(id, text_of(name));
        }
        OktUseResFile(saved);
        return out;
    }
    std::vector<int16_t> alerts() const
    {
        // The order of the alerts is kept, so a test can check which of two came first.
        std::vector<int16_t> out;
        for (const AlertLogEntry& e : alert_log())
            out.push_back(e.index);
        return out;
    }

    TempFolder dir_;
    int16_t volume_ = 0;
    int32_t folder_ = 0;
};

using Listing = std::vector<std::pair<int16_t, std::string>>;

TEST_F(PaperLibraryFiles, RefusesAFileWithoutPapersAndKeepsTheOld)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "Grain", paper_bytes(4, 3, 10))});
    write_library("other.pap", {resource(OktFourCC("PICT"), 128, "Not a paper", Bytes(40, 1))});
    ASSERT_TRUE(open("good.pap"));
    const int16_t file = paper_library_file();
    EXPECT_FALSE(open("other.pap"));
    EXPECT_EQ(alerts(), std::vector<int16_t>{kPaperAlertNotPaperLibrary});
    // The same file number shows that the refused file did not take the old one's place, even for
    // a moment that left a new number behind.
    EXPECT_EQ(paper_library_file(), file);
    EXPECT_EQ(text_of(paper_library_name()), "good.pap");
    // The old library is still open: its paper can be read.
    EXPECT_EQ(listed(kPaper8BitType), (Listing{{1024, "Grain"}}));
}

TEST_F(PaperLibraryFiles, AMissingFileGivesAlertFourteenWithItsName)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "Grain", paper_bytes(4, 3, 10))});
    ASSERT_TRUE(open("good.pap"));
    EXPECT_FALSE(open("missing.pap"));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kPaperAlertCannotOpenLibrary);
    EXPECT_EQ(alert_log()[0].params[0], "missing.pap");
    EXPECT_EQ(text_of(paper_library_name()), "good.pap");
}

TEST_F(PaperLibraryFiles, ANameThatLeavesTheFolderIsRefused)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "Grain", paper_bytes(4, 3, 10))});
    // None of these is a plain file name: two contain a separator and the last is the parent
    // folder itself.
    for (const char* name : {"../good.pap", "sub/good.pap", ".."})
        EXPECT_FALSE(open(name)) << name;
    // A fresh CurrentPaper holds -1, as SetUp left it, so nothing was opened by any of the three
    // names.
    EXPECT_EQ(paper_library_file(), -1);
}

TEST_F(PaperLibraryFiles, KnowsEightAndThirtyTwoBitLibraries)
{
    write_library("both.pap", {resource(kPaper8BitType, 1024, "A", paper_bytes(4, 3, 10)),
                               resource(kPaper32BitType, 1025, "B", Bytes(22 + 48, 0))});
    // Opening goes by the types of the resources and not by their bodies: this one is 22 + 4 x 3 x
    // 4 bytes of zeros without a usable header, and the library still opens. Where both types are
    // present, as in the file above, it counts as 8-bit.
    write_library("wide.pap", {resource(kPaper32BitType, 1025, "B", Bytes(22 + 48, 0))});
    ASSERT_TRUE(open("both.pap"));
    EXPECT_EQ(current_paper().library_is_32bit, 0);
    ASSERT_TRUE(open("wide.pap"));
    EXPECT_EQ(current_paper().library_is_32bit, 1);
}

TEST_F(PaperLibraryFiles, ReopeningTheLibraryKeepsItOpen)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "Grain", paper_bytes(4, 3, 10))});
    ASSERT_TRUE(open("good.pap"));
    const int16_t file = paper_library_file();
    ASSERT_TRUE(open("good.pap"));
    // If reopening closed the old file after opening the same one again, the number could point to
    // a closed file; the listing below proves that it can still be read.
    EXPECT_EQ(paper_library_file(), file);
    EXPECT_EQ(listed(kPaper8BitType), (Listing{{1024, "Grain"}}));
}

// Each paper gets a 30 x 30 grey thumbnail of its id and name; a thumbnail
// of another name is made again, one without a paper goes.
TEST_F(PaperLibraryFiles, ThumbnailsFollowThePapers)
{
    // The three cases in one file: paper 1024 has no thumbnail, 1030 has one under another name,
    // and thumbnail 2000 has no paper.
    write_library("good.pap", {resource(kPaper8BitType, 1024, "First", paper_bytes(5, 4, 20)),
                               resource(kPaper8BitType, 1030, "Second", paper_bytes(3, 2, 100)),
                               resource(kPaperThumbnailType, 1030, "Old name", thumbnail_bytes(7)),
                               resource(kPaperThumbnailType, 2000, "Gone", thumbnail_bytes(9))});
    ASSERT_TRUE(open("good.pap"));
    build_paper_thumbnails();
    EXPECT_EQ(listed(kPaperThumbnailType), (Listing{{1024, "First"}, {1030, "Second"}}));
    const int16_t saved = OktCurResFile();
    OktUseResFile(paper_library_file());
    OktHandle thumb = OktGet1Resource(kPaperThumbnailType, 1030);
    OktUseResFile(saved);
    ASSERT_NE(thumb, nullptr);
    // Eight bytes of bounds, then 30 x 30 pixels of four bytes.
    ASSERT_EQ(OktGetHandleSize(thumb), 8 + 900 * 4);
    const auto* pixels = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(*thumb) + 8);
    // Row r, column c of a 3 x 2 paper repeated: grey 100 + 3 (3 (r mod 2) + c mod 3).
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c) {
            // Row 1, column 1 falls on the paper's pixel 3 x 1 + 1 = 4, stored as 100 + 12 = 112.
            // The seeded map was grey 7 throughout, so a match means it was drawn again.
            const uint32_t g = uint32_t(100 + 3 * (3 * (r % 2) + c % 3));
            ASSERT_EQ(pixels[r * 30 + c], g * 0x01010101u) << r << "," << c;
        }
}

TEST_F(PaperLibraryFiles, AReadOnlyLibraryKeepsItsOwnThumbnails)
{
    write_library("locked.pap", {resource(kPaper8BitType, 1024, "First", paper_bytes(5, 4, 20)),
                                 resource(kPaperThumbnailType, 1024, "Stale", thumbnail_bytes(7))});
    const Bytes before = file_bytes(dir_ / "locked.pap");
    lock("locked.pap");
    ASSERT_TRUE(open("locked.pap"));
    EXPECT_TRUE(paper_library_read_only());
    // On a library that can be written this brings the thumbnails into line with the papers. Here
    // it must leave them as they are and still fill the selector from them.
    reload_current_paper(nullptr, 0, 0);
    EXPECT_EQ(listed(kPaperThumbnailType), (Listing{{1024, "Stale"}}));
    CPaperSelector* selector = paper_selector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->cell_count(), 1);
    // The cell carries the thumbnail's name, not the paper's name "First", because the selector
    // reads its names from the thumbnails.
    EXPECT_EQ(text_of(selector->GetCellName(0)), "Stale");
    // Closing a resource file writes pending changes, so the bytes are compared only after it. The
    // number is then set to -1 for TearDown.
    OktCloseResFile(paper_library_file());
    current_paper().library_file = -1;
    EXPECT_EQ(file_bytes(dir_ / "locked.pap"), before);
}

// The selector lists the thumbnails; choosing a cell loads its paper with
// the default settings and makes it current.
TEST_F(PaperLibraryFiles, TheSelectorChoosesAPaper)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "First", paper_bytes(5, 4, 20)),
                               resource(kPaper8BitType, 1030, "Second", paper_bytes(3, 2, 100))});
    ASSERT_TRUE(open("good.pap"));
    reload_current_paper(nullptr, 0, 0);
    CPaperSelector* selector = paper_selector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->cell_count(), 2);
    // The reload with a null name has already loaded the paper of the first cell.
    EXPECT_EQ(text_of(current_paper_name()), "First");
    // A contrast of 2.0, set so that the return to 1.0 after the choice below proves the defaults
    // are put back.
    current_paper().contrast = 0x20000;
    set_paper(1);
    EXPECT_EQ(text_of(current_paper_name()), "Second");
    EXPECT_EQ(current_paper().width, 3);
    EXPECT_EQ(current_paper().contrast, 0x10000);
    set_paper(2); // out of range: nothing
    set_paper(-1);
    EXPECT_EQ(text_of(current_paper_name()), "Second");
    // Showing a paper by name does more than mark its cell: it loads the paper, as the new name
    // and width show.
    show_paper_in_selector(counted("First").data());
    EXPECT_EQ(text_of(current_paper_name()), "First");
    EXPECT_EQ(current_paper().width, 5);
}

// Outside a collaboration, a choice in the selector records exactly one
// texture token naming the library and the paper; a cell out of range
// records nothing.
TEST_F(PaperLibraryFiles, ChoosingAPaperRecordsOneTextureToken)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "First", paper_bytes(5, 4, 20)),
                               resource(kPaper8BitType, 1030, "Second", paper_bytes(3, 2, 100))});
    ASSERT_TRUE(open("good.pap"));
    // Done before the recording starts, so the loading of the first paper cannot add a token to
    // the sink.
    reload_current_paper(nullptr, 0, 0);
    recorder_test::ByteSink sink;
    Session* target = recorder_test::open_recording_target(&sink);
    ASSERT_NE(target, nullptr);
    set_paper(1);
    set_paper(5);
    // Flushed so that everything recorded has reached the sink before the target closes and the
    // bytes are compared.
    session_flush(target);
    recorder_test::close_recording_target(target);
    // The size 0x1A is 26: 8 bytes of token header, then 10 and 8 for the names. Each name is a
    // length byte and its text, padded with a zero to an even length: 1 + 8 + 1 and 1 + 6 + 1.
    EXPECT_EQ(sink.got, recorder_test::hex("0008 0000 0000001A 08676F6F642E70617000 065365636F6E6400"));
}

// A 32-bit library has no 'QWPG': its old thumbnails go and the selector is empty.
TEST_F(PaperLibraryFiles, AThirtyTwoBitLibraryShowsNoThumbnails)
{
    write_library("wide.pap", {resource(kPaper32BitType, 1025, "B", Bytes(22 + 48, 0)),
                               resource(kPaperThumbnailType, 1025, "B", thumbnail_bytes(1))});
    ASSERT_TRUE(open("wide.pap"));
    reload_current_paper(nullptr, 0, 0);
    // The stored thumbnail has the same id and name as the 32-bit paper, and still goes, because
    // the match is made against 8-bit papers.
    EXPECT_TRUE(listed(kPaperThumbnailType).empty());
    ASSERT_NE(paper_selector(), nullptr);
    EXPECT_EQ(paper_selector()->cell_count(), 0);
}

// The shipped library: eight papers, each with the very thumbnail the
// program draws for it, so opening it lists them all and writes nothing.
TEST_F(PaperLibraryFiles, TheShippedLibraryListsItsPapersAndWritesNothing)
{
    const std::string shipped = std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8 Papers.pap";
    const Bytes before = file_bytes(shipped);
    // An unreadable file would read as empty, and the comparison at the end would then say
    // nothing.
    ASSERT_FALSE(before.empty());
    // The test opens a copy, so the shipped file cannot be changed by a failure here.
    ASSERT_TRUE(write_file_bytes(dir_ / "shipped.pap", before.data(), before.size()));
    ASSERT_TRUE(open("shipped.pap"));
    const Listing papers = listed(kPaper8BitType);
    ASSERT_EQ(papers.size(), 8u);
    std::vector<Bytes> stored;
    for (const auto& [id, name] : papers) {
        const int16_t saved = OktCurResFile();
        OktUseResFile(paper_library_file());
        OktHandle thumb = OktGet1Resource(kPaperThumbnailType, id);
        OktUseResFile(saved);
        ASSERT_NE(thumb, nullptr) << name;
        const auto* bytes = reinterpret_cast<const uint8_t*>(*thumb);
        // Copied out before the reload, which may replace thumbnails, so the drawn maps are
        // compared with those the file came with.
        stored.emplace_back(bytes, bytes + OktGetHandleSize(thumb));
    }
    reload_current_paper(nullptr, 0, 0);
    EXPECT_EQ(listed(kPaperThumbnailType), papers);
    CPaperSelector* selector = paper_selector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->cell_count(), 8);
    for (int16_t cell = 0; cell < 8; ++cell) {
        const std::string name = papers[size_t(cell)].second;
        EXPECT_EQ(text_of(selector->GetCellName(cell)), name);
        set_paper(cell);
        ASSERT_EQ(text_of(current_paper_name()), name);
        EXPECT_EQ(current_paper().width, 128);
        // The map is drawn from the current paper, which is why set_paper has to come first. The
        // handle belongs to the caller and is disposed of below.
        OktHandle drawn = make_paper_thumbnail();
        ASSERT_NE(drawn, nullptr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(*drawn);
        EXPECT_EQ(Bytes(bytes, bytes + OktGetHandleSize(drawn)), stored[size_t(cell)]) << name;
        OktDisposeHandle(drawn);
    }
    // The file must be closed before its bytes are compared, as changes still held in memory would
    // be written at that point.
    OktCloseResFile(paper_library_file());
    current_paper().library_file = -1;
    EXPECT_EQ(file_bytes(dir_ / "shipped.pap"), before);
}

OktHandle handle_of(const Bytes& bytes)
{
    // The tests pass the new handle straight to the code under test and keep no copy of it, so
    // they can neither use nor dispose of it afterwards.
    OktHandle h = OktNewHandle(int32_t(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST_F(PaperLibraryFiles, AddedPapersNeverTakeAnIdBelow1024)
{
    write_library("good.pap", {resource(kPaper8BitType, 128, "Grain", paper_bytes(4, 3, 10))});
    ASSERT_TRUE(open("good.pap"));
    // A paper with the low id 5 is already there, so numbering upward from the ids in use would
    // stay below 1024. Twelve additions make a chance pass unlikely.
    write_library("other.pap", {resource(kPaper8BitType, 5, "Low", paper_bytes(4, 3, 10))});
    const std::vector<uint8_t> other = counted("other.pap");
    for (int k = 0; k < 12; ++k) {
        const std::string name = "Added " + std::to_string(k);
        ASSERT_TRUE(load_paper_from_library(false, other.data(), volume_, folder_, counted(name).data(),
                                            handle_of(paper_bytes(2, 2, uint8_t(k)))));
    }
    // Read the other file back.
    OktResFileModel model;
    // Read from disk and parsed apart from the resource calls, so the check covers what was really
    // written and not a map in memory.
    const Bytes bytes = file_bytes(dir_ / "other.pap");
    ASSERT_EQ(OktParseResFile(bytes.data(), bytes.size(), model), OktResFileStatus::Ok);
    int added = 0;
    for (const OktResItem& item : model.items)
        if (item.type == kPaper8BitType && item.name.rfind("Added", 0) == 0) {
            EXPECT_GE(item.id, 1024) << item.name;
            // The text after "Added " is the number k, which was also the base of the paper's
            // pixels. Each name must therefore still be paired with its own body.
            EXPECT_EQ(item.data, paper_bytes(2, 2, uint8_t(std::stoi(item.name.substr(6)))));
            ++added;
        }
    EXPECT_EQ(added, 12);
    // Test mode finds them and does not add.
    EXPECT_TRUE(
        load_paper_from_library(true, other.data(), volume_, folder_, counted("Added 3").data(), nullptr));
    // With the first argument true the call only asks whether the paper is there. A name that is
    // not found and a library that does not exist both answer no, and the library must not be
    // created by the question.
    EXPECT_FALSE(
        load_paper_from_library(true, other.data(), volume_, folder_, counted("Nope").data(), nullptr));
    EXPECT_FALSE(load_paper_from_library(true, counted("absent.pap").data(), volume_, folder_,
                                         counted("X").data(), nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "absent.pap"));
}

// A library name from a token is a name: nothing is opened or created
// outside the folder, and a body that is not a whole paper is not added.
TEST_F(PaperLibraryFiles, AddingRefusesPathsAndDamagedBodies)
{
    write_library("good.pap", {resource(kPaper8BitType, 128, "Grain", paper_bytes(4, 3, 10))});
    ASSERT_TRUE(open("good.pap"));
    // One name climbs out of the folder, one goes down into another and one is absolute.
    for (const char* name : {"../escaped.pap", "sub/escaped.pap", "/tmp/escaped.pap"}) {
        EXPECT_FALSE(load_paper_from_library(false, counted(name).data(), volume_, folder_,
                                             counted("P").data(), handle_of(paper_bytes(2, 2, 1))))
            << name;
    }
    // The first name would land in the parent of the temporary folder, so that is where a stray
    // file is looked for.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_.path()).parent_path() / "escaped.pap"));
    Bytes longer = paper_bytes(2, 2, 1);
    // A 2 x 2 paper is exactly 26 bytes with its header. One byte more or less is refused, so a
    // body with something trailing it is not stored either.
    longer.push_back(0);
    Bytes shorter = paper_bytes(2, 2, 1);
    shorter.pop_back();
    const std::vector<uint8_t> library = counted("good.pap");
    EXPECT_FALSE(load_paper_from_library(false, library.data(), volume_, folder_, counted("L").data(),
                                         handle_of(longer)));
    EXPECT_FALSE(load_paper_from_library(false, library.data(), volume_, folder_, counted("S").data(),
                                         handle_of(shorter)));
    EXPECT_EQ(listed(kPaper8BitType), (Listing{{128, "Grain"}}));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escaped.pap"));
}

// One body for the size check: the dimensions its header claims, how far its real length departs
// from them, and whether it should pass.
struct BodyCase {
    const char* name;
    uint16_t width, rows;
    int64_t extra; // bytes past (or short of) the pixels
    bool whole;
};

// The size limit lies between the two large cases: 1000 x 999 pixels make a body of 999,022 bytes
// and pass, 1000 x 1000 make 1,000,022 and are refused. A zero dimension is refused although the
// length agrees with it.
const BodyCase kBodies[] = {
    {"Exact", 7, 5, 0, true},
    {"OneOver", 7, 5, 1, false},
    {"OneShort", 7, 5, -1, false},
    {"NoWidth", 0, 5, 0, false},
    {"NoRows", 7, 0, 0, false},
    {"LargestAllowed", 1000, 999, 0, true},
    {"PastTheLimit", 1000, 1000, 0, false},
    // 65535 x 65537 wraps to 65535 + 22 bytes in 32 bits: must still be refused.
    {"WrapsInThirtyTwoBits", 65535, 65535, 0, false},
};

class PaperBody : public testing::TestWithParam<BodyCase> {};

TEST_P(PaperBody, IsWholeOnlyWhenItsHeaderNamesItsSize)
{
    const BodyCase& c = GetParam();
    PaperHeader header;
    header.width = c.width;
    header.rows = c.rows;
    // Computed in 64 bits because 65535 x 65535 is 4,294,836,225, more than a signed 32-bit number
    // holds.
    const int64_t pixels = int64_t(c.width) * c.rows;
    // The cap keeps the largest case from allocating four gigabytes. Its header still claims the
    // full size, so the body must be refused either way.
    const int64_t size = std::min<int64_t>(22 + pixels + c.extra, 1100000);
    // At least 22 bytes are kept, since the header is written into the body next.
    Bytes body(size_t(std::max<int64_t>(size, 22)), 0);
    write_paper_header(header, body.data(), true);
    EXPECT_EQ(paper_body_is_whole(body.data(), body.size(), false), c.whole);
}

INSTANTIATE_TEST_SUITE_P(Bodies, PaperBody, testing::ValuesIn(kBodies),
                         [](const testing::TestParamInfo<BodyCase>& p) { return p.param.name; });

TEST_F(PaperLibraryFiles, StoringANewPaperReplacesTheOldOfItsName)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "Grain", paper_bytes(4, 3, 10)),
                               resource(kPaper8BitType, 1025, "Keep", paper_bytes(2, 2, 50))});
    ASSERT_TRUE(open("good.pap"));
    reload_current_paper(nullptr, 0, 0);
    // Silent alerts answer the replace question with its first button.
    ASSERT_TRUE(store_new_paper(handle_of(paper_bytes(6, 6, 200)), counted("Grain").data()));
    EXPECT_EQ(alerts(), std::vector<int16_t>{kPaperAlertReplacePaper});
    const Listing papers = listed(kPaper8BitType);
    ASSERT_EQ(papers.size(), 2u);
    int grains = 0;
    for (const auto& [id, name] : papers)
        if (name == "Grain") {
            ++grains;
            // The new paper is added under an id of its own and the old one removed, not
            // overwritten in place. Code that remembers a paper by id would lose it here; the name
            // stays the same.
            EXPECT_NE(id, 1024);
        }
    EXPECT_EQ(grains, 1);
    // The thumbnails follow, and the new paper is the one of that name.
    EXPECT_EQ(listed(kPaperThumbnailType).size(), 2u);
    ASSERT_TRUE(load_paper_with_defaults(counted("Grain").data()));
    // The width of 6 tells the new paper from the old one, which was 4 wide.
    EXPECT_EQ(current_paper().width, 6);
}

// While the file cannot grow (a full disk), replacing a paper fails with
// alert 562 and loses nothing: the old paper and its thumbnail stay, and no
// disposed handle is left in the file's map for its update to read.
TEST_F(PaperLibraryFiles, AStoreTheDiskRefusesLosesNothing)
{
    write_library("good.pap", {resource(kPaper8BitType, 1024, "Grain", paper_bytes(4, 3, 10))});
    ASSERT_TRUE(open("good.pap"));
    // Gives the paper its thumbnail first, so that there is one the failed store could lose.
    reload_current_paper(nullptr, 0, 0);
    const Listing thumbnails = listed(kPaperThumbnailType);
    ASSERT_EQ(thumbnails.size(), 1u);
    clear_alert_log();
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, to the file's present size, so writes that would extend the
    // file fail. With the hard limit untouched it can be raised again afterwards.
    small.rlim_cur = rlim_t(std::filesystem::file_size(dir_ / "good.pap"));
    // Passing the limit also raises SIGXFSZ, whose default action ends the process. Ignored, the
    // write returns an error instead, and that is the path under test.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The new body is 22 + 3600 bytes, far more than the 34 of the paper it would replace. The
    // result is kept in a variable and checked after the limit is lifted.
    const bool stored = store_new_paper(handle_of(paper_bytes(60, 60, 1)), counted("Grain").data());
    // The limit holds for the whole process, so it is restored before any check runs. The signal
    // handler follows, once the limit can no longer raise the signal.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(stored);
    // The question comes first and the failure second: the store was already under way when the
    // disk refused it.
    EXPECT_EQ(alerts(), (std::vector<int16_t>{kPaperAlertReplacePaper, kPaperAlertNotAdded}));
    EXPECT_EQ(listed(kPaper8BitType), (Listing{{1024, "Grain"}}));
    EXPECT_EQ(listed(kPaperThumbnailType), thumbnails);
    ASSERT_TRUE(load_paper_with_defaults(counted("Grain").data()));
    EXPECT_EQ(current_paper().width, 4);
    // The file, closed and read again, holds the old paper whole.
    OktCloseResFile(paper_library_file());
    current_paper().library_file = -1;
    OktResFileModel model;
    const Bytes bytes = file_bytes(dir_ / "good.pap");
    ASSERT_EQ(OktParseResFile(bytes.data(), bytes.size(), model), OktResFileStatus::Ok);
    int grains = 0;
    for (const OktResItem& item : model.items)
        if (item.type == kPaper8BitType) {
            EXPECT_EQ(item.data, paper_bytes(4, 3, 10));
            ++grains;
        }
    EXPECT_EQ(grains, 1);
}

TEST_F(PaperLibraryFiles, AReadOnlyLibraryStoresNothing)
{
    write_library("locked.pap", {resource(kPaper8BitType, 1024, "Grain", paper_bytes(4, 3, 10))});
    lock("locked.pap");
    ASSERT_TRUE(open("locked.pap"));
    EXPECT_FALSE(store_new_paper(handle_of(paper_bytes(6, 6, 200)), counted("Grain").data()));
    // The name is taken here as well, but no replace question appears: a library that cannot be
    // written is refused before the user is asked.
    EXPECT_EQ(alerts(), std::vector<int16_t>{kPaperAlertNotAdded});
    EXPECT_EQ(listed(kPaper8BitType), (Listing{{1024, "Grain"}}));
}

// ---- Capture

struct CaptureCase {
    const char* name;
    int width, height, blend;
    int paper_width, paper_rows;
};

// The blend is held to half the shorter side: 40 on a 100 x 60 rectangle becomes 30 and leaves 70
// x 30. A blend of 16 stays and leaves 84 x 44.
const CaptureCase kCaptures[] = {
    {"Blend40", 100, 60, 40, 70, 30},
    {"Blend0", 100, 60, 0, 100, 60},
    {"Blend16", 100, 60, 16, 84, 44},
};

class CaptureBlend : public testing::TestWithParam<CaptureCase> {};

// Column 0 of the paper is column w - b of the rectangle before blending
// (from row b on, where the column pass leaves it), so the paper continues
// across its wrap; row 0 likewise.
TEST_P(CaptureBlend, MakesTheEdgesContinue)
{
    const CaptureCase& c = GetParam();
    const int b = std::min({c.blend, c.width / 2, c.height / 2});
    EXPECT_EQ(c.width - b, c.paper_width);
    EXPECT_EQ(c.height - b, c.paper_rows);
    std::vector<int32_t> grey(size_t(c.width * c.height));
    // The product term keeps the pattern from being a plain sum of a row part and a column part,
    // so a mix-up of rows and columns shows.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            grey[size_t(y * c.width + x)] = (x * 37 + y * 11 + (x * y) % 13) % 256;
    // The blend works in place, so the values before it are kept for comparison.
    const std::vector<int32_t> original = grey;
    blend_captured_grey(grey, c.width, c.height, b);
    if (b == 0) {
        EXPECT_EQ(grey, original);
        return;
    }
    // With a blend of 16 the paper is columns 0 to 83, and column 0 takes the values of column 84.
    // That is the neighbour of the last column in the captured picture, so the wrap from 83 to 0
    // shows no seam.
    for (int y = b; y < c.height; ++y)
        EXPECT_EQ(grey[size_t(y * c.width)], original[size_t(y * c.width + c.width - b)]) << y;
    // The same for rows: row 0 takes the values of row h - b, from column b on, because the
    // columns before it were mixed as well.
    for (int x = b; x < c.width; ++x)
        EXPECT_EQ(grey[size_t(x)], original[size_t((c.height - b) * c.width + x)]) << x;
    // This compares values after blending and so holds in the top b rows too: mixing the rows
    // treats both columns alike and keeps them equal.
    for (int y = 0; y < c.height; ++y)
        EXPECT_EQ(grey[size_t(y * c.width)], grey[size_t(y * c.width + c.width - b)]) << y;
    // Past the blend width nothing changes.
    for (int y = b; y < c.height; ++y)
        for (int x = b; x < c.width; ++x)
            ASSERT_EQ(grey[size_t(y * c.width + x)], original[size_t(y * c.width + x)]);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CaptureBlend, testing::ValuesIn(kCaptures),
                         [](const testing::TestParamInfo<CaptureCase>& p) { return p.param.name; });

TEST(CaptureWeights, FallFromOneAsSquaredCosines)
{
    // Weights are 16.16 and follow cos^2 of a quarter turn times i / n. At 10 of 30 the angle is
    // 30 degrees and the weight 0.75, or 0xC000; at 29 of 30 it is 87 degrees and about 0.003,
    // near 180. The tolerance of 8 allows for rounding.
    EXPECT_EQ(capture_blend_weight(0, 30), 0x10000);
    // cos^2 45 degrees: a half.
    EXPECT_NEAR(capture_blend_weight(15, 30), 0x8000, 8);
    EXPECT_NEAR(capture_blend_weight(10, 30), 0xC000, 8);
    EXPECT_LT(capture_blend_weight(29, 30), 0x100);
}

// ---- Tokens

const recorder_test::TextCase kPaperChoiceText[] = {
    // The shipped library is recorded by its alias; an odd length needs no pad.
    {"Texture", "texture \"Lumarti8 Papers.pap\" \"Basic Paper\"",
     "0008 0000 00000024 0F4C756D6172746938205061706572730B4261736963205061706572",
     "texture \"Lumarti8 Papers\" \"Basic Paper\"\n"},
    {"TextureOtherLibrary", "texture \"Mine.pap\" \"Ab\"", "0008 0000 00000016 084D696E652E70617000 02416200",
     "texture \"Mine.pap\" \"Ab\"\n"},
};

// With the program's resources, whose file-name list holds the aliases.
class PaperChoiceText : public recorder_test::RecorderTest,
                        public testing::WithParamInterface<recorder_test::TextCase> {
  protected:
    void SetUp() override
    {
        // The folder has to be named before the standard resources are opened, because that call
        // looks for them there. The recorder's own set-up comes last, with the resources in place.
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        standard_ = OktCurResFile();
        RecorderTest::SetUp();
    }
    void TearDown() override
    {
        // Taken down in the opposite order: the recorder first, then the resource files, then the
        // variable that led to them.
        RecorderTest::TearDown();
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
    }
    int16_t standard_ = 0;
};

TEST_P(PaperChoiceText, ParsesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, PaperChoiceText, testing::ValuesIn(kPaperChoiceText),
                         recorder_test::text_case_name);

class PaperBodyText : public recorder_test::RecorderTest {};

// A body of 70 bytes: a line of 64 and one of 6, read back byte for byte.
TEST_F(PaperBodyText, ImportsAndPrintsBack)
{
    std::string hex_line;
    Bytes body;
    for (int i = 0; i < 70; ++i)
        body.push_back(uint8_t(i * 7 + 1));
    std::string text = "paper_body \"Mine.pap\" \"Ab\" size 70\n";
    // Builds the text as the printer lays it out, 64 bytes to a line, since the same string serves
    // as input and as expected output.
    for (size_t at = 0; at < body.size(); at += 64) {
        text += "  hex_data  ";
        for (size_t i = at; i < body.size() && i < at + 64; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%2.2X", body[i]);
            text += pair;
        }
        text += "\n";
    }
    const Bytes stored = import_text(text);
    // The size 0x5E is 94: 8 for the token header, 2 for the short that follows, 14 for the two
    // padded names and 70 for the body. That short, 0x000E, is the length of the names, so a
    // reader knows where the body begins.
    Bytes expected = recorder_test::hex("00A5 0000 0000005E 000E 084D696E652E70617000 02416200");
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(print_tokens(stored), text);
}

TEST(TexturePayload, RefusesNamesThatLeaveIt)
{
    const std::vector<uint8_t> library = counted("Lib"), paper = counted("Paper");
    const std::vector<uint8_t> payload = encode_texture_payload(library.data(), paper.data());
    // "Lib" takes 1 + 3 bytes and "Paper" 1 + 5. Both are even, so there is no padding in this
    // payload.
    ASSERT_EQ(payload.size(), 4u + 6u);
    uint8_t a[256], b[256];
    ASSERT_TRUE(decode_texture_payload(payload.data(), payload.size(), a, b));
    EXPECT_EQ(text_of(a), "Lib");
    EXPECT_EQ(text_of(b), "Paper");
    // Without its last byte the payload ends inside the second name, whose length byte still says
    // 5.
    EXPECT_FALSE(decode_texture_payload(payload.data(), payload.size() - 1, a, b));
    std::vector<uint8_t> longer = payload;
    // Two zeros keep the length even, so this is refused because the names must use up the payload
    // exactly, not because of an odd size.
    longer.push_back(0);
    longer.push_back(0);
    EXPECT_FALSE(decode_texture_payload(longer.data(), longer.size(), a, b));
    std::vector<uint8_t> bad = payload;
    bad[0] = 200; // a library name past the payload
    EXPECT_FALSE(decode_texture_payload(bad.data(), bad.size(), a, b));
}

} // namespace paper_library_test

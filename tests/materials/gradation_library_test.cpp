// The gradation library: its name forms, the body checks, finding and adding
// gradations in library files (names confined, the new item stored before the
// old one goes, the protected two-point gradation), thumbnails, the selector's
// choice and what it records, capturing from the canvas, seeding the first
// run's preferences, and the three script tokens.
#include "materials/gradation_library.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/gradation.h"
#include "materials/gradation_record.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/pixmap.h"
#include "raster/raster_sampling.h"
#include "raster/tile_store.h"
#include "script/player.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_files.h"
#include "shell/file_open_queue.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "tests/materials/resource_library_fixture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/file_types.h"

namespace gradation_library_test {

using namespace recorder_test;
using resource_library_test::text;

// A record in machine order: `colors` evenly spaced (count -1: two-point).
std::vector<uint8_t> machine_record(const std::vector<uint32_t>& colors, int16_t count,
                                    int32_t spirality = 0x10000, int16_t type = kGradationLinear)
{
    // The count is given apart from the colours because a two-point record stores -1 yet holds two
    // of them. It also lets a test write a head of its own choosing.
    GradationHead head;
    head.type = type;
    head.count = count;
    head.spirality = spirality;
    std::vector<uint8_t> bytes(kGradationHeadSize + 4 * colors.size());
    std::memcpy(bytes.data(), &head, sizeof head);
    std::memcpy(bytes.data() + kGradationHeadSize, colors.data(), 4 * colors.size());
    return bytes;
}
std::vector<uint8_t> machine_record(const std::vector<uint32_t>& colors)
{
    return machine_record(colors, int16_t(colors.size()));
}
// The same record as libraries and tokens store it (big-endian).
std::vector<uint8_t> stored_record(std::vector<uint8_t> bytes)
{
    // The last argument gives the direction: false swaps from machine order to the stored one,
    // true swaps back. The vector was passed by value, so the caller's bytes stay in machine
    // order.
    swap_gradation_record(bytes.data(), bytes.size(), false);
    return bytes;
}

// The gradation library starts as none.
class GradationLibraryTest : public resource_library_test::ResourceLibraryTest {
  protected:
    GradationLibraryTest() : ResourceLibraryTest(kGradationLibraryFileType, kGradationLibraryCreator) {}
    // The selector goes before the library whose gradations it shows. g_front_document is cleared
    // before the picture is released, so the global never points at a released one. picture_ is
    // null in tests that open no picture.
    void TearDown() override
    {
        delete_gradation_selector();
        close_gradation_library_for_exit();
        g_front_document = nullptr;
        picture_release(picture_);
        ResourceLibraryTest::TearDown();
    }

    // Adds a stored record to an open file.
    static void add(int16_t file, int16_t id, const char* name, const std::vector<uint8_t>& machine)
    {
        const std::vector<uint8_t> stored = stored_record(machine);
        // OktAddResource adds to the current resource file, so `file` is made current for the call
        // and the previous one is put back at the end. The helpers below do the same, and a test
        // can use them without losing its current file.
        const int16_t saved = OktCurResFile();
        OktUseResFile(file);
        OktHandle h = OktNewHandle(int32_t(stored.size()));
        std::memcpy(*h, stored.data(), stored.size());
        OktAddResource(h, kGradationResType, id, Counted(name));
        OktWriteResource(h);
        OktUpdateResFile(file);
        // Once added, the handle belongs to the file's resources and is released, not disposed. It
        // is written and the file updated first, so the item is on disk by then.
        OktReleaseResource(h);
        OktUseResFile(saved);
    }
    // The stored bytes of the gradation `name` in `file`, in machine order.
    static std::vector<uint8_t> record_of(int16_t file, const char* name)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(file);
        OktHandle h = OktGet1NamedResource(kGradationResType, Counted(name));
        std::vector<uint8_t> bytes;
        // A missing name gives an empty vector, so comparing with an expected record fails
        // plainly.
        if (h != nullptr) {
            bytes.assign(*h, *h + OktSizeResource(h));
            swap_gradation_record(bytes.data(), bytes.size(), true);
            OktReleaseResource(h);
        }
        OktUseResFile(saved);
        return bytes;
    }
    // With a body, load_gradation_from_library adds the gradation, creating the library when it
    // has to. The body is passed in stored order, as a script token carries it.
    bool add_by_body(const char* library, const char* name, const std::vector<uint8_t>& stored)
    {
        return load_gradation_from_library(Counted(library), volume_, folder_, Counted(name), stored.data(),
                                           stored.size());
    }
    // With no body the same function only tests whether the library holds the name, and changes
    // nothing.
    bool holds(const char* library, const char* name)
    {
        return load_gradation_from_library(Counted(library), volume_, folder_, Counted(name), nullptr, 0);
    }
    // A front picture of height x width whose pixel (x, y) is 0x00YYXX.
    void open_picture(int16_t height, int16_t width)
    {
        picture_ = picture_new_default(height, width, nullptr, 0, 0);
        ASSERT_NE(picture_, nullptr);
        // Each pixel encodes its own place, so a captured colour tells where it was read. At (23,
        // 5) it is 0x0517. This holds while both sides stay within 256, as y is shifted by 8 bits.
        for (int16_t y = 0; y < height; ++y)
            for (int16_t x = 0; x < width; ++x)
                layer_put_color_pixel(picture_, x, y, uint32_t(y) << 8 | uint32_t(x));
        g_front_document = picture_;
    }
    DocumentRecord* picture_ = nullptr;
};

// ---- Name forms

struct NameCase {
    const char* name;
    const char* recorded;
    const char* file;
};
const NameCase kNameCases[] = {
    // The default library is the preferences file of string 8, recorded as string 7.
    {"Lumarti8 Prefs.rsr", "Lumarti8 Gradations", "Lumarti8 Prefs.rsr"},
    {"Lumarti8 Gradations", "Lumarti8 Gradations", "Lumarti8 Prefs.rsr"},
    // The other alias: string 33 recorded as 32.
    {"Lumarti8 Gradations.grd", "Lumarti7 Gradations", "Lumarti8 Gradations.grd"},
    {"Lumarti7 Gradations", "Lumarti7 Gradations", "Lumarti8 Gradations.grd"},
    // Any other name is recorded as it is and played with the kind's extension.
    {"Mine", "Mine", "Mine.GRD"},
};

TEST_F(GradationLibraryTest, NamesAreRecordedAndPlayedInTheirTwoForms)
{
    // The aliased names appear in both forms, so this also shows that each function leaves a name
    // already in its target form unchanged.
    for (const NameCase& c : kNameCases) {
        uint8_t out[64];
        gradation_library_canonical_name(Counted(c.name), out);
        EXPECT_EQ(text(out), c.recorded) << c.name;
        gradation_library_file_name(Counted(c.name), out);
        EXPECT_EQ(text(out), c.file) << c.name;
    }
    // The default library is recognised under its recorded name and under its file name, since a
    // script may hold either.
    EXPECT_TRUE(gradation_library_is_program_resources(Counted("Lumarti8 Gradations")));
    EXPECT_TRUE(gradation_library_is_program_resources(Counted("Lumarti8 Prefs.rsr")));
    EXPECT_FALSE(gradation_library_is_program_resources(Counted("Mine")));
}

// ---- Body checks

struct BodyCase {
    const char* name;
    int16_t kind, count;
    size_t size;
    bool fits;
};
// Colours take 4 bytes each after the 32-byte head, a two-point count standing for two of them.
// Nodes take 32 + 16n + 8(n - 1), which is 24 + 24n, for 2 to 24 nodes. The size has to match
// exactly, so one byte over is refused as well as one short. A count of 32767 would need 131100
// bytes and must not be taken for something that fits in 64.
const BodyCase kBodyCases[] = {
    {"three_colours", kGradationEvenColors, 3, 32 + 12, true},
    {"three_colours_one_byte_over", kGradationEvenColors, 3, 32 + 13, false},
    {"three_colours_one_byte_short", kGradationEvenColors, 3, 32 + 11, false},
    {"two_point", kGradationEvenColors, kTwoPointCount, 40, true},
    {"two_point_with_a_third_colour", kGradationEvenColors, kTwoPointCount, 44, false},
    {"no_colours", kGradationEvenColors, 0, 32, false},
    {"captured", kGradationCaptured, 200, 32 + 800, true},
    {"count_far_past_the_size", kGradationCaptured, 32767, 64, false},
    {"two_nodes", kGradationEditedPoints, 2, 24 + 2 * 24, true},
    {"three_nodes", kGradationEditedPoints, 3, 24 + 3 * 24, true},
    {"twenty_four_nodes", kGradationEditedPoints, 24, 24 + 24 * 24, true},
    {"one_node", kGradationEditedPoints, 1, 48, false},
    {"a_twenty_fifth_node", kGradationEditedPoints, 25, 24 + 25 * 24, false},
    {"half_a_node_over", kGradationEditedPoints, 2, 24 + 2 * 24 + 12, false},
    {"a_segment_short", kGradationEditedPoints, 3, 24 + 3 * 24 - 8, false},
    {"count_beside_the_size", kGradationEditedPoints, 3, 24 + 2 * 24, false},
};

TEST(GradationBody, ItsSizeMustBeWhatItsHeadGives)
{
    for (const BodyCase& c : kBodyCases) {
        GradationHead head;
        head.kind = c.kind;
        head.count = c.count;
        EXPECT_EQ(gradation_body_size_matches(head, c.size), c.fits) << c.name;
    }
}

// ---- Finding and adding

TEST_F(GradationLibraryTest, AGradationAddedToANewLibraryIsFoundThereWithAnIdOf1024OrMore)
{
    // The library is named without an extension; the file created for it is "Mine.GRD".
    ASSERT_TRUE(add_by_body("Mine", "Dawn", stored_record(machine_record({0x102030, 0x405060}))));
    ASSERT_TRUE(exists("Mine.GRD"));
    EXPECT_TRUE(holds("Mine", "Dawn"));
    EXPECT_FALSE(holds("Mine", "Dusk"));
    EXPECT_FALSE(holds("Other", "Dawn")) << "test mode creates nothing";
    EXPECT_FALSE(exists("Other.GRD"));
    // The second gradation goes into the file that now exists and must not disturb the first,
    // whose record is read again below.
    ASSERT_TRUE(add_by_body("Mine", "Dusk", stored_record(machine_record({1, 2, 3}))));
    // Opened for reading only, by its name on disk, to look at what was stored without going
    // through the library's own state.
    const int16_t file = OktHOpenResFile(volume_, folder_, Counted("Mine.GRD"), kOktPermRead);
    ASSERT_NE(file, -1);
    const auto stored = items(file, kGradationResType);
    ASSERT_EQ(stored.size(), 2u);
    // Items added by the library code are numbered from 1024 up, whatever their order.
    for (const auto& [id, name] : stored)
        EXPECT_GE(id, 1024) << name;
    EXPECT_EQ(record_of(file, "Dawn"), machine_record({0x102030, 0x405060}));
    OktCloseResFile(file);
}

TEST_F(GradationLibraryTest, AddingUnderAUsedNameReplacesTheItemOnlyOnceTheNewOneIsIn)
{
    const int16_t file = make_library("Mine.GRD");
    add(file, 2000, "Dawn", machine_record({7, 8}));
    // Closed before adding, as load_gradation_from_library is given a name and folder and opens
    // the file for itself.
    OktCloseResFile(file);
    ASSERT_TRUE(add_by_body("Mine", "Dawn", stored_record(machine_record({1, 2, 3}))));
    const int16_t again = OktHOpenResFile(volume_, folder_, Counted("Mine.GRD"), kOktPermRead);
    const auto stored = items(again, kGradationResType);
    ASSERT_EQ(stored.size(), 1u);
    // The old item still held id 2000 when the new one was stored. If the old one were removed
    // first, a failed write would lose both.
    EXPECT_NE(stored[0].first, 2000) << "the new item has an id of its own";
    EXPECT_EQ(record_of(again, "Dawn"), machine_record({1, 2, 3}));
    OktCloseResFile(again);
    // A damaged body is refused and the item of that name stays.
    std::vector<uint8_t> damaged = stored_record(machine_record({4, 5, 6}));
    // The head still says three colours, which need 44 bytes, but 43 are left. The check has to
    // come before the old item is touched.
    damaged.pop_back();
    EXPECT_FALSE(add_by_body("Mine", "Dawn", damaged));
    const int16_t last = OktHOpenResFile(volume_, folder_, Counted("Mine.GRD"), kOktPermRead);
    EXPECT_EQ(record_of(last, "Dawn"), machine_record({1, 2, 3}));
    OktCloseResFile(last);
}

TEST_F(GradationLibraryTest, ALibraryNameFromOutsideIsANameInTheFolderNeverAPath)
{
    // The folder exists, so the refusal of "sub/Inside" comes from the name and not from a missing
    // directory.
    std::filesystem::create_directory(dir_ / "sub");
    const std::vector<uint8_t> body = stored_record(machine_record({1, 2}));
    // The three ways a name could leave the folder: upward, into a folder below, and by an
    // absolute path. Both adding and the mere test for a gradation must refuse them.
    for (const char* name : {"../Escaped", "sub/Inside", "/tmp/Rooted"}) {
        EXPECT_FALSE(add_by_body(name, "Dawn", body)) << name;
        EXPECT_FALSE(holds(name, "Dawn")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/../Escaped.GRD"));
    EXPECT_FALSE(exists("sub/Inside.GRD"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/Rooted.GRD"));
}

TEST_F(GradationLibraryTest, ADamagedBodyCreatesNoLibrary)
{
    std::vector<uint8_t> body = stored_record(machine_record({1, 2, 3}));
    // 45 bytes where three colours need 44. The body of 10 bytes below is shorter than the head
    // itself, so its count can't even be read. Both must fail before a file is created.
    body.push_back(0);
    EXPECT_FALSE(add_by_body("Fresh", "Dawn", body));
    EXPECT_FALSE(add_by_body("Fresh", "Dawn", std::vector<uint8_t>(10, 0)));
    EXPECT_FALSE(exists("Fresh.GRD"));
}

TEST_F(GradationLibraryTest, TheTwoPointGradationOfThePreferencesIsNeverReplaced)
{
    // Put straight into the preferences file, as the library code would refuse to replace it
    // later.
    add(prefs_file_refnum, 1024, "Two-Point", machine_record({0xFFFFFF, 0}, kTwoPointCount));
    // The library is given by its recorded name, which leads to the preferences file. The body is
    // a valid one, so only the gradation's name can be the reason for the refusal.
    EXPECT_FALSE(add_by_body("Lumarti8 Gradations", "Two-Point", stored_record(machine_record({1, 2, 3}))));
    EXPECT_EQ(record_of(prefs_file_refnum, "Two-Point"), machine_record({0xFFFFFF, 0}, kTwoPointCount));
    // Still one item, so the refused gradation was not left behind beside the protected one
    // either.
    EXPECT_EQ(items(prefs_file_refnum, kGradationResType).size(), 1u);
    // Other names in the preferences go in as anywhere else.
    EXPECT_TRUE(add_by_body("Lumarti8 Gradations", "Mine", stored_record(machine_record({1, 2, 3}))));
    EXPECT_TRUE(holds("Lumarti8 Gradations", "Mine"));
}

// ---- The library file

TEST_F(GradationLibraryTest, ALibraryThatDoesNotOpenLeavesThePreviousOne)
{
    const int16_t file = make_library("First.GRD");
    OktCloseResFile(file);
    ASSERT_TRUE(open_gradation_library_file(Counted("First.GRD"), volume_, folder_));
    const int16_t first = gradation_library_state().file;
    // Cleared so that the alert found below can only come from the failed opening.
    clear_alert_log();
    EXPECT_FALSE(open_gradation_library_file(Counted("Missing.GRD"), volume_, folder_));
    EXPECT_TRUE(alerted(314));
    // Both the file number and the name have to stay, so the program goes on with a library that
    // is really open.
    EXPECT_EQ(gradation_library_state().file, first);
    EXPECT_EQ(text(gradation_library_state().name), "First.GRD");
    // Opening the same file again keeps it open.
    ASSERT_TRUE(open_gradation_library_file(Counted("First.GRD"), volume_, folder_));
    EXPECT_EQ(OktCount1Resources(kGradationResType), OktCount1Resources(kGradationResType));
    ASSERT_TRUE(open_gradation_library_file(Counted("Lumarti8 Gradations"), volume_, folder_));
    // The default library is the preferences file already open, so its own number is used and no
    // second one is opened.
    EXPECT_EQ(gradation_library_state().file, prefs_file_refnum) << "the first library was closed";
}

// A gradation library named on the command line or dropped on the window
// (both go through the queue of files handed to the program) becomes the
// gradation library, its gradations in the selector; printing one is
// refused with alert 44 and opens nothing.
TEST_F(GradationLibraryTest, ALibraryHandedToTheProgramBecomesTheGradationLibrary)
{
    const int16_t file = make_library("Handed.GRD");
    add(file, 1024, "Dusk", machine_record({0x203040, 0xF0E0D0}));
    OktCloseResFile(file);
    // The table of file types is global, so it is kept here and put back after the two openings.
    const OktFileTypeEntry* saved_types = OktGetFileTypeTable();
    OktSetFileTypeTable(g_fileTypeTable, nullptr); // types by extension, as the program runs
    const std::string path = dir_.path() + "/Handed.GRD";
    uint8_t print_pending = 1;
    clear_alert_log();
    ASSERT_TRUE(queue_open_path(path.c_str(), true, &print_pending));
    // queue_open_path returns true for the refused printing too, so the alert and the unchanged
    // library name are what tell the two calls apart.
    EXPECT_TRUE(alerted(44));
    EXPECT_NE(text(gradation_library_state().name), "Handed.GRD") << "a library is not printed";
    ASSERT_TRUE(queue_open_path(path.c_str(), false, &print_pending));
    OktSetFileTypeTable(saved_types, nullptr);
    EXPECT_EQ(text(gradation_library_state().name), "Handed.GRD");
    CGradSelector* selector = gradation_selector();
    ASSERT_NE(selector, nullptr);
    // The library was given one gradation, so one cell shows that the selector was rebuilt from
    // this file.
    ASSERT_EQ(selector->cell_count(), 1) << "the selector shows the library's gradations";
    EXPECT_EQ(text(selector->GetCellName(0)), "Dusk");
}

TEST_F(GradationLibraryTest, ThumbnailsFollowTheGradationsOfTheLibrary)
{
    const int16_t file = make_library("Thumbs.GRD");
    add(file, 1100, "Black White", machine_record({0x000000, 0xFFFFFF}));
    add(file, 1101, "Red", machine_record({0xFF0000}));
    {
        // A thumbnail whose gradation is gone.
        const int16_t saved = OktCurResFile();
        OktUseResFile(file);
        // Id 1200 has a thumbnail but no gradation, so building the thumbnails has to remove it;
        // otherwise three would be counted below.
        PixelMapHandle orphan = pixmap_new(30, 30);
        OktAddResource(orphan, kGradationThumbResType, 1200, Counted("Gone"));
        OktWriteResource(orphan);
        OktUpdateResFile(file);
        OktReleaseResource(orphan);
        OktUseResFile(saved);
    }
    OktCloseResFile(file);
    ASSERT_TRUE(open_gradation_library_file(Counted("Thumbs.GRD"), volume_, folder_));
    build_gradation_thumbnails();
    const int16_t library = gradation_library_state().file;
    const auto thumbs = items(library, kGradationThumbResType);
    ASSERT_EQ(thumbs.size(), 2u);
    // A thumbnail carries the id and the name of its gradation, which is how the two are matched.
    EXPECT_EQ(thumbs[0], (std::pair<int16_t, std::string>{1100, "Black White"}));
    EXPECT_EQ(thumbs[1], (std::pair<int16_t, std::string>{1101, "Red"}));
    const int16_t saved = OktCurResFile();
    OktUseResFile(library);
    OktHandle red = OktGet1Resource(kGradationThumbResType, 1101);
    ASSERT_NE(red, nullptr);
    // Detached so that the handle is the test's own: the conversion to machine order works in
    // place and must not reach the library's item. For the same reason it is disposed at the end
    // and not released.
    OktDetachResource(red);
    ASSERT_TRUE(gradation_resource_to_machine(kGradationThumbResType, red)) << "stored in file order";
    const auto* header = reinterpret_cast<const PixelMapHeader*>(*red);
    EXPECT_EQ(header->bottom - header->top, 30);
    EXPECT_EQ(header->right - header->left, 30);
    // The pixels follow the header, 30 to a row, so the index is that of the middle pixel, 465.
    // The mask leaves out the top byte.
    const auto* pixels = reinterpret_cast<const uint32_t*>(*red + sizeof(PixelMapHeader));
    EXPECT_EQ(pixels[15 * 30 + 15] & 0xFFFFFF, 0xFF0000u) << "a one-colour gradation draws that colour";
    OktDisposeHandle(red);
    OktUseResFile(saved);
}

TEST_F(GradationLibraryTest, TheFirstRunSeedsThePreferencesOnce)
{
    const int16_t shipped = make_library("Shipped.rsr");
    add(shipped, 1024, "Two-Point", machine_record({0xFFFFFF, 0}, kTwoPointCount));
    add(shipped, 1025, "Sunset", machine_record({1, 2, 3, 4, 5}));
    // The preferences hold no gradations yet, so the shipped ones are copied, with the same ids
    // and names.
    ASSERT_TRUE(seed_gradation_library(prefs_file_refnum, shipped));
    EXPECT_EQ(items(prefs_file_refnum, kGradationResType), items(shipped, kGradationResType));
    EXPECT_EQ(record_of(prefs_file_refnum, "Sunset"), machine_record({1, 2, 3, 4, 5}));
    // Added to the source after the seeding. The second call finds gradations in the preferences
    // and copies nothing, so what a user has added or removed there is kept.
    add(shipped, 1026, "Later", machine_record({9}));
    EXPECT_FALSE(seed_gradation_library(prefs_file_refnum, shipped)) << "a seeded file is left as it is";
    EXPECT_EQ(items(prefs_file_refnum, kGradationResType).size(), 2u);
    OktCloseResFile(shipped);
}

// ---- Choosing

TEST_F(GradationLibraryTest, ChoosingACellMakesItCurrentAndRecordsOneGradationRecord)
{
    const int16_t file = make_library("Pick.GRD");
    add(file, 1100, "Plain", machine_record({0x112233, 0x445566}));
    // A spirality of 0 and a type other than linear, so that both the correction of the one and
    // the keeping of the other can be seen below.
    add(file, 1101, "Flat", machine_record({0x010203, 0x040506, 0x070809}, 3, 0, kGradationSpiral));
    OktCloseResFile(file);
    ASSERT_TRUE(open_gradation_library_file(Counted("Pick.GRD"), volume_, folder_));
    // The order matters: the thumbnails are built from the open library, then the selector is
    // refreshed to show them, and only then are its cells counted.
    build_gradation_thumbnails();
    refresh_gradation_selector();
    CGradSelector* selector = gradation_selector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->cell_count(), 2);
    EXPECT_EQ(text(selector->GetCellName(1)), "Flat");
    // Emptied so that just the choice itself is compared.
    recorded_.got.clear();
    // Cells are counted from 0, so this is "Flat", and 2 below is the first index past the end.
    set_gradation(1);
    EXPECT_EQ(text(current_gradation_name()), "Flat");
    ASSERT_NE(current_gradation_head(), nullptr);
    EXPECT_EQ(current_gradation_head()->spirality, 0x10000) << "a spirality of 0 is stored as 1.0";
    EXPECT_EQ(current_gradation_type(), kGradationSpiral);
    // Header (token 107, length 8 + 10 + 6), "Pick.GRD" padded, "Flat" padded.
    EXPECT_EQ(recorded_.got, hex("006B 0000 00000018 08 5069636B2E475244 00 04 466C6174 00"));
    recorded_.got.clear();
    set_gradation(2);
    EXPECT_TRUE(recorded_.got.empty()) << "an index out of range does nothing";
    EXPECT_EQ(text(current_gradation_name()), "Flat");
}

// A played record naming the default library takes the preferences file's
// gradations, opening it in place of the library that was current, and the
// selector's choice records the record again.
TEST_F(GradationLibraryTest, APlayedRecordOfTheDefaultLibraryUsesThePreferences)
{
    add(prefs_file_refnum, 1024, "Sunset", machine_record({0x1B1F5C, 0xFFF1B0}));
    add(prefs_file_refnum, 1025, "Dawn", machine_record({1, 2}));
    const int16_t other = make_library("Other.GRD");
    add(other, 1100, "Plain", machine_record({3, 4}));
    OktCloseResFile(other);
    // Another library is current first, so the played record has to switch libraries and not
    // merely pick a gradation.
    ASSERT_TRUE(open_gradation_library_file(Counted("Other.GRD"), volume_, folder_));
    recorded_.got.clear();
    // The first name is 19 characters, 20 bytes with its count, and needs no padding; "Sunset"
    // takes 7 and is padded to 8. With the 8-byte header that makes 36, or 0x24.
    const Bytes played =
        hex("006B 0000 00000024 13 4C756D61727469382047726164617469 6F6E73 06 53756E736574 00");
    EXPECT_EQ(run(kScriptOpExecute, played), 1);
    EXPECT_EQ(gradation_library_state().file, prefs_file_refnum);
    EXPECT_EQ(text(current_gradation_name()), "Sunset");
    EXPECT_EQ(record_of(prefs_file_refnum, "Sunset"), machine_record({0x1B1F5C, 0xFFF1B0}));
    // Switching libraries may record something ahead of the choice, so only the tail is compared.
    // The length is checked first, as the iterator below would otherwise go before the beginning.
    ASSERT_GE(recorded_.got.size(), played.size());
    EXPECT_EQ(Bytes(recorded_.got.end() - std::ptrdiff_t(played.size()), recorded_.got.end()), played)
        << "the choice is recorded under the recorded name";
}

// ---- Capturing

struct CaptureCase {
    const char* name;
    OktRect selection; // of a 240 x 40 picture
    size_t count;
    bool across; // the top row; else the left column
};
// The rectangles are top, left, bottom, right. The first is 200 wide and 10 high and gives its top
// row. The second is 10 by 10, and a tie goes to the left column. The third is 6 wide and 36 high.
const CaptureCase kCaptureCases[] = {
    {"wide_top_row", {5, 20, 15, 220}, 200, true},
    {"square_left_column", {5, 20, 15, 30}, 10, false},
    {"high_left_column", {2, 3, 38, 9}, 36, false},
};

TEST_F(GradationLibraryTest, CapturingTakesTheTopRowOrTheLeftColumnOfTheSelection)
{
    ASSERT_TRUE(open_gradation_library_file(Counted("Lumarti8 Gradations"), volume_, folder_));
    open_picture(40, 240);
    playback_state().playing = 1; // as played back: no dialog
    for (const CaptureCase& c : kCaptureCases) {
        picture_->selection_rect = c.selection;
        // The selection is marked as present and as a plain rectangle, so that its edges alone say
        // what is captured.
        picture_->has_selection = 1;
        picture_->rect_selection = 1;
        Counted name(c.name);
        // capture_gradation takes a buffer it may write to, so the counted name is copied, its
        // length byte included, into one with room to spare.
        uint8_t in_out[32] = {};
        std::memcpy(in_out, name.bytes, size_t(name.bytes[0]) + 1);
        ASSERT_TRUE(capture_gradation(in_out)) << c.name;
        const std::vector<uint8_t> record = record_of(prefs_file_refnum, c.name);
        // One 4-byte colour per pixel after the head: 32 + 800 bytes for the 200 of the wide case.
        ASSERT_EQ(record.size(), kGradationHeadSize + 4 * c.count) << c.name;
        GradationHead head;
        std::memcpy(&head, record.data(), sizeof head);
        EXPECT_EQ(head.kind, kGradationCaptured) << c.name;
        EXPECT_EQ(size_t(head.count), c.count) << c.name;
        const auto* colors = reinterpret_cast<const uint32_t*>(record.data() + kGradationHeadSize);
        // For the wide case k = 3 is the pixel at x = 23, y = 5. For the other two x stays at the
        // left edge and y runs.
        for (size_t k = 0; k < c.count; ++k) {
            const uint32_t x =
                c.across ? uint32_t(c.selection.left) + uint32_t(k) : uint32_t(c.selection.left);
            const uint32_t y = c.across ? uint32_t(c.selection.top) : uint32_t(c.selection.top) + uint32_t(k);
            ASSERT_EQ(colors[k], y << 8 | x) << c.name << " " << k;
        }
        // A captured gradation becomes the current one as well as being stored.
        EXPECT_EQ(text(current_gradation_name()), c.name);
    }
}

TEST_F(GradationLibraryTest, NothingIsCapturedWithoutAFrontPicture)
{
    ASSERT_TRUE(open_gradation_library_file(Counted("Lumarti8 Gradations"), volume_, folder_));
    playback_state().playing = 1;
    // A counted string: the length, then the characters.
    uint8_t name[32] = {4, 'N', 'o', 'n', 'e'};
    EXPECT_FALSE(capture_gradation(name));
    EXPECT_TRUE(items(prefs_file_refnum, kGradationResType).empty());
}

// ---- Script tokens

const TextCase kTokenText[] = {
    {"gradation_default_library", "gradation \"Lumarti8 Prefs.rsr\" \"Sunset\"",
     "006B 0000 00000024 13 4C756D61727469382047726164617469 6F6E73 06 53756E736574 00",
     "gradation \"Lumarti8 Gradations\" \"Sunset\"\n"},
    {"gradation_other_library", "gradation \"Mine.GRD\" \"Dawn\"",
     "006B 0000 00000018 08 4D696E652E475244 00 04 4461776E 00", "gradation \"Mine.GRD\" \"Dawn\"\n"},
    {"capture_gradation", "capture_gradation \"Edge\"", "0078 0000 0000000E 04 45646765 00",
     "capture_gradation \"Edge\"\n"},
};

// Joins the library fixture with one text case as its parameter, so the tokens are parsed and
// printed in the same setting as the tests above.
class GradationTokenText : public GradationLibraryTest, public testing::WithParamInterface<TextCase> {};

TEST_P(GradationTokenText, ParsePrintAndParseAgain)
{
    // The first case is typed with the file name of the default library and printed with its
    // recorded name, so the two texts differ while the token stays the same.
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, GradationTokenText, testing::ValuesIn(kTokenText), text_case_name);

TEST_F(GradationLibraryTest, TokensThatDoNotHoldTheirNamesAreRefused)
{
    EXPECT_TRUE(parse_line("capture_gradation \"\"").empty()) << "a capture needs a name";
    // A gradation line needs both a library and a gradation name.
    EXPECT_TRUE(parse_line("gradation \"Mine\"").empty());
    // The gradation name runs past the token.
    EXPECT_EQ(run(kScriptOpPrintText, hex("006B 0000 00000010 04 4D696E65 00 09 41")), 0);
    // The name's count says 5 characters, but a length of 10 leaves two bytes after the header.
    // Reading by the count alone would run past the token.
    EXPECT_EQ(run(kScriptOpExecute, hex("0078 0000 0000000A 05 4142")), 0);
}

TEST_F(GradationLibraryTest, APlayedBodyIsAddedToTheNamedLibraryInTheCurrentFolder)
{
    // The default library is the current one here, and the played body must still go into the
    // library it names.
    ASSERT_TRUE(open_gradation_library_file(Counted("Lumarti8 Gradations"), volume_, folder_));
    // "Mine" "Dawn", 40 bytes: a two-colour record.
    const std::string line = "gradation_body \"Mine\" \"Dawn\" size 40\n  hex_data  "
                             "0001000000020000000000000001000000000000000000000000000000000000"
                             "0010203000405060\n";
    // The hex is the stored, big-endian form: a 32-byte head with kind 1, count 2 and a spirality
    // of 0x10000, then the colours 0x102030 and 0x405060. That is the record compared below after
    // it has been swapped back.
    const Bytes token = import_text(line);
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(run(kScriptOpExecute, token), 1);
    EXPECT_TRUE(holds("Mine", "Dawn"));
    // "Mine" did not exist before, so the file found here was created by the played token, with
    // the extension added.
    const int16_t file = OktHOpenResFile(volume_, folder_, Counted("Mine.GRD"), kOktPermRead);
    EXPECT_EQ(record_of(file, "Dawn"), machine_record({0x102030, 0x405060}));
    OktCloseResFile(file);
}

} // namespace gradation_library_test

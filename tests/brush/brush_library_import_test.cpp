// Importing an old single-file brush library: the folders and files it makes,
// its unique names, and the damaged resources it passes over.
#include "brush/brush_library.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "tests/brush/brush_library_fixture.h"
#include "tests/brush/old_variant_fixture.h"
#include "toolkit/file_types.h"
#include "toolkit/qz_string.h"

namespace {

namespace fs = std::filesystem;

// One resource to put into a library file made by a test. The type must have at least four
// characters, as OldLibrary packs the first four into the type code.
struct OldResourceSpec {
    const char* type;
    int16_t id;
    std::string name;
    std::vector<uint8_t> data; // machine order
};

// An old variant resource: the record, then the variant's counted name.
std::vector<uint8_t> old_variant(const std::string& variant, bool current, float radius)
{
    old_variant_fixture::OldRecordBuilder record = old_variant_fixture::typical_old_builder(6);
    record.real(6, radius); // the radius field
    // Bit 0 of byte 450 marks the variant as its category's current one; the other bits of that
    // byte keep their values.
    if (current)
        record.u8(450, uint8_t(record.bytes()[450] | 1));
    // The name follows the record as a length byte and its characters, so "Fine" adds five bytes.
    // The tests below shorten this tail, or the record itself, to make damaged resources.
    std::vector<uint8_t> data(record.bytes().begin(), record.bytes().end());
    data.push_back(uint8_t(variant.size()));
    data.insert(data.end(), variant.begin(), variant.end());
    return data;
}

class BrushLibraryImport : public BrushLibraryTest {
  protected:
    void SetUp() override
    {
        BrushLibraryTest::SetUp();
        OktSetFileTypeTable(g_fileTypeTable, nullptr);
        // The queued dialog answers outlive a test, so the queue is emptied both before and after
        // each one; a leftover path would answer the next test's file dialog.
        OktStdFileClearQueue();
    }
    void TearDown() override
    {
        OktStdFileClearQueue();
        BrushLibraryTest::TearDown();
    }

    // Writes the resources (converted to file order) as `name` in the test folder.
    std::string OldLibrary(const std::string& name, const std::vector<OldResourceSpec>& resources) const
    {
        OktFileSpec spec{volume_, dir_, {}};
        // The file name goes in as a counted string, the length in byte 0 and the characters from
        // byte 1: "Set.brs" starts with a 7.
        spec.name[0] = uint8_t(name.size());
        std::memcpy(spec.name + 1, name.data(), name.size());
        OktFSpCreateResFile(&spec, 0, OktFourCC("QWPB"), 0);
        EXPECT_EQ(OktResError(), 0);
        // OktAddResource below is given no file reference and adds to the current resource file,
        // so the file that was current is noted here and put back once the new one is closed.
        const int16_t previous = OktCurResFile();
        const int16_t ref = OktFSpOpenResFile(&spec, kOktResReadWrite);
        EXPECT_NE(ref, -1);
        for (const OldResourceSpec& r : resources) {
            // The byte order is changed in place, so this works on a copy and the caller's
            // resources stay in machine order. The conversion's result is ignored: damaged data
            // goes into the file as well.
            std::vector<uint8_t> data = r.data;
            // The first character takes the highest byte, so "QWVG" gives 0x51575647. The casts to
            // uint8_t keep a character above 0x7F from spreading its sign over the other bytes.
            const uint32_t type = (uint32_t(uint8_t(r.type[0])) << 24) |
                                  (uint32_t(uint8_t(r.type[1])) << 16) | (uint32_t(uint8_t(r.type[2])) << 8) |
                                  uint32_t(uint8_t(r.type[3]));
            (void)convert_resource_byte_order(kToFileOrder, resource_type_index(type), int32_t(data.size()),
                                              data.data());
            OktHandle handle = OktNewHandle(int32_t(data.size()));
            std::memcpy(*handle, data.data(), data.size());
            OktAddResource(handle, type, r.id, Counted(r.name));
            EXPECT_EQ(OktResError(), 0) << r.type;
        }
        OktCloseResFile(ref);
        OktUseResFile(previous);
        return root_ + "/" + name;
    }

    // Queues the path as the answer to the file dialog that the import puts up, so no user is
    // needed. The name of the new library comes back in `name`.
    bool Import(const std::string& path, uint8_t* name) const
    {
        OktStdFileQueueReply(path);
        return import_old_brush_library(name);
    }
    // Reads through the current library name, so it switches to `library` first and leaves it
    // current. If the read fails, the test is marked failed and the radius of a default variant is
    // returned.
    static float radius_of(const std::string& library, const std::string& category,
                           const std::string& variant)
    {
        UseLibraryName(library);
        BrushVariant read;
        EXPECT_TRUE(read_variant_file(Counted(category), Counted(variant), read)) << variant;
        return read.radius;
    }
    // Does the work of the fixture's UseLibrary, which is not static and so cannot be called from
    // the static radius_of. One is added to the length so that the length byte is copied too.
    static void UseLibraryName(const std::string& name)
    {
        const Counted counted(name);
        std::memcpy(current_library_name, counted.bytes, size_t(counted.bytes[0]) + 1);
    }
};

// A captured dab: s16 height, s16 width (machine order), grey rows from byte 20.
std::vector<uint8_t> old_picture(int16_t height, int16_t width, uint8_t grey)
{
    // The whole block is filled with the grey value before the sides overwrite bytes 0 to 3, so
    // bytes 4 to 19 hold grey as well. A picture 6 high and 4 wide takes 20 + 24 = 44 bytes.
    std::vector<uint8_t> data(20 + size_t(height) * size_t(width), grey);
    std::memcpy(data.data(), &height, 2);
    std::memcpy(data.data() + 2, &width, 2);
    return data;
}

// A category icon: top, left, bottom, right, then 32-bit pixels from byte 8.
std::vector<uint8_t> old_icon(int16_t height, int16_t width, uint32_t pixel)
{
    // The rectangle does not start at 0, so the sides come out right only as differences of its
    // edges: 3 by 5 is stored as 10, 20, 13, 25, with 60 bytes of pixels after it.
    const int16_t rect[4] = {10, 20, int16_t(10 + height), int16_t(20 + width)};
    std::vector<uint8_t> data(8 + 4 * size_t(height) * size_t(width));
    std::memcpy(data.data(), rect, 8);
    for (size_t i = 8; i < data.size(); i += 4)
        std::memcpy(data.data() + i, &pixel, 4);
    return data;
}

TEST_F(BrushLibraryImport, MakesALibraryFolderOfTheOldFile)
{
    std::vector<uint8_t> changed = old_variant("Fine", false, 33.0f);
    // Cuts off the counted name. The changed copy has the same id, 128, as the variant "Fine", and
    // that is what ties the two together: it has to come out as c_Fine.xml beside Fine.xml.
    changed.resize(452);
    const std::string file =
        OldLibrary("Set.brs", {
                                  {"QWVG", 128, "Oils", old_variant("Fine", true, 12.0f)},
                                  {"BCVG", 128, "", changed},
                                  {"PPIC", 128, "", old_picture(6, 4, 0)},
                                  {"QWBI", 300, "Oils", old_icon(3, 5, 0x00FFFFFF)},
                                  {"QWVG", 129, "Oil/Acrylic", old_variant("Big/Wet", false, 40.0f)},
                              });
    uint8_t name[64] = {};
    ASSERT_TRUE(Import(file, name));
    EXPECT_EQ(text(name), "Set Brushes");
    const std::string library = brushes() + "/Set Brushes/";
    EXPECT_TRUE(fs::is_regular_file(library + "Oils/Fine.xml"));
    EXPECT_TRUE(fs::is_regular_file(library + "Oils/c_Fine.xml"));
    // The slashes in both names turn into dashes; kept as they are, they would split each name
    // into a folder and a file.
    EXPECT_TRUE(fs::is_regular_file(library + "Oil-Acrylic/Big-Wet.xml"));
    EXPECT_FALSE(fs::exists(library + "Oil-Acrylic/CategoryData.xml")); // not the current variant
    // The changed copy is the one read.
    EXPECT_EQ(radius_of("Set Brushes", "Oils", "Fine"), 33.0f);
    EXPECT_EQ(radius_of("Set Brushes", "Oil-Acrylic", "Big-Wet"), 40.0f);
    uint8_t current[32] = {};
    ASSERT_TRUE(read_category_current_variant(Counted("Oils"), current));
    EXPECT_EQ(text(current), "Fine");
    // The captured dab (6 high, 4 wide, black) and the icon (3 x 5, white) as JPEG files.
    int32_t height = 0, width = 0;
    OktHandle pixels = nullptr;
    ASSERT_TRUE(fs::is_regular_file(library + "Oils/Fine.jpg"));
    ASSERT_TRUE(fs::is_regular_file(library + "Oils.jpg"));
    TQZString1023 path((library + "Oils/Fine.jpg").c_str());
    ASSERT_TRUE(read_captured_dab_image(path, &height, &width, &pixels));
    EXPECT_EQ(height, 6);
    EXPECT_EQ(width, 4);
    // JPEG is lossy, so black may come back as up to 2 here, and white below as no less than 253.
    EXPECT_LE(uint8_t((*pixels)[0]), 2);
    // The pixels belong to the caller, and the handle is disposed of before the next read stores
    // another in the same variable.
    OktDisposeHandle(pixels);
    path.AssignCString((library + "Oils.jpg").c_str());
    ASSERT_TRUE(read_captured_dab_image(path, &height, &width, &pixels));
    EXPECT_EQ(height, 3);
    EXPECT_EQ(width, 5);
    EXPECT_GE(uint8_t((*pixels)[0]), 253);
    OktDisposeHandle(pixels);
}

TEST_F(BrushLibraryImport, TheSameFileTwiceGetsANumberedLibraryUpToNine)
{
    const std::string file =
        OldLibrary("Set.brs", {{"QWVG", 128, "Oils", old_variant("Fine", false, 12.0f)}});
    uint8_t name[64] = {};
    ASSERT_TRUE(Import(file, name));
    ASSERT_TRUE(Import(file, name));
    EXPECT_EQ(text(name), "Set Brushes 1");
    EXPECT_TRUE(fs::is_regular_file(brushes() + "/Set Brushes 1/Oils/Fine.xml"));
    // With the plain name and number 1 taken by the imports above, these folders use up the last
    // of the ten possible names.
    for (int i = 2; i <= 9; ++i)
        Folder("Set Brushes " + std::to_string(i));
    // A counted "kept!" in the buffer shows that a failed import leaves the caller's name as it
    // was.
    uint8_t kept[64] = {5, 'k', 'e', 'p', 't', '!'};
    EXPECT_FALSE(Import(file, kept));
    EXPECT_EQ(text(kept), "kept!");
    // The colon is the character after '9', so this is the name that counting one step too far
    // would make.
    EXPECT_FALSE(fs::exists(brushes() + "/Set Brushes :"));
}

TEST_F(BrushLibraryImport, DamagedResourcesArePassedOver)
{
    std::vector<uint8_t> short_name = old_variant("Longer Name", false, 12.0f);
    // The length byte still says 11 while only 8 characters are left.
    short_name.resize(short_name.size() - 3); // the name runs past the record
    std::vector<uint8_t> no_name = old_variant("x", false, 12.0f);
    no_name.resize(452);
    std::vector<uint8_t> short_changed = old_variant("Fine", false, 50.0f);
    // The record breaks off before byte 450. It shares id 132 with the whole variant "Fine", so
    // that variant must still be made, only without a c_Fine.xml.
    short_changed.resize(300);
    std::vector<uint8_t> picture(20 + 4 * 4 - 1, 0x80); // 4 x 4 less one byte
    picture[0] = 4;
    picture[2] = 4;
    std::vector<uint8_t> icon(8, 0); // sides 0
    // Only the variant "Fine" can be imported. The two entries with ".." have whole records, so it
    // is the name alone that keeps them out.
    const std::string file =
        OldLibrary("Damaged.brs", {
                                      {"QWVG", 128, "Oils", short_name},
                                      {"QWVG", 129, "Oils", no_name},
                                      {"QWVG", 130, "..", old_variant("Escape", false, 12.0f)},
                                      {"QWVG", 131, "Oils", old_variant("..", false, 12.0f)},
                                      {"QWVG", 132, "Oils", old_variant("Fine", false, 12.0f)},
                                      {"BCVG", 132, "", short_changed},
                                      {"PPIC", 132, "", picture},
                                      {"QWBI", 200, "Oils", icon},
                                  });
    uint8_t name[64] = {};
    ASSERT_TRUE(Import(file, name));
    std::vector<std::string> made;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(brushes() + "/Damaged Brushes"))
        made.push_back(fs::relative(entry.path(), brushes() + "/Damaged Brushes").string());
    // A directory is walked in no fixed order, so the paths are sorted before they are compared.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Oils", "Oils/Fine.xml"}));
    // A category named ".." would lead from the library folder back to the brushes folder, and its
    // variant would land here.
    EXPECT_FALSE(fs::exists(brushes() + "/Escape.xml"));
}

TEST_F(BrushLibraryImport, CancelledOrUnreadableImportsNothing)
{
    uint8_t name[64] = {};
    OktStdFileQueueCancel();
    EXPECT_FALSE(import_old_brush_library(name));
    // The second way to fail: the dialog is answered with a file that exists but holds no
    // resources. No folder may be left behind for it.
    ASSERT_TRUE(write_file_bytes(root_ + "/Broken.brs", "not a resource file"));
    EXPECT_FALSE(Import(root_ + "/Broken.brs", name));
    EXPECT_FALSE(fs::exists(brushes() + "/Broken Brushes"));
}

} // namespace

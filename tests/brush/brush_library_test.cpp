// The brush library on disk: names and their confinement, the paths of every
// file, the variant listing, the variant and category data files, the checks
// that opening a library makes, and the library dialog on a headless screen.
#include "brush/brush_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "platform/okt_backend.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "shell/general_prefs.h"
#include "tests/brush/brush_library_fixture.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/qz_string.h"

namespace brush_library_test {

// The files handed to the disk, by the paths their descriptors had then.
std::mutex g_synced_lock;
// Nothing empties this list, so a test notes its length before a save and looks only at what was
// added after that. Hold g_synced_lock while touching it.
std::vector<std::string> g_synced;

} // namespace brush_library_test

// Every fsync of the process passes here on its way to the C library, so
// that a test sees which files a save waited for.
extern "C" int fsync(int fd)
{
    char link[64];
    // The link under /proc/self/fd names the file that the descriptor has open at this moment; a
    // later rename would show another name, so it has to be read before the call goes on.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target);
    // readlink does not end its text with a null, so its result serves as the length. If it fails,
    // the path is just not recorded and the flush still goes through.
    if (n > 0) {
        const std::lock_guard<std::mutex> hold(brush_library_test::g_synced_lock);
        brush_library_test::g_synced.emplace_back(target, size_t(n));
    }
    // RTLD_NEXT finds the definition after this one. Calling fsync by name would come back here
    // without end. Being static, the pointer is looked up once, on the first call.
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

namespace {

// The length is in byte 0 and no null is needed at the end, so the string is built from the count.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

struct NameCase {
    const char* in;
    const char* want;
};

TEST(BrushLibraryNames, NormalizeCutsAtTheLastDotAndTo23)
{
    // "Old Set.brs" is cut to "Old Set" and gets " Brushes" added. "Very Long Library Name"
    // already has 22 characters, so only the space of the suffix fits within 23. The two names
    // without a dot get no suffix, and ".brs" leaves nothing but the suffix.
    const NameCase cases[] = {
        {"Old Set.brs", "Old Set Brushes"},
        {"A.b.c", "A.b Brushes"},
        {"abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvw"},
        {"Lumarti8 Brushes", "Lumarti8 Brushes"},
        {"Very Long Library Name.brs", "Very Long Library Name "},
        {".brs", " Brushes"},
    };
    for (const NameCase& c : cases) {
        uint8_t out[64];
        normalize_library_name(Counted(c.in), out);
        EXPECT_EQ(text_of(out), c.want) << c.in;
    }
}

TEST(BrushLibraryNames, TypedNamesTurnSlashesAndStopAt23)
{
    const NameCase cases[] = {
        {"Oil/Acrylic", "Oil-Acrylic"},
        {"//", "--"},
        {"123456789012345678901234567890", "12345678901234567890123"},
    };
    for (const NameCase& c : cases) {
        Counted name(c.in);
        // Works in place on the counted bytes, changing both the characters and the length byte.
        cut_item_name(name.bytes);
        EXPECT_EQ(text_of(name), c.want) << c.in;
    }
}

TEST(BrushLibraryNames, OnlyPlainNamesAreConfined)
{
    // Refused are the empty name, the two names that stand for folders, the separators of several
    // systems and control characters. Dots alone are no reason: "..." and "a..b" are ordinary file
    // names.
    for (const char* refused : {"", ".", "..", "a/b", "a\\b", "C:x", "tab\there", "\x7f"})
        EXPECT_FALSE(item_name_is_confined(Counted(refused))) << refused;
    for (const char* accepted : {"Oils", "...", ".hidden", "a..b", "Fine 2"})
        EXPECT_TRUE(item_name_is_confined(Counted(accepted))) << accepted;
    Counted long_name(std::string(40, 'x'));
    // The name is cut in place before it is judged, so one that is only too long is accepted, with
    // 31 of its 40 characters.
    EXPECT_TRUE(confine_item_name(long_name.bytes, kLoadedNameMaxChars));
    EXPECT_EQ(long_name.bytes[0], 31);
    // Cut first: a separator past the field no longer counts.
    Counted cut(std::string(31, 'x') + "/..");
    EXPECT_TRUE(confine_item_name(cut.bytes, kLoadedNameMaxChars));
}

TEST(BrushLibraryNames, CurrentVariantEncodingIsTwoLettersAByte)
{
    // Each byte becomes two letters counted from 'a', the high half first: 'a' is 0x61, so 6 gives
    // 'g' and 1 gives 'b'. The encoded name is twice as long as the plain one.
    uint8_t encoded[256];
    encode_category_variant_name(Counted("abc"), encoded);
    EXPECT_EQ(text_of(encoded), "gbgcgd");
    uint8_t decoded[256];
    decode_category_variant_name(Counted("gbgcgd"), decoded);
    EXPECT_EQ(text_of(decoded), "abc");
    decode_category_variant_name(Counted("gbgcg"), decoded); // an odd last letter is lost
    EXPECT_EQ(text_of(decoded), "ab");
    // Stored-set 0x8E is e acute, 0xE9 in the file system's set: "on" + "oj".
    encode_category_variant_name(Counted("\x8E"), encoded);
    EXPECT_EQ(text_of(encoded), "oj");
    decode_category_variant_name(encoded, decoded);
    EXPECT_EQ(text_of(decoded), "\x8E");
}

TEST(BrushLibraryNames, CompareStringIsByLetterThenAccentThenCase)
{
    struct Order {
        const char* first;
        const char* second;
    };
    // In byte order "Beta" would come before "alpha", and 0x8E after "f". Case and accent decide
    // only between names whose letters are the same, and a name that is the start of another comes
    // first.
    const Order ascending[] = {
        {"alpha", "Beta"}, {"Alpha", "alpha2"}, {"e", "\x8E"}, {"\x8E", "f"},
        {"abc", "ABC"},    {"ab", "abc"},       {"1", "a"},
    };
    for (const Order& o : ascending) {
        // Each pair is compared both ways round, so an order that depends on which side a name
        // stands cannot pass.
        EXPECT_EQ(OktCompareString(Counted(o.first), Counted(o.second)), -1) << o.first << " " << o.second;
        EXPECT_EQ(OktCompareString(Counted(o.second), Counted(o.first)), 1) << o.first << " " << o.second;
    }
    EXPECT_EQ(OktCompareString(Counted("Same"), Counted("Same")), 0);
}

class BrushLibraryPaths : public BrushLibraryTest {};

TEST_F(BrushLibraryPaths, EveryBuilderAppendsItsPiecesInOrder)
{
    UseLibrary("Lib");
    // The category is passed with the stored byte 0x8E and must appear in the path as 0xE9, the
    // same letter in the file system's set.
    const std::string category = brushes() + "/Lib/Oil\xE9/";
    const Counted cat("Oil\x8E");
    const Counted var("Fine");
    // The five builders for a variant's files take the same arguments, so the table can hold them
    // as plain function pointers.
    struct PathCase {
        const char* name;
        bool (*build)(const uint8_t*, const uint8_t*, TQZString&);
        std::string want;
    };
    const PathCase cases[] = {
        {"definition", variant_file_path, category + "Fine.xml"},
        {"changed", changed_variant_file_path, category + "c_Fine.xml"},
        {"captured", captured_dab_image_path, category + "Fine.jpg"},
        {"dab preview", dab_preview_path, category + "Fine.nib"},
        {"stroke preview", stroke_preview_path, category + "Fine.stk"},
    };
    for (const PathCase& c : cases) {
        TQZString1023 path;
        ASSERT_TRUE(c.build(cat, var, path)) << c.name;
        EXPECT_EQ(std::string(path.Text()), c.want) << c.name;
    }
    // One path object serves all the builders below, so each must replace what the one before left
    // there and not add to it.
    TQZString1023 path;
    ASSERT_TRUE(brushes_folder_path(path));
    EXPECT_EQ(std::string(path.Text()), brushes() + "/");
    ASSERT_TRUE(prebuilt_brush_file_path(path));
    EXPECT_EQ(std::string(path.Text()), brushes() + "/Pre-Built Brush File");
    ASSERT_TRUE(category_folder_path(cat, path));
    EXPECT_EQ(std::string(path.Text()), category);
    ASSERT_TRUE(category_data_path(cat, path));
    EXPECT_EQ(std::string(path.Text()), category + "CategoryData.xml");
    // The icon lies beside the category's folder, not in it, and carries the category's name.
    ASSERT_TRUE(category_icon_path(cat, path));
    EXPECT_EQ(std::string(path.Text()), brushes() + "/Lib/Oil\xE9.jpg");
    // Library names go in as they are.
    ASSERT_TRUE(library_folder_path(Counted("Lib\x8E"), path));
    EXPECT_EQ(std::string(path.Text()), brushes() + "/Lib\x8E/");
}

TEST_F(BrushLibraryPaths, NamesThatLeaveTheirFolderAreRefused)
{
    UseLibrary("Lib");
    for (const char* bad : {"..", "a/b", "x\\y", "", "."}) {
        // The path starts with text in it, so the check below shows that a refused name empties it
        // and leaves no old path to be used by mistake.
        TQZString1023 path("untouched");
        EXPECT_FALSE(variant_file_path(Counted(bad), Counted("Fine"), path)) << bad;
        EXPECT_EQ(path.ByteLength(), 0u) << bad;
        EXPECT_FALSE(variant_file_path(Counted("Oils"), Counted(bad), path)) << bad;
        EXPECT_FALSE(library_folder_path(Counted(bad), path)) << bad;
    }
    // The library's own name is part of every path inside it, so a bad one must stop even a good
    // category name.
    UseLibrary("..");
    TQZString1023 path;
    EXPECT_FALSE(category_folder_path(Counted("Oils"), path));
}

TEST_F(BrushLibraryPaths, AReadOnlyProgramFolderKeepsTheLibraryInTheConfigurationFolder)
{
    // Permission bits do not hold root back, so as root the folder would still be writable and the
    // case could not arise.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    // A program folder of its own, so the brushes folder is found afresh.
    const std::string program = root_ + "/program";
    // File works from the brushes folder, so "../program" steps out of it and the library lands
    // under `program`.
    File("../program/Brushes/Lib/Oils/Fine.xml", "shipped");
    const std::string config = root_ + "/config";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may overwrite or free the text that getenv pointed to.
    // After that, `xdg` serves only to tell whether the variable was set at all.
    const std::string saved_xdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Mode 0555 allows reading and entering the folder but not making anything in it.
    ASSERT_EQ(chmod(program.c_str(), 0555), 0);
    DefaultFolderScope scope(program);
    ASSERT_TRUE(scope.ok());
    program_folder = {scope.volume(), scope.dir()};
    TQZString1023 path;
    const bool found = brushes_folder_path(path);
    // The permissions and the variable are put back before anything is asserted, since a failed
    // ASSERT leaves the test at once and would leave both changed.
    chmod(program.c_str(), 0755);
    if (xdg)
        setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(found);
    EXPECT_EQ(std::string(path.Text()), config + "/lumarti8/Brushes/");
    // Finding the shipped text here shows that the libraries were copied along, not just an empty
    // folder made.
    EXPECT_EQ(read_file_bytes(config + "/lumarti8/Brushes/Lib/Oils/Fine.xml"), "shipped");
}

class BrushLibraryFiles : public BrushLibraryTest {
  protected:
    void SetUp() override
    {
        // The paths of these tests lie in the Oils category of "Lib", so that library is made
        // current and the folder made before each test.
        BrushLibraryTest::SetUp();
        UseLibrary("Lib");
        Folder("Lib/Oils");
    }
    std::string category_path(const std::string& name) const { return brushes() + "/Lib/Oils/" + name; }
    // A variant written by the program into the Oils category.
    void WriteVariant(const std::string& file, float radius) const
    {
        BrushVariant variant;
        variant.radius = radius;
        TQZString1023 path(category_path(file).c_str());
        ASSERT_TRUE(write_variant_file(variant, path));
    }
};

TEST_F(BrushLibraryFiles, ListingTakesDefinitionsOnlyAndSortsThem)
{
    // Only four of these are definitions: a leading c_ marks a changed copy, CategoryData.xml
    // belongs to the category, and "Oils.XML" shows that the ending must match in case.
    for (const char* name : {"c_Oils.xml", "Oils.xml", "CategoryData.xml", "Oils.XML", "beta.xml",
                             "Alpha.xml", "alpha2.xml", "notes.txt", "Fine.xml.bak"})
        File(std::string("Lib/Oils/") + name);
    // A folder with a definition's name, which the listing must pass over.
    Folder("Lib/Oils/x.xml");
    int16_t count = -1;
    uint8_t** names = list_category_variants(Counted("Oils"), &count);
    ASSERT_NE(names, nullptr);
    std::vector<std::string> listed;
    for (int16_t i = 0; i < count; ++i)
        listed.push_back(text_of(names[i]));
    // The list belongs to the caller and is given back together with its count. The names were
    // copied into strings above, so the comparison can follow.
    free_variant_list(names, count);
    EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "alpha2", "beta", "Oils"}));
    // A missing category gives no list, and the count, still 4 from the call above, must be set to
    // 0.
    EXPECT_EQ(list_category_variants(Counted("Missing"), &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(variant_file_exists(Counted("Lib"), Counted("Oils"), Counted("beta")));
    EXPECT_FALSE(variant_file_exists(Counted("Lib"), Counted("Oils"), Counted("Nope")));
}

TEST_F(BrushLibraryFiles, ReadingPrefersTheChangedCopy)
{
    WriteVariant("Oils.xml", 10.0f);
    WriteVariant("c_Oils.xml", 33.0f);
    BrushVariant read;
    ASSERT_TRUE(read_variant_file(Counted("Oils"), Counted("Oils"), read));
    // The two files differ only in their radius, which tells which one was read.
    EXPECT_EQ(read.radius, 33.0f);
    // A changed copy that cannot be opened read-write counts as missing.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(category_path("c_Oils.xml").c_str(), 0444), 0);
        ASSERT_TRUE(read_variant_file(Counted("Oils"), Counted("Oils"), read));
        EXPECT_EQ(read.radius, 10.0f);
    }
    // The radius of 7 shows that a failed read leaves the caller's variant alone, both for a
    // missing file and for one that cannot be parsed.
    BrushVariant untouched;
    untouched.radius = 7.0f;
    EXPECT_FALSE(read_variant_file(Counted("Oils"), Counted("Gone"), untouched));
    EXPECT_EQ(untouched.radius, 7.0f);
    File("Lib/Oils/Bad.xml", "<not a brush");
    clear_alert_log();
    EXPECT_FALSE(read_variant_file(Counted("Oils"), Counted("Bad"), untouched));
    EXPECT_EQ(untouched.radius, 7.0f);
}

TEST_F(BrushLibraryFiles, WritingIsByteExactAndKeepsTheOldFileOnFailure)
{
    // The reader holds values to their ranges: from the first read on, a
    // variant reads and writes back byte for byte.
    WriteVariant("Oils.xml", 12.5f);
    BrushVariant read;
    ASSERT_TRUE(read_variant_file(Counted("Oils"), Counted("Oils"), read));
    TQZString1023 path(category_path("Oils.xml").c_str());
    // Written again from the values just read, the file now holds them within their ranges, and
    // only from here can the bytes be expected to repeat.
    ASSERT_TRUE(write_variant_file(read, path));
    const std::string first = read_file_bytes(category_path("Oils.xml"));
    ASSERT_TRUE(read_variant_file(Counted("Oils"), Counted("Oils"), read));
    TQZString1023 again(category_path("Again.xml").c_str());
    ASSERT_TRUE(write_variant_file(read, again));
    EXPECT_EQ(read_file_bytes(category_path("Again.xml")), first);
    if (geteuid() == 0)
        return;
    // A folder that takes no new file: the write fails, the old file stays whole.
    const std::string folder = brushes() + "/Lib/Oils";
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    BrushVariant other;
    other.radius = 99.0f;
    // The result is kept, and the folder made writable again, before any check, so that the
    // fixture can remove it whatever the outcome.
    const bool written = write_variant_file(other, path);
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file_bytes(category_path("Oils.xml")), first);
}

// Picking variants rewrites their files mostly unchanged: an unchanged file
// is left as it is (the same file, not a replacement), a changed one replaced.
TEST_F(BrushLibraryFiles, RewritingTheSameBytesLeavesTheFileAlone)
{
    // The inode number tells a file left alone from one replaced by another with the same name. A
    // file that cannot be examined gives 0, which the check on `written` rules out before it is
    // compared.
    const auto inode_of = [](const std::string& file) {
        struct stat st {};
        return stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    BrushVariant variant;
    variant.radius = 12.5f;
    const std::string file = category_path("Same.xml");
    TQZString1023 path(file.c_str());
    ASSERT_TRUE(write_variant_file(variant, path));
    const std::string first = read_file_bytes(file);
    const ino_t written = inode_of(file);
    ASSERT_NE(written, ino_t(0));
    ASSERT_TRUE(write_variant_file(variant, path));
    EXPECT_EQ(inode_of(file), written);
    EXPECT_EQ(read_file_bytes(file), first);
    variant.radius = 13.0f;
    ASSERT_TRUE(write_variant_file(variant, path));
    // The new file is complete while the old one still exists, so the two cannot share an inode
    // number.
    EXPECT_NE(inode_of(file), written);
    EXPECT_NE(read_file_bytes(file), first);

    const std::string data = category_path("CategoryData.xml");
    ASSERT_TRUE(write_category_current_variant(Counted("Oils"), Counted("abc")));
    const ino_t remembered = inode_of(data);
    ASSERT_TRUE(write_category_current_variant(Counted("Oils"), Counted("abc")));
    EXPECT_EQ(inode_of(data), remembered);
    // "abd" is as long as "abc", so a comparison of sizes alone would take the file for unchanged.
    ASSERT_TRUE(write_category_current_variant(Counted("Oils"), Counted("abd")));
    uint8_t name[32] = {};
    ASSERT_TRUE(read_category_current_variant(Counted("Oils"), name));
    EXPECT_EQ(text_of(name), "abd");
}

TEST_F(BrushLibraryFiles, SaveColorsTakesTheCurrentColours)
{
    // The two colour slots are shared by the whole program, so they are put back right after the
    // write, before an assertion can end the test.
    const ColorSlot saved_primary = primary_slot, saved_secondary = secondary_slot;
    primary_slot.rgb = 0x123456;
    secondary_slot.rgb = 0xABCDEF;
    BrushVariant variant;
    variant.pen_control_flags = kPenControlSaveColors;
    TQZString1023 path(category_path("Coloured.xml").c_str());
    const bool written = write_variant_file(variant, path);
    primary_slot = saved_primary;
    secondary_slot = saved_secondary;
    ASSERT_TRUE(written);
    // With this flag the write also changes the variant it is given: it takes over the two current
    // colours, and the file then holds the same values.
    EXPECT_EQ(variant.foreground_color, 0x123456u);
    EXPECT_EQ(variant.background_color, 0xABCDEFu);
    BrushVariant read;
    ASSERT_TRUE(read_variant_file(Counted("Oils"), Counted("Coloured"), read));
    EXPECT_EQ(read.foreground_color, 0x123456u);
}

// The category's current variant is saved as every other file is: its new
// content is on the disk before it replaces the old file, and so is the
// folder's entry after it.
TEST_F(BrushLibraryFiles, TheCategoryDataIsOnTheDiskBeforeItReplacesTheOldFile)
{
    // Gives a copy made under the lock, so the list can be looked through while other threads go
    // on adding to it.
    const auto synced = [] {
        const std::lock_guard<std::mutex> hold(brush_library_test::g_synced_lock);
        return brush_library_test::g_synced;
    };
    const std::string folder = brushes() + "/Lib/Oils";
    char resolved[4096];
    // The recorded paths have their symbolic links resolved, so the folder's path must be resolved
    // as well or the two might not match.
    ASSERT_NE(realpath(folder.c_str(), resolved), nullptr);
    // The first name creates the file and the second replaces it. They must differ, since a file
    // whose content stays the same is not written again.
    for (const char* name : {"abc", "abd"}) {
        const size_t before = synced().size();
        ASSERT_TRUE(write_category_current_variant(Counted("Oils"), Counted(name)));
        const std::vector<std::string> now = synced();
        // Only the paths added since `before` belong to this save.
        const std::vector<std::string> during(now.begin() + long(before), now.end());
        // The name is looked for anywhere in the path, so new content written under a temporary
        // name that contains "CategoryData.xml" counts as well.
        const bool file = std::any_of(during.begin(), during.end(), [&](const std::string& path) {
            return path.rfind(std::string(resolved) + "/", 0) == 0 &&
                   path.find("CategoryData.xml") != std::string::npos;
        });
        EXPECT_TRUE(file) << name << ": the new category data was not flushed";
        // The folder has to match exactly. Its own flush is what makes the replaced entry last.
        EXPECT_NE(std::find(during.begin(), during.end(), std::string(resolved)), during.end())
            << name << ": the folder was not flushed";
    }
}

TEST_F(BrushLibraryFiles, CategoryRemembersItsVariantEncoded)
{
    ASSERT_TRUE(write_category_current_variant(Counted("Oils"), Counted("abc")));
    // The quotes tie the match to the whole stored value: "abc" must be in the file in its encoded
    // form and nothing longer.
    EXPECT_NE(read_file_bytes(category_path("CategoryData.xml")).find("\"gbgcgd\""), std::string::npos);
    uint8_t name[32] = {};
    ASSERT_TRUE(read_category_current_variant(Counted("Oils"), name));
    EXPECT_EQ(text_of(name), "abc");
    // "cpcp" decodes to "//": a stored name may not lead out of the category.
    ASSERT_TRUE(write_category_current_variant(Counted("Oils"), Counted("//")));
    // The earlier content, a counted "old", must survive both refusals: the name with slashes and
    // the category that does not exist.
    uint8_t kept[32] = {3, 'o', 'l', 'd'};
    EXPECT_FALSE(read_category_current_variant(Counted("Oils"), kept));
    EXPECT_EQ(text_of(kept), "old");
    EXPECT_FALSE(read_category_current_variant(Counted("Nowhere"), kept));
}

class BrushLibraryOpen : public BrushLibraryTest {
  protected:
    void SetUp() override
    {
        BrushLibraryTest::SetUp();
        // Opening a library that is missing offers an import, which takes its answer from the
        // queue, so none may be left over from another test.
        OktStdFileClearQueue();
        // A known name to start from: a case where opening fails checks that it is still the
        // current one.
        UseLibrary("Before");
    }
    void TearDown() override
    {
        OktStdFileClearQueue();
        BrushLibraryTest::TearDown();
    }
};

TEST_F(BrushLibraryOpen, AUsableLibraryBecomesCurrent)
{
    // The file holds just an "x", which is enough here: the library must open without a valid
    // brush in it.
    File("Old Set Brushes/Oils/Fine.xml");
    // The name is given as an old file's and is normalized on the way, so "Old Set.brs" finds the
    // folder "Old Set Brushes".
    EXPECT_TRUE(open_brush_library(Counted("Old Set.brs")));
    EXPECT_EQ(text_of(current_library_name), "Old Set Brushes");
    EXPECT_TRUE(messages().empty());
}

TEST_F(BrushLibraryOpen, EachFaultHasItsMessageAndLeavesTheLibrary)
{
    struct OpenCase {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers; the fixture is
        // passed in, for them to lay out files with.
        void (*lay_out)(const BrushLibraryOpen&);
        std::vector<int16_t> want;
    };
    // With no library to be found, message 117 comes twice. A plain file in the library is no
    // category, which gives 143. "A Empty" holds only a changed copy and the category's data,
    // neither of them a definition, so 628 comes although "B Full" after it has a variant.
    const OpenCase cases[] = {
        {"no brushes folder", [](const BrushLibraryOpen&) {}, {117, 117}},
        {"no library", [](const BrushLibraryOpen& t) { t.Folder("Other/Oils"); }, {117, 117}},
        {"no category", [](const BrushLibraryOpen& t) { t.File("Lib/icon.jpg"); }, {143}},
        {"first category empty",
         [](const BrushLibraryOpen& t) {
             t.File("Lib/A Empty/c_Fine.xml");
             t.File("Lib/A Empty/CategoryData.xml");
             t.File("Lib/B Full/Fine.xml");
         },
         {628}},
    };
    for (const OpenCase& c : cases) {
        // Each case starts with no brushes folder at all, so nothing laid out for the one before
        // can help it. Removing a folder that is not there is no error.
        std::filesystem::remove_all(brushes());
        c.lay_out(*this);
        OktStdFileQueueCancel(); // the import offered is cancelled
        // The alerts of earlier cases would otherwise count towards this one.
        clear_alert_log();
        EXPECT_FALSE(open_brush_library(Counted("Lib"))) << c.name;
        EXPECT_EQ(messages(), c.want) << c.name;
        EXPECT_EQ(text_of(current_library_name), "Before") << c.name;
    }
}

TEST_F(BrushLibraryOpen, AReadOnlyFirstVariantIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    File("Lib/Oils/Fine.xml");
    // The variant can still be read but not written, and that alone is enough to refuse the
    // library, with a message of its own.
    ASSERT_EQ(chmod((brushes() + "/Lib/Oils/Fine.xml").c_str(), 0444), 0);
    EXPECT_FALSE(open_brush_library(Counted("Lib")));
    EXPECT_EQ(messages(), std::vector<int16_t>{152});
    EXPECT_EQ(text_of(current_library_name), "Before");
}

TEST_F(BrushLibraryOpen, ANameThatLeavesTheBrushesFolderIsNotOpened)
{
    File("Lib/Oils/Fine.xml");
    File("../Escape/Oils/Fine.xml");
    OktStdFileQueueCancel();
    EXPECT_FALSE(open_brush_library(Counted("../Escape")));
    EXPECT_EQ(text_of(current_library_name), "Before");
}

} // namespace

namespace {

// The library name the general preferences keep, and the switch to it.
TEST_F(BrushLibraryOpen, ThePreferencesNameTheLibraryKeptAndRestored)
{
    GeneralPrefs& prefs = general_prefs();
    // The whole record is copied and put back at the end, as the preferences are shared with other
    // tests.
    const GeneralPrefs saved = prefs;
    File("Lib/Oils/Fine.xml");
    // The preferences keep the name as a C string, while the current library name is a counted
    // one, so keeping and restoring it each convert between the two.
    std::strcpy(prefs.brush_library, "Lib");
    restore_brush_library_from_prefs();
    EXPECT_EQ(text_of(current_library_name), "Lib");
    UseLibrary("Other Brushes");
    save_brush_library_preference();
    EXPECT_STREQ(prefs.brush_library, "Other Brushes");
    // The same name opens nothing: no alert although "Other Brushes" is missing.
    restore_brush_library_from_prefs();
    EXPECT_TRUE(messages().empty());
    prefs = saved;
}

} // namespace

// The library dialog: it lists the libraries of the brushes folder (their
// names show in the list's rows, nothing below them), and a double-click on
// one opens it.
namespace brush_library_dialog_test {
namespace {

// These three values describe the dialog as it is laid out: the number of its list item, the
// height of a row and the width kept for the scroll bar. If the dialog changes, they must follow,
// or the hook measures and clicks in the wrong place.
constexpr int16_t kListItem = 3;
constexpr int16_t kCellHeight = 16;
constexpr int16_t kScrollRoom = 15;

class BrushLibraryDialog : public BrushLibraryTest {
  protected:
    void SetUp() override
    {
        BrushLibraryTest::SetUp();
        // A point holds the vertical value first, so the screen is 600 high and 800 wide.
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{600, 800}));
        // The variable tells the next call where the resource files are, so it has to be set
        // before they are opened.
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    }
    void TearDown() override
    {
        // The hook goes first, since it reads the screen and the front window. The rest is undone
        // in the reverse order of SetUp.
        OktHeadlessSetIdleHook(nullptr);
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktSetBackend(nullptr);
        BrushLibraryTest::TearDown();
    }
};

// What the idle hook saw of the list, row by row, and the click it made.
struct Seen {
    // A -1 means the row was never measured, which differs from a row measured and found empty.
    int dark_rows[3] = {-1, -1, -1};
    int step = 0;
};
// Shared between the test and the hook because the hook is a plain function without arguments. The
// test resets it before the dialog opens.
Seen g_seen;

// Dark pixels in row `row` of the list (the item's rectangle less the scroll
// bar), read from the screen.
int dark_pixels_in_row(const OktRect& list, int row)
{
    // Rows are 16 pixels high, so row 1 covers the lines from top + 16 to top + 31. A pixel counts
    // as dark when its lowest byte is below 0x80, which is enough for dark text on a light ground.
    const OktHeadlessPixels screen = OktHeadlessScreenPixels();
    int dark = 0;
    for (int v = list.top + row * kCellHeight; v < list.top + (row + 1) * kCellHeight; ++v)
        for (int h = list.left + 1; h < list.right - kScrollRoom; ++h)
            if ((screen.at(h, v) & 0xFF) < 0x80)
                ++dark;
    return dark;
}

// Runs whenever the dialog waits for an event, and so plays the user. On its first pass it
// measures three rows and posts a double-click; on later passes it only lets the dialog go on.
OktIdleAnswer look_and_double_click()
{
    auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
    // After five passes the hook asks for a stop, so a dialog that the double-click does not close
    // cannot keep the test waiting for ever.
    if (!dialog || g_seen.step > 4)
        return kOktIdleStop;
    OktRect box;
    OktGetDialogItem(dialog, kListItem, nullptr, nullptr, &box);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // The item's rectangle is in the dialog's own coordinates, while pixels and mouse events use
    // the screen's. The conversion goes by the current port, so the dialog's is set for it and the
    // former one put back.
    OktSetPort(OktGetDialogPort(dialog));
    OktPoint top_left{box.top, box.left}, bottom_right{box.bottom, box.right};
    OktLocalToGlobal(&top_left);
    OktLocalToGlobal(&bottom_right);
    OktSetPort(saved);
    const OktRect list{top_left.v, top_left.h, bottom_right.v, bottom_right.h};
    // The step is raised on every pass, but only the first finds it at 0, so the click is posted
    // once.
    if (g_seen.step++ == 0) {
        for (int row = 0; row < 3; ++row)
            g_seen.dark_rows[row] = dark_pixels_in_row(list, row);
        // A double-click on the second row.
        const int16_t h = int16_t(list.left + 20), v = int16_t(list.top + kCellHeight + kCellHeight / 2);
        for (int i = 0; i < 2; ++i) {
            // Two pairs of press and release at the same point, posted together, make up the
            // double-click.
            OktHeadlessPostMouse(h, v, 1, true);
            OktHeadlessPostMouse(h, v, 1, false);
        }
    }
    return kOktIdleContinue;
}

TEST_F(BrushLibraryDialog, ListsTheLibrariesAndADoubleClickOpensOne)
{
    File("A Brushes/Oils/Fine.xml");
    File("B Brushes/Oils/Fine.xml");
    File("Pre-Built Brush File");
    // The current library is the one in the first row, so only the click on the second can make "B
    // Brushes" current.
    UseLibrary("A Brushes");
    g_seen = Seen{};
    OktHeadlessSetIdleHook(&look_and_double_click);
    // Returns only when the dialog has closed. Until then the hook does its work from inside this
    // call, so it must be set before.
    select_brush_library_dialog();
    OktHeadlessSetIdleHook(nullptr);
    // A name drawn in a row leaves well over 20 dark pixels, so both libraries must show, not just
    // some stray marks.
    EXPECT_GT(g_seen.dark_rows[0], 20);
    EXPECT_GT(g_seen.dark_rows[1], 20);
    EXPECT_EQ(g_seen.dark_rows[2], 0); // the brushes folder's file is no library
    EXPECT_EQ(text(current_library_name), "B Brushes");
    EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace brush_library_dialog_test

// The library lists' selection highlight: a 2-pixel ring just outside the
// rectangle, each pixel of it inverted once (the corners too), and nothing
// inside or beyond it touched.
TEST(BrushLibraryHighlight, FrameInvertsATwoPixelRingOutsideTheRectangleOnce)
{
    constexpr int32_t kW = 16, kH = 12;
    // The map starts all white, so an inverted pixel reads as 0 in its lower 24 bits. The pixels
    // are owned here and must outlive the port that draws on them.
    std::vector<uint32_t> pixels(size_t(kW * kH), 0x00FFFFFFu);
    OktPixMap map{};
    map.baseAddr = pixels.data();
    // The row length in bytes, 16 * 4 = 64, shares its field with the flag that marks a pixel map.
    map.rowBytes = int16_t(kOktPixMapFlag | (kW * 4));
    map.bounds = OktRect{0, 0, kH, kW};
    OktPort port{};
    ASSERT_TRUE(OktOpenPort(&port));
    port.portPixMap = &map;
    port.portRect = map.bounds;
    // Drawing is clipped to the visible region, so it is set to the whole map; a stray pixel
    // anywhere in the map then shows.
    OktRectRgn(port.visRgn, &map.bounds);
    OktSetPort(&port);
    const OktRect rect{4, 5, 8, 11}; // top, left, bottom, right
    frame_rect_2px(&rect);
    // The port is a local variable, so it stops being the current one before it is closed and goes
    // away.
    OktSetPort(nullptr);
    OktClosePort(&port);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const bool outer =
                y >= rect.top - 2 && y < rect.bottom + 2 && x >= rect.left - 2 && x < rect.right + 2;
            const bool inner = y >= rect.top && y < rect.bottom && x >= rect.left && x < rect.right;
            // A pixel inverted twice is white again, so corners drawn by two overlapping sides
            // would fail here. The mask leaves out the top byte, which holds no colour.
            EXPECT_EQ(pixels[size_t(y * kW + x)] & 0xFFFFFFu, outer && !inner ? 0u : 0xFFFFFFu)
                << x << "," << y;
        }
}

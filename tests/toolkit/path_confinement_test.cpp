/*
 * Checks which recorded paths are accepted as lying inside an allowed folder, and which refusal
 * the others get. Tests build a real folder tree with links and a fifo, because the answers depend
 * on what is on disk and not just on the spelling. An accepted path comes back in the output
 * string with forward slashes and with links to folders resolved.
 */
#include "toolkit/path_confinement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

// The allowed folder holds sub/file.txt, a.rif, a fifo, and links in and
// out of it; a second folder beside it plays "outside".
class ConfinedFolder {
  public:
    ConfinedFolder()
    {
        const std::string& r = root.path();
        // The chain stops at the first failure and leaves ok false, which is why tests assert ok
        // before anything else. Order matters: sub must exist before file.txt and the link up can
        // be made in it. The link up is relative and leads from sub back to the root, while
        // dangling names a target inside the root that does not exist.
        ok = root.made() && outside.made() && mkdir((root / "sub").c_str(), 0700) == 0 &&
             write_file_bytes(root / "sub/file.txt", "x") && write_file_bytes(root / "a.rif", "x") &&
             write_file_bytes(outside / "secret", "keep") && mkfifo((root / "pipe").c_str(), 0600) == 0 &&
             symlink((r + "/sub").c_str(), (root / "link_in").c_str()) == 0 &&
             symlink("a.rif", (root / "file_link_in").c_str()) == 0 &&
             symlink(outside.path().c_str(), (root / "link_out").c_str()) == 0 &&
             symlink((outside / "secret").c_str(), (root / "file_link_out").c_str()) == 0 &&
             symlink("../", (root / "sub/up").c_str()) == 0 &&
             symlink((r + "/nothere").c_str(), (root / "dangling").c_str()) == 0;
    }
    TempFolder root, outside;
    bool ok = false;
};

struct ConfineCase {
    const char* name;
    // A std::string and not a C string, so that the nul_byte case can carry its embedded zero.
    std::string recorded;
    PathRefusal want;
    const char* path; // on success: the expected path below the folder
};

const ConfineCase kConfineCases[] = {
    {"bare_name", "a.rif", PathRefusal::kNone, "a.rif"},
    {"new_name", "new.rif", PathRefusal::kNone, "new.rif"},
    {"backslash_path", "sub\\file.txt", PathRefusal::kNone, "sub/file.txt"},
    {"slash_path", "sub/file.txt", PathRefusal::kNone, "sub/file.txt"},
    {"dots_and_doubled_separators", ".\\sub\\\\.\\file.txt", PathRefusal::kNone, "sub/file.txt"},
    {"missing_folder_on_the_way", "nothere\\x.rif", PathRefusal::kNone, "nothere/x.rif"},
    {"link_to_a_folder_inside", "link_in\\file.txt", PathRefusal::kNone, "sub/file.txt"},
    {"link_to_a_file_inside_kept", "file_link_in", PathRefusal::kNone, "file_link_in"},
    {"com10_is_a_name", "COM10", PathRefusal::kNone, "COM10"},
    {"parent_step", "..\\x.rif", PathRefusal::kParentStep, nullptr},
    {"parent_step_that_returns", "sub\\..\\a.rif", PathRefusal::kParentStep, nullptr},
    {"absolute_outside", "/etc/passwd", PathRefusal::kOutsideFolder, nullptr},
    {"absolute_device", "/dev/null", PathRefusal::kOutsideFolder, nullptr},
    {"drive_path", "C:\\A\\b.rif", PathRefusal::kOutsideFolder, nullptr},
    {"network_share", "\\\\server\\share\\b.rif", PathRefusal::kOutsideFolder, nullptr},
    {"device_name", "CON", PathRefusal::kDeviceName, nullptr},
    {"device_name_with_extension", "nul.txt", PathRefusal::kDeviceName, nullptr},
    {"device_name_in_a_folder", "sub\\lpt1", PathRefusal::kDeviceName, nullptr},
    {"fifo_inside", "pipe", PathRefusal::kDeviceName, nullptr},
    {"link_to_a_folder_outside", "link_out\\secret", PathRefusal::kLinkOutside, nullptr},
    {"link_to_a_file_outside", "file_link_out", PathRefusal::kLinkOutside, nullptr},
    {"relative_link_up_and_out", "sub\\up\\..", PathRefusal::kParentStep, nullptr},
    {"relative_link_up_then_name", "sub\\up\\a.rif", PathRefusal::kNone, "a.rif"},
    {"dangling_link", "dangling", PathRefusal::kLinkOutside, nullptr},
    {"empty", "", PathRefusal::kEmpty, nullptr},
    {"only_dots", ".\\.", PathRefusal::kEmpty, nullptr},
    {"nul_byte", std::string("a\0b", 3), PathRefusal::kBadCharacter, nullptr},
    {"newline", "a\nb", PathRefusal::kBadCharacter, nullptr},
    {"name_too_long", std::string(256, 'n'), PathRefusal::kTooLong, nullptr},
};

class ConfineRecordedPath : public testing::TestWithParam<ConfineCase> {};

TEST_P(ConfineRecordedPath, AcceptsOnlyWhatStaysInside)
{
    const ConfineCase& c = GetParam();
    ConfinedFolder f;
    ASSERT_TRUE(f.ok);
    // A marker value, to prove that a refusal leaves the output alone.
    std::string out = "untouched";
    // The streamed message is evaluated only if the comparison fails, so the second call does not
    // run in a passing test.
    EXPECT_EQ(confine_recorded_path(f.root.path(), c.recorded, &out), c.want)
        << path_refusal_text(confine_recorded_path(f.root.path(), c.recorded, &out));
    EXPECT_EQ(out, c.path ? f.root / c.path : "untouched");
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores. The Cases prefix keeps this suite apart from the plain tests below that share its
// name.
INSTANTIATE_TEST_SUITE_P(Cases, ConfineRecordedPath, testing::ValuesIn(kConfineCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ConfineRecordedPath, AbsolutePathInsideTheFolderIsAccepted)
{
    ConfinedFolder f;
    ASSERT_TRUE(f.ok);
    std::string out;
    EXPECT_EQ(confine_recorded_path(f.root.path(), f.root / "sub/file.txt", &out), PathRefusal::kNone);
    EXPECT_EQ(out, f.root / "sub/file.txt");
    // Reaching it through the outside folder's path is still outside.
    EXPECT_EQ(confine_recorded_path(f.root.path(), f.outside / "secret", &out), PathRefusal::kOutsideFolder);
    // The folder itself is not a file in it.
    EXPECT_EQ(confine_recorded_path(f.root.path(), f.root.path(), &out), PathRefusal::kEmpty);
}

TEST(ConfineRecordedPath, FolderThatIsNoFolderRefusesEverything)
{
    ConfinedFolder f;
    ASSERT_TRUE(f.ok);
    std::string out;
    EXPECT_EQ(confine_recorded_path(f.root / "missing", "a.rif", &out), PathRefusal::kFolderUnknown);
    // a.rif exists but is a plain file, which counts the same as a missing folder.
    EXPECT_EQ(confine_recorded_path(f.root / "a.rif", "x", &out), PathRefusal::kFolderUnknown);
}

// A folder reached through a link is judged by where it really is.
TEST(ConfineRecordedPath, FolderGivenThroughALink)
{
    ConfinedFolder f;
    ASSERT_TRUE(f.ok);
    std::string out;
    EXPECT_EQ(confine_recorded_path(f.root / "link_in", "file.txt", &out), PathRefusal::kNone);
    EXPECT_EQ(out, f.root / "sub/file.txt");
    // The real folder is sub, so up leads to its parent and out of it. The same link is accepted
    // in the table above, where the root is the allowed folder.
    EXPECT_EQ(confine_recorded_path(f.root / "link_in", "up\\a.rif", &out), PathRefusal::kLinkOutside);
}

TEST(ConfineRecordedName, SeparatorsAreRefused)
{
    ConfinedFolder f;
    ASSERT_TRUE(f.ok);
    std::string out;
    EXPECT_EQ(confine_recorded_name(f.root.path(), "a.rif", &out), PathRefusal::kNone);
    EXPECT_EQ(out, f.root / "a.rif");
    // The first two are accepted by confine_recorded_path; here the separator alone rules them
    // out. link_out has no separator and is still refused for where it leads. The exact reason is
    // left open.
    for (const char* name : {"sub\\file.txt", "sub/file.txt", "/etc/passwd", "..", "link_out"})
        EXPECT_NE(confine_recorded_name(f.root.path(), name, &out), PathRefusal::kNone) << name;
}

} // namespace

/*
 * Checks how counted paths with colons between folders become file specs under a given folder, and
 * how files are deleted there by bare name. The fixture makes a folder holding A/b.rif and a link,
 * out_link, to a file in a second temporary folder, so a test can tell when something outside
 * would be reached. Refusals come back as a PathRefusal from the path calls and as a platform
 * error from the delete.
 */
#include "toolkit/recorded_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/toolkit/string_test_support.h"

namespace {

std::string spec_full_path(const OktFileSpec& spec)
{
    // A failed lookup gives "?", which can't equal an absolute path, so the comparison in the
    // calling test fails and shows it.
    char path[1024];
    return OktGetFullPath(spec.volume, spec.parID, spec.name, path, sizeof path) == kOktNoErr ? path : "?";
}

bool path_exists(const std::string& path)
{
    // lstat looks at the link itself and not at its target, so out_link counts as present only
    // while the link is there.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

TEST(RecordedPaths, BackslashesBecomeColons)
{
    Counted path("C:\\A\\b.rif");
    uint8_t text[256];
    // The conversion works in place, so it gets a copy with room for the longest counted string: a
    // length byte and 255 characters. The drive's own colon stays, which is why two colons follow
    // the C.
    std::memcpy(text, path.bytes, sizeof text);
    pstr_path_backslash_to_colon(text);
    EXPECT_EQ(counted_text(text), "C::A:b.rif");
}

class RecordedPathsInFolder : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        ASSERT_EQ(mkdir((folder_ / "A").c_str(), 0700), 0);
        ASSERT_TRUE(write_file_bytes(folder_ / "A/b.rif", "doc"));
        ASSERT_TRUE(outside_.made());
        ASSERT_TRUE(write_file_bytes(outside_ / "keep", "keep"));
        ASSERT_EQ(symlink((outside_ / "keep").c_str(), (folder_ / "out_link").c_str()), 0);
    }
    OktFileSpec Untouched() const
    {
        // 77 is only a marker: a refused call that wrote to the spec would replace it.
        OktFileSpec spec;
        spec.volume = 77;
        spec.parID = 77;
        return spec;
    }
    TempFolder outside_;
};

TEST_F(RecordedPathsInFolder, SplitGivesTheFolderAndTheName)
{
    OktFileSpec spec;
    ASSERT_EQ(pstr_path_split_native(Counted("A:b.rif"), volume_, dir_, &spec), PathRefusal::kNone);
    EXPECT_EQ(counted_text(spec.name), "b.rif");
    EXPECT_EQ(spec_full_path(spec), root_ + "/A/b.rif");

    // A bare name names a file of the folder itself.
    ASSERT_EQ(pstr_path_split_native(Counted("new.rif"), volume_, dir_, &spec), PathRefusal::kNone);
    EXPECT_EQ(spec_full_path(spec), root_ + "/new.rif");

    // The default folder is as it was.
    int16_t volume = 0;
    int32_t dir = 0;
    ASSERT_EQ(OktHGetVol(nullptr, &volume, &dir), kOktNoErr);
    EXPECT_EQ(volume, volume_);
    EXPECT_EQ(dir, dir_);
}

struct SplitRefusal {
    const char* name;
    const char* recorded;
    PathRefusal want;
};

const SplitRefusal kSplitRefusals[] = {
    {"drive_letter_path", "C::A:b.rif", PathRefusal::kOutsideFolder},
    {"parent_step", "A:..:..:b.rif", PathRefusal::kParentStep},
    {"absolute_outside", "/etc/passwd", PathRefusal::kOutsideFolder},
    {"device", "A:CON", PathRefusal::kDeviceName},
    {"link_out", "out_link", PathRefusal::kLinkOutside},
    {"missing_folder", "nothere:b.rif", PathRefusal::kFolderUnknown},
    {"empty", "", PathRefusal::kEmpty},
};

class SplitRefuses : public RecordedPathsInFolder, public testing::WithParamInterface<SplitRefusal> {};

TEST_P(SplitRefuses, AndLeavesTheSpec)
{
    const SplitRefusal& c = GetParam();
    OktFileSpec spec = Untouched();
    EXPECT_EQ(pstr_path_split_native(Counted(c.recorded), volume_, dir_, &spec), c.want);
    EXPECT_EQ(spec.volume, 77);
    EXPECT_EQ(spec.parID, 77);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitRefuses, testing::ValuesIn(kSplitRefusals),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(RecordedPathsInFolder, DefaultSpecIsInTheProgramFolder)
{
    const ProgramFolder saved = program_folder;
    program_folder = {volume_, dir_};
    OktFileSpec spec = Untouched();
    EXPECT_EQ(make_default_file_spec(&spec, Counted("A\\b.rif")), PathRefusal::kOutsideFolder);
    EXPECT_EQ(spec.volume, 77);
    const PathRefusal plain = make_default_file_spec(&spec, Counted("Untitled.rif"));
    // The global folder is put back before the ASSERT, which would leave the test at once on
    // failure and carry the changed folder into later tests.
    program_folder = saved;
    ASSERT_EQ(plain, PathRefusal::kNone);
    EXPECT_EQ(spec_full_path(spec), root_ + "/Untitled.rif");
}

TEST_F(RecordedPathsInFolder, DeleteByNameStaysInTheFolder)
{
    ASSERT_TRUE(write_file_bytes(folder_ / "victim", "x"));
    EXPECT_EQ(delete_file_by_name(Counted("victim"), volume_, dir_), kOktNoErr);
    EXPECT_FALSE(path_exists(folder_ / "victim"));

    // The argument must be a plain name: A/b.rif is refused although that file exists, and the
    // link is refused instead of being removed.
    for (const char* name : {"out_link", "..", "A\\b.rif", "A/b.rif", "CON", ""})
        EXPECT_EQ(delete_file_by_name(Counted(name), volume_, dir_), kOktBadName) << name;
    EXPECT_TRUE(path_exists(folder_ / "out_link"));
    EXPECT_TRUE(path_exists(folder_ / "A/b.rif"));
    EXPECT_EQ(read_file_bytes(outside_ / "keep"), "keep");

    EXPECT_EQ(delete_file_by_name(Counted("victim"), 0, 999999), kOktFolderNotFound);
}

} // namespace

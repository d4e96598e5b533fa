// A save replaces a document's bytes and nothing else about it: the file
// keeps its mode and owner, a symbolic link stays a link to the new bytes,
// and what a crashed save left behind goes, but never another save's file.
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/fileio/document_file_fixture.h"

namespace {

namespace fs = std::filesystem;

class DocumentSaveKeepsTest : public DocumentFileTest {
  protected:
    struct stat stat_of(const std::string& name) const
    {
        struct stat st {};
        EXPECT_EQ(::stat(path(name).c_str(), &st), 0) << name;
        return st;
    }
    // Writes `name` as an empty file in the document folder; its path.
    std::string touch(const std::string& name) const
    {
        const std::string at = path(name);
        EXPECT_TRUE(write_file_bytes(at, std::vector<uint8_t>{}));
        return at;
    }
};

TEST_F(DocumentSaveKeepsTest, TheFileKeepsItsModeAndOwner)
{
    struct Case {
        mode_t mode;
        bool other_owner; // only a privileged process may give a file away
    };
    for (const Case c : {Case{0664, false}, Case{0640, false}, Case{0604, false}, Case{0660, true}}) {
        SCOPED_TRACE(c.mode);
        if (c.other_owner && geteuid() != 0)
            continue;
        DocumentRecord* document = make_document(6, 8);
        ASSERT_FALSE(save(document).empty());
        ASSERT_EQ(::chmod(path().c_str(), c.mode), 0);
        const uid_t owner = c.other_owner ? 4321 : geteuid();
        const gid_t group = c.other_owner ? 4322 : getegid();
        ASSERT_EQ(::chown(path().c_str(), owner, group), 0);
        const ino_t old_inode = stat_of("doc.rif").st_ino;

        fill_pattern(&document->color_plane, 6, 8, 99);
        const std::vector<uint8_t> saved = save(document);
        ASSERT_FALSE(saved.empty());
        const struct stat after = stat_of("doc.rif");
        EXPECT_NE(after.st_ino, old_inode) << "the save writes a new file";
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_TRUE(stray_files({"doc.rif"}).empty());
    }
}

TEST_F(DocumentSaveKeepsTest, ANewFileGetsTheModeOfAPlainCreation)
{
    const mode_t saved_mask = ::umask(027);
    DocumentRecord* document = make_document(4, 4, "fresh.rif");
    EXPECT_FALSE(save(document).empty());
    ::umask(saved_mask);
    EXPECT_EQ(stat_of("fresh.rif").st_mode & 0777, 0640u);
}

TEST_F(DocumentSaveKeepsTest, ASaveThroughLinksWritesTheFileTheyLeadTo)
{
    DocumentRecord* document = make_document(5, 7, "real.rif");
    ASSERT_FALSE(save(document).empty());
    // doc.rif -> hop.rif -> art/real.rif, each link relative to its own folder.
    fs::create_directory(path("art"));
    fs::rename(path("real.rif"), path("art/real.rif"));
    ASSERT_EQ(::chmod(path("art/real.rif").c_str(), 0644), 0);
    fs::create_symlink("art/real.rif", path("hop.rif"));
    fs::create_symlink("hop.rif", path("doc.rif"));

    set_name(document, "doc.rif");
    fill_pattern(&document->color_plane, 5, 7, 42);
    const std::vector<uint8_t> saved = save(document);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(fs::read_symlink(path("doc.rif")), "hop.rif");
    EXPECT_EQ(fs::read_symlink(path("hop.rif")), "art/real.rif");
    EXPECT_EQ(file_bytes("art/real.rif"), saved);
    EXPECT_EQ(stat_of("art/real.rif").st_mode & 0777, 0644u);
    EXPECT_TRUE(stray_files({"doc.rif", "hop.rif", "art"}).empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(path("art")), {}), 1);

    // The document reopens through the link with the new pixels.
    DocumentRecord* reopened = open("doc.rif");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(plane_pixels(&reopened->color_plane, 5, 7), plane_pixels(&document->color_plane, 5, 7));
}

TEST_F(DocumentSaveKeepsTest, LinksInACircleFailWithAnAlertAndChangeNothing)
{
    fs::create_symlink("b.rif", path("doc.rif"));
    fs::create_symlink("doc.rif", path("b.rif"));
    DocumentRecord* document = make_document(4, 4);
    EXPECT_EQ(write_native_document(document, true), 1);
    EXPECT_TRUE(alert_raised(kAlertDocCannotCreate));
    EXPECT_EQ(fs::read_symlink(path("doc.rif")), "b.rif");
    EXPECT_EQ(fs::read_symlink(path("b.rif")), "doc.rif");
    EXPECT_TRUE(stray_files({"doc.rif", "b.rif"}).empty());
}

TEST_F(DocumentSaveKeepsTest, ASaveRemovesWhatACrashedSaveOfTheSameFileLeft)
{
    DocumentRecord* document = make_document(4, 4);
    // The names two saves of doc.rif give their temporary files.
    std::vector<std::string> temps;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(create_output_file(document, 100, kNativeFileType, kNativeFileCreator));
        const std::vector<std::string> made = stray_files({});
        ASSERT_EQ(made.size(), 1u);
        temps.push_back(made[0]);
        discard_output_file();
    }
    ASSERT_NE(temps[0], temps[1]);
    // What a crash leaves: the file under its name, nobody holding it.
    const std::string stale = touch(temps[0]);
    // Another save of doc.rif still at work holds its file locked.
    const std::string busy = touch(temps[1]);
    const int busy_fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy_fd, 0);
    ASSERT_EQ(::flock(busy_fd, LOCK_EX), 0);
    // Not doc.rif's: another document's, and a longer name.
    std::string others = temps[0];
    others.replace(others.find("doc.rif"), 7, "doe.rif");
    touch(others);
    touch(temps[0] + "x");

    EXPECT_FALSE(save(document).empty());
    ::close(busy_fd);
    EXPECT_FALSE(fs::exists(stale));
    std::vector<std::string> left = stray_files({"doc.rif"});
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {temps[1], others, temps[0] + "x"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

} // namespace

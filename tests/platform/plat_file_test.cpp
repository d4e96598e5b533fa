/*
 * Runs the file and folder calls against real files in a temporary folder, and the mount calls
 * against fixed text and the running system. Calls that can fail return 0 or an errno value and
 * hand their results back through parameters, so the tests check the code first and the result
 * after it. The fixture's helpers prepare and read files apart from the calls under test, which
 * lets a test see what really reached the disk. Names pass through these calls in the system set
 * but lie on disk as UTF-8.
 */
#include "platform/plat_file.h"
#include "platform/plat_mounts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PlatFileTest : public TempFolderTest {};

TEST_F(PlatFileTest, WriteSeekReadTruncate)
{
    ASSERT_EQ(plat_file_create_new(Path("f").c_str()), 0);
    EXPECT_EQ(plat_file_create_new(Path("f").c_str()), EEXIST);
    int fd = -1;
    // Mode 3 has to allow reading and writing, since the one descriptor is written, read and
    // truncated below. Mode 1, used in the next test, refuses writes.
    ASSERT_EQ(plat_file_open(Path("f").c_str(), 3, fd), 0);
    size_t put = 0, got = 0;
    ASSERT_EQ(plat_file_write(fd, "hello world", 11, put), 0);
    EXPECT_EQ(put, 11u);
    uint64_t pos = 0, size = 0;
    // Origin 2 counts from the end: 11 bytes less 5 gives position 6, the 'w' of "world".
    ASSERT_EQ(plat_file_seek(fd, -5, 2, pos), 0);
    EXPECT_EQ(pos, 6u);
    char buf[16] = {};
    // Sixteen bytes are asked for and five are left. A short read at the end is a success, and
    // only the count tells the caller.
    ASSERT_EQ(plat_file_read(fd, buf, sizeof buf, got), 0);
    EXPECT_EQ(got, 5u); // stops at the end
    EXPECT_EQ(std::string(buf, got), "world");
    ASSERT_EQ(plat_file_truncate(fd, 5), 0);
    ASSERT_EQ(plat_file_size(fd, size), 0);
    EXPECT_EQ(size, 5u);
    // There is no origin 7, and -1 from the start would land before the first byte. Both are
    // EINVAL.
    EXPECT_EQ(plat_file_seek(fd, 0, 7, pos), EINVAL);
    EXPECT_EQ(plat_file_seek(fd, -1, 0, pos), EINVAL);
    EXPECT_EQ(plat_file_close(fd), 0);
    EXPECT_EQ(Get("f"), "hello");
}

TEST_F(PlatFileTest, OpenRefusals)
{
    int fd = -1;
    EXPECT_EQ(plat_file_open(Path("missing").c_str(), 1, fd), ENOENT);
    // On Linux a plain read-only open of a folder succeeds, so EISDIR is a rule this call adds.
    EXPECT_EQ(plat_file_open(dir_.c_str(), 1, fd), EISDIR);
    EXPECT_EQ(fd, -1); // untouched on failure
    Put("r", "abc");
    ASSERT_EQ(plat_file_open(Path("r").c_str(), 1, fd), 0);
    size_t put = 0;
    EXPECT_EQ(plat_file_write(fd, "x", 1, put), EBADF); // opened for reading only
    EXPECT_EQ(plat_file_close(fd), 0);
}

TEST_F(PlatFileTest, RenameNewRefusesAnExistingTargetRenameOverReplaces)
{
    Put("a", "A");
    Put("b", "B");
    // The system's plain rename silently replaces an existing target, so this variant must refuse
    // by itself and leave both files as they were.
    EXPECT_EQ(plat_file_rename_new(Path("a").c_str(), Path("b").c_str()), EEXIST);
    EXPECT_EQ(Get("a"), "A");
    EXPECT_EQ(Get("b"), "B");
    EXPECT_EQ(plat_file_rename_over(Path("a").c_str(), Path("b").c_str()), 0);
    EXPECT_FALSE(fs::exists(Path("a")));
    EXPECT_EQ(Get("b"), "A");
    EXPECT_EQ(plat_file_rename_new(Path("b").c_str(), Path("c").c_str()), 0);
    EXPECT_EQ(Get("c"), "A");
}

TEST_F(PlatFileTest, CopyReplacesWholeAndKeepsModeAndTime)
{
    std::string big(200000, '\0');
    // As 7 is odd, the low byte of i * 7 runs through all 256 values before it repeats, so a
    // stretch left as zeros would not compare equal.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    Put("src", big);
    Put("dst", std::string(300000, 'z')); // longer: none of it may survive
    ASSERT_EQ(chmod(Path("src").c_str(), 0640), 0);
    // The time is set after the content is written, because a write would move it on. The half
    // second shows whether the copy keeps nanoseconds or only whole seconds.
    ASSERT_EQ(plat_file_set_time(Path("src").c_str(), 1000000000, 500000000), 0);
    ASSERT_EQ(plat_file_copy(Path("src").c_str(), Path("dst").c_str()), 0);
    EXPECT_EQ(Get("dst"), big);
    struct stat st {};
    ASSERT_EQ(stat(Path("dst").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
    EXPECT_EQ(plat_file_copy(Path("none").c_str(), Path("dst").c_str()), ENOENT);
    EXPECT_EQ(plat_file_copy(dir_.c_str(), Path("dst2").c_str()), EISDIR);
    // The source must be refused before the target is created, or an empty dst2 would be left
    // behind.
    EXPECT_FALSE(fs::exists(Path("dst2")));
    EXPECT_EQ(Get("dst"), big); // a failed copy leaves the target alone
}

TEST_F(PlatFileTest, StatusFlagsAndTimes)
{
    Put(".hidden", "12345");
    PlatFindData d;
    ASSERT_EQ(plat_file_status(Path(".hidden").c_str(), true, d), 0);
    EXPECT_FALSE(d.folder);
    // The leading dot of the name is what makes the file hidden.
    EXPECT_TRUE(d.hidden);
    EXPECT_EQ(d.size, 5u);
    ASSERT_EQ(plat_file_set_time(Path(".hidden").c_str(), 1234567890, 0), 0);
    ASSERT_EQ(plat_file_set_read_only(Path(".hidden").c_str(), true), 0);
    ASSERT_EQ(plat_file_status(Path(".hidden").c_str(), true, d), 0);
    EXPECT_TRUE(d.readOnly);
    EXPECT_EQ(d.modificationSeconds, 1234567890);
    ASSERT_EQ(plat_file_set_read_only(Path(".hidden").c_str(), false), 0);
    ASSERT_EQ(plat_file_status(Path(".hidden").c_str(), true, d), 0);
    EXPECT_FALSE(d.readOnly);

    ASSERT_EQ(plat_file_status(dir_.c_str(), true, d), 0);
    EXPECT_TRUE(d.folder);
    // Many file systems give a folder a size of its own; the record reports 0 instead.
    EXPECT_EQ(d.size, 0u);

    ASSERT_EQ(symlink(Path(".hidden").c_str(), Path("ln").c_str()), 0);
    // The second argument chooses whether links are followed. With false the record describes the
    // link itself, with true the file it points to, hence the 5 bytes below.
    ASSERT_EQ(plat_file_status(Path("ln").c_str(), false, d), 0);
    EXPECT_TRUE(d.link);
    ASSERT_EQ(plat_file_status(Path("ln").c_str(), true, d), 0);
    EXPECT_FALSE(d.link);
    EXPECT_EQ(d.size, 5u);
    EXPECT_EQ(plat_file_status(Path("nothing").c_str(), true, d), ENOENT);
}

TEST_F(PlatFileTest, ListingIsSortedByBytesWithoutDots)
{
    // The names are created out of order so that the listing has to sort them. By bytes 'C' (0x43)
    // comes before 'a' (0x61), and "a" before the longer "a2".
    for (const char* name : {"b", "a", "C", "a2"})
        Put(name, "");
    fs::create_directory(Path("sub"));
    PlatFolderListing* listing = nullptr;
    ASSERT_EQ(plat_folder_list(dir_.c_str(), listing), 0);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < plat_folder_listing_count(listing); ++i)
        names.push_back(plat_folder_listing_name(listing, i));
    // Five entries have the indexes 0 to 4, so 5 is the first one past the end and gives null. The
    // names were copied into strings above because the listing is freed next.
    EXPECT_EQ(plat_folder_listing_name(listing, 5), nullptr);
    plat_folder_listing_free(listing);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "a", "a2", "b", "sub"}));
    EXPECT_EQ(plat_folder_list(Path("none").c_str(), listing), ENOENT);
}

TEST_F(PlatFileTest, SystemSetNamesBecomeUtf8OnDisk)
{
    // 0xE9 is e-acute in the system set; on disk it is the UTF-8 pair C3 A9.
    const std::string systemName = Path("caf\xE9");
    ASSERT_EQ(plat_file_create_new(systemName.c_str()), 0);
    // std::filesystem takes the name's bytes as they are on Linux, so it sees what is really on
    // disk.
    EXPECT_TRUE(fs::exists(Path("caf\xC3\xA9")));
    PlatFolderListing* listing = nullptr;
    ASSERT_EQ(plat_folder_list(dir_.c_str(), listing), 0);
    ASSERT_EQ(plat_folder_listing_count(listing), 1u);
    // The listing turns the name back into the system set, so a caller can hand it straight to the
    // other calls.
    EXPECT_STREQ(plat_folder_listing_name(listing, 0), "caf\xE9");
    plat_folder_listing_free(listing);
    // 0x81 is undefined in the system set: no file can carry it.
    EXPECT_EQ(plat_file_create_new(Path("x\x81").c_str()), EILSEQ);
}

TEST_F(PlatFileTest, RealPathAndApplicationPath)
{
    fs::create_directory(Path("d"));
    ASSERT_EQ(symlink(Path("d").c_str(), Path("l").c_str()), 0);
    char out[4096];
    // The path goes through the link into d, up to the folder holding d, and back into d. The
    // expected value is made canonical too, since the temporary folder may itself lie behind a
    // link.
    ASSERT_EQ(plat_real_path((Path("l") + "/../d/.").c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), fs::canonical(Path("d")).string());
    char tiny[4];
    // A buffer too small for the path and its end mark is an error; the path is not cut to fit.
    EXPECT_EQ(plat_real_path(Path("d").c_str(), tiny, sizeof tiny), ENAMETOOLONG);
    ASSERT_EQ(plat_application_path(out, sizeof out), 0);
    // This ties the test to the name of the test program: building it under another name makes the
    // check fail.
    EXPECT_EQ(fs::path(out).filename(), "platform_tests");
}

TEST(PlatMounts, ParsesMountinfo)
{
    // The mount point is the fifth field, with a space written as octal \040. Only one line has an
    // optional field, shared:1, so the type cannot be found by counting from the left: it is the
    // first field after the lone dash.
    const std::string text = "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                             "40 27 0:50 / /mnt/my\\040disk rw shared:1 - vfat /dev/sdb1 rw\n"
                             "41 27 0:51 / /net/home rw - nfs4 srv:/home rw\n"
                             "malformed line\n"
                             "42 27 0:52 / /mnt/my\\040disk rw - fuse.sshfs host: rw\n"
                             "21 27 0:20 / /proc rw,relatime - proc proc rw\n";
    std::vector<PlatMount> mounts;
    plat_parse_mountinfo(text, mounts);
    // Six lines give four mounts: the malformed one is skipped, and the two at "/mnt/my disk"
    // count once. That entry stands ahead of /net/home although the mount it reports was listed
    // after it.
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].type, "ext4");
    EXPECT_EQ(mounts[1].mountPoint, "/mnt/my disk");
    EXPECT_EQ(mounts[1].type, "fuse.sshfs"); // the later mount hides the first
    EXPECT_EQ(mounts[2].mountPoint, "/net/home");
    EXPECT_EQ(mounts[3].mountPoint, "/proc");
}

TEST(PlatMounts, RemoteTypes)
{
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs", "9p"})
        EXPECT_TRUE(plat_file_system_is_remote(type)) << type;
    // A bare "fuse" does not count as remote; the part after the dot in "fuse.sshfs" decides.
    for (const char* type : {"ext4", "xfs", "tmpfs", "vfat", "proc", "fuse"})
        EXPECT_FALSE(plat_file_system_is_remote(type)) << type;
}

TEST(PlatMounts, SystemMountsAndSpace)
{
    // The results depend on the machine, so only facts that hold on an ordinary system are
    // checked.
    std::vector<PlatMount> mounts;
    ASSERT_EQ(plat_mount_list(mounts), 0);
    ASSERT_FALSE(mounts.empty());
    EXPECT_EQ(mounts[0].mountPoint, "/");
    PlatMount m;
    // The path need not exist: the mount that would hold it is given, here the root. Asking for
    // space, below, does need an existing path.
    ASSERT_EQ(plat_mount_for_path("/no/such/path/at/all", m), 0);
    EXPECT_EQ(m.mountPoint, "/");
    PlatVolumeSpace space;
    ASSERT_EQ(plat_volume_space("/", space), 0);
    EXPECT_GT(space.totalBytes, 0u);
    // Available can be less than free because a file system may keep blocks back for the
    // superuser.
    EXPECT_LE(space.availableBytes, space.freeBytes);
    EXPECT_LE(space.freeBytes, space.totalBytes);
    EXPECT_EQ(plat_volume_space("/no/such/path", space), ENOENT);
}

} // namespace

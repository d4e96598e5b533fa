/*
 * Checks how a volume record gets filled: by walking the mounts, from a path, from a file object
 * and from a drive name. The tests run on the machine's real mounts, so they compare figures with
 * each other instead of expecting fixed sizes. One record is reused within a test, and the path
 * and drive refusals tried on it must leave its total at zero.
 */
#include "toolkit/qz_volume.h"

#include "toolkit/qz_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string volume_text(const TQZString& s)
{
    return std::string(s.Text(), s.ByteLength());
}

void expect_plausible(const TQZVolume& v)
{
    EXPECT_GT(v.totalBytes, 0u) << volume_text(v.name);
    EXPECT_LE(v.freeBytes, v.totalBytes) << volume_text(v.name);
    EXPECT_LE(v.usedBytes, v.totalBytes) << volume_text(v.name);
    // Nothing on this target is a CD-ROM, removable drive or RAM disk.
    EXPECT_EQ(v.cdRom | v.removable | v.ramDisk, 0);
}

TEST(QZVolume, WalkListsTheRootFirstInOrder)
{
    std::unique_ptr<TQZVolumeIterator> it(new_volume_iterator());
    std::unique_ptr<TQZVolume> v(new_volume());
    ASSERT_TRUE(it && v);
    std::vector<std::string> names;
    // First and Next both fill the one record, so each name is copied out before the next step
    // overwrites it. The loop ends on the first result other than kQZNoError.
    for (QZResult r = it->First(v.get()); r == kQZNoError; r = it->Next(v.get())) {
        names.push_back(volume_text(v->name));
        EXPECT_EQ(names.back().back(), '/');
        expect_plausible(*v);
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "/");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_FALSE(it->HasMore());
    EXPECT_EQ(it->Next(v.get()), kQZShortTransfer);
    // A restart walks again from the root.
    ASSERT_EQ(it->First(v.get()), kQZNoError);
    EXPECT_EQ(volume_text(v->name), "/");
}

TEST(QZVolume, PathsFindTheirMount)
{
    std::unique_ptr<TQZVolume> v(new_volume());
    ASSERT_EQ(v->SetFromPath(TQZDynamicString("/")), kQZNoError);
    EXPECT_EQ(volume_text(v->name), "/");
    expect_plausible(*v);
    // A file that does not exist yet is measured on the disk of its folder.
    const std::string tmp = std::filesystem::temp_directory_path().string();
    ASSERT_EQ(v->SetFromPath(TQZDynamicString((tmp + "/not-yet-written.tif").c_str())), kQZNoError);
    // Resolving links gives the path the mount really lies on. The added slash matters when the
    // temporary folder is itself a mount, because volume names end in a slash.
    const std::string real = std::filesystem::canonical(tmp).string() + "/";
    EXPECT_EQ(real.compare(0, v->name.ByteLength(), volume_text(v->name)), 0) << volume_text(v->name);

    QZRef<IQZFile> file;
    new_file_object(file.Address());
    file->SetPath(TQZDynamicString((tmp + "/x").c_str()), false);
    std::unique_ptr<TQZVolume> w(new_volume());
    ASSERT_EQ(w->SetFromFile(file.Get()), kQZNoError);
    EXPECT_TRUE(w->name.IsEqual(v->name));
}

TEST(QZVolume, NetworkSharesAreNotConnected)
{
    std::unique_ptr<TQZVolume> v(new_volume());
    ASSERT_EQ(v->SetFromPath(TQZDynamicString("/")), kQZNoError);
    // After C++ escapes the first share begins with two backslashes and the last with a backslash
    // and a slash; both count as network paths.
    for (const char* share : {"\\\\server\\share\\pic.tif", "//server/share/pic.tif", "\\/srv/x"}) {
        EXPECT_EQ(v->SetFromPath(TQZDynamicString(share)), kQZNoSuchVolume) << share;
        EXPECT_EQ(v->totalBytes, 0u); // cleared
    }
}

TEST(QZVolume, UncPathTest)
{
    const std::pair<const char*, bool> cases[] = {
        {"\\\\srv\\share", true}, {"//srv/share", true}, {"/\\x", true}, {"/srv/share", false},
        {"C:\\x", false},         {"\\", false},         {"", false},
    };
    for (const auto& [path, unc] : cases)
        EXPECT_EQ(is_unc_path(TQZDynamicString(path)), unc) << path;
}

TEST(QZVolume, DriveRefusals)
{
    std::unique_ptr<TQZVolume> v(new_volume());
    // A successful call first gives the record a nonzero total, so the zero checked below proves
    // that the refusal cleared it.
    ASSERT_EQ(v->SetDrive(TQZDynamicString("/")), kQZNoError);
    // Not a mount point at all.
    EXPECT_EQ(v->SetDrive(TQZDynamicString("/no/such/mount/")), kQZCannotOpen);
    EXPECT_EQ(v->totalBytes, 0u);
    // A pseudo file system holds no storage.
    if (std::filesystem::exists("/proc/self")) {
        EXPECT_EQ(v->SetDrive(TQZDynamicString("/proc/")), kQZNoSuchVolume);
    }
}

} // namespace

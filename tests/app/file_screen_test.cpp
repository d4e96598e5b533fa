// Files as a person hands them to the program, checked on the screen: a
// file named on the command line opens in a window titled with its name, a
// file handed to the running copy opens there, a file that cannot be opened
// is named in the message its failure has, and a save that cannot be
// written, in the program's own file or as JPEG, says so (message 20),
// leaves the old file whole and the program running. Without a display the program says so and ends.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/app/file_fixture.h"

namespace program_test {

namespace {

// Messages of string list 1.
constexpr int16_t kDamagedMessage = 17;  // the document could not be read: the file is damaged
constexpr int16_t kDiskFullMessage = 20; // the document could not be saved: the disk is full ...
constexpr int16_t kReplaceFailedMessage = 22;
constexpr int16_t kCannotOpenMessage = 347; // the file ^1 could not be opened

// Wide enough that its window's title shows whole.
std::vector<uint8_t> small_document()
{
    return raw_native_document(200, 400,
                               [](int x, int y) { return uint32_t(0x204080 + (x & 0x3F) + (y << 8)); });
}

// The file names of a folder.
std::set<std::string> names_in(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

class FileScreen : public FileProgramTest {};

} // namespace

TEST_F(FileScreen, ACommandLineFileOpensAndHandedFilesOpenOrAreRefusedWithTheirMessage)
{
    const std::string pictures = home_.path() + "/pictures", other = home_.path() + "/other";
    fs::create_directory(pictures);
    fs::create_directory(other);
    const std::vector<uint8_t> document = small_document();
    write_bytes_at(pictures + "/first.rif", document);
    write_bytes_at(other + "/second.rif", document);
    write_bytes_at(pictures + "/empty.rif", {});
    const std::string letter = "Dear reader, this file is a letter and not a picture at all.\n";
    write_bytes_at(pictures + "/letter.rif", std::vector<uint8_t>(letter.begin(), letter.end()));
    // Cut in the middle of the canvas rows.
    write_bytes_at(pictures + "/cut.rif", std::vector<uint8_t>(document.begin(), document.end() - 4000));

    // Named by a path relative to the folder the program starts in.
    const std::string log = home_.path() + "/program.log";
    const pid_t pid = start({"first.rif"}, pictures, log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    ASSERT_TRUE(wait_for_title(frame, "first.rif", log));

    // A second copy started elsewhere hands over a full path.
    ASSERT_TRUE(hand_over({other + "/second.rif"}, home_.path()));
    ASSERT_TRUE(wait_for_title(frame, "second.rif", log));

    struct Refusal {
        const char* argument;
        int16_t message;
        const char* named; // the message's ^1
    };
    const Refusal kRefusals[] = {
        {"gone.rif", kCannotOpenMessage, "gone.rif"},
        {"empty.rif", kDamagedMessage, ""},
        {"letter.rif", kDamagedMessage, ""},
        {"cut.rif", kDamagedMessage, ""},
    };
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.argument);
        ASSERT_TRUE(hand_over({r.argument}, pictures));
        const std::string text = message_text(r.message, r.named);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(wait_for_message(frame, text, log));
        ASSERT_TRUE(dismiss_message(frame, text));
    }
    EXPECT_EQ(quit(frame, pid), 0) << read_text(log);
}

TEST_F(FileScreen, AFullPathOnTheCommandLineOpensAndAMissingFileIsNamed)
{
    const std::string pictures = home_.path() + "/pictures";
    fs::create_directory(pictures);
    write_bytes_at(pictures + "/full.rif", small_document());
    const std::string log = home_.path() + "/program.log";

    pid_t pid = start({pictures + "/full.rif"}, home_.path(), log);
    Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    EXPECT_TRUE(wait_for_title(frame, "full.rif", log));
    ASSERT_EQ(quit(frame, pid), 0) << read_text(log);

    pid = start({pictures + "/lost.rif"}, home_.path(), log);
    frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    const std::string text = message_text(kCannotOpenMessage, "lost.rif");
    ASSERT_TRUE(wait_for_message(frame, text, log));
    ASSERT_TRUE(dismiss_message(frame, text));
    EXPECT_EQ(quit(frame, pid), 0) << read_text(log);
}

// No X display, whether none is named or the one named does not answer:
// the program says so and ends at once with a failure status. The headless
// backend is not a fallback.
TEST_F(FileScreen, WithoutADisplayTheProgramSaysSoAndEnds)
{
    for (const char* display : {static_cast<const char*>(nullptr), ":4093"}) {
        SCOPED_TRACE(display ? display : "DISPLAY unset");
        std::vector<std::string> environment;
        for (const std::string& entry : child_environment())
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("LUMARTI_BACKEND=", 0) != 0)
                environment.push_back(entry);
        if (display)
            environment.push_back(std::string("DISPLAY=") + display);
        const std::string log = home_.path() + "/nodisplay.log";
        const int status = wait_exit(start_with(environment, {}, home_.path(), log), 10);
        EXPECT_NE(status, -1) << "still running\n" << read_text(log);
        EXPECT_NE(status, 0);
        EXPECT_NE(read_text(log).find("no X display is reachable"), std::string::npos) << read_text(log);
    }
}

namespace {

// How a save is kept from writing: a file-size limit on the program, or a
// small disk that the old file nearly fills.
enum class Obstacle { FileSizeLimit, FullDisk };

struct SaveCase {
    const char* name;
    Obstacle obstacle;
};

// The old file (1 MB) is large enough that the save passes the file-size
// limit and the free space left beside it, small enough to be quick. The
// limit leaves room for the program's own files (its scripts file takes
// 256 KB).
constexpr int kOldSide = 512;
constexpr rlim_t kFileSizeLimit = 512 * 1024;
constexpr size_t kRoomBeside = 256 * 1024;
// Noise of this side compresses at the JPEG options' default quality to
// about 700 KB, past the limit and the room beside.
constexpr int kJpegNoiseSide = 1200;

class FailedSave : public FileProgramTest, public testing::WithParamInterface<SaveCase> {
  protected:
    void TearDown() override
    {
        FileProgramTest::TearDown();
        if (!mounted_.empty())
            umount2(mounted_.c_str(), MNT_DETACH);
    }

    // A tmpfs of `bytes` at `folder`, in a mount namespace of this test
    // process's own (the program started next shares it): empty, or why it
    // could not be had.
    std::string mount_small_disk(const std::string& folder, size_t bytes)
    {
        if (unshare(CLONE_NEWNS) != 0) {
            const std::string why = std::strerror(errno);
            // Without the right to, a user namespace mapping this user to
            // itself gives it.
            const uid_t uid = getuid();
            const gid_t gid = getgid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return "a private mount namespace cannot be had (" + why +
                       "; as a user: " + std::strerror(errno) + ")";
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("the mounts cannot be made private: ") + std::strerror(errno);
        const std::string options = "size=" + std::to_string(bytes);
        if (mount("lumarti-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("a tmpfs cannot be mounted: ") + std::strerror(errno);
        mounted_ = folder;
        return {};
    }

    // Starts the program on `path` with the case's obstacle in force: the
    // file-size limit is inherited, so it is set around the start and
    // lifted again here; the small disk is mounted by the caller.
    pid_t start_kept_from_writing(const std::string& path, const std::string& log)
    {
        if (GetParam().obstacle != Obstacle::FileSizeLimit)
            return start({path}, home_.path(), log);
        rlimit saved{};
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = kFileSizeLimit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const pid_t pid = start({path}, home_.path(), log);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        return pid;
    }

    // Save As, over the file at `path` typed in the name field, answering
    // the question about replacing it.
    ::testing::AssertionResult save_as_over(Window frame, const std::string& path, const std::string& log)
    {
        std::vector<unsigned long> shown = settled_pixels(frame);
        if (!choose_menu_item(frame, kFileMenu, kSaveAsItem, kFileSeparators))
            return ::testing::AssertionFailure() << "no Save As item\n" << read_text(log);
        if (!wait_for_change(frame, shown, 20))
            return ::testing::AssertionFailure() << "no Save As dialog\n" << read_text(log);
        shown = settled_pixels(frame);
        type_path(frame, path);
        key(frame, XK_Return);
        if (!wait_for_change(frame, shown, 20))
            return ::testing::AssertionFailure() << "no question about replacing\n" << read_text(log);
        key(frame, XK_Return); // Replace
        return ::testing::AssertionSuccess();
    }

    std::string mounted_;
};

} // namespace

TEST_P(FailedSave, SaysTheDiskIsFullKeepsTheOldFileAndRunsOn)
{
    const std::string folder = home_.path() + "/art";
    fs::create_directory(folder);
    const std::vector<uint8_t> old = noise_document(kOldSide, kOldSide);
    if (GetParam().obstacle == Obstacle::FullDisk) {
        const std::string why = mount_small_disk(folder, old.size() + kRoomBeside);
        if (!why.empty())
            GTEST_SKIP() << "no small disk for the full-disk save: " << why;
    }
    // The document is opened and saved through a link to a file of mode 0664
    // in a folder below: the failed save leaves all three as they were.
    const std::string path = folder + "/big.rif";
    const std::string real = folder + "/kept/big.rif";
    fs::create_directory(folder + "/kept");
    write_bytes_at(real, old);
    ASSERT_EQ(::chmod(real.c_str(), 0664), 0);
    fs::create_symlink("kept/big.rif", path);
    ASSERT_EQ(file_bytes_at(path), old);

    const std::string log = home_.path() + "/program.log";
    const pid_t pid = start_kept_from_writing(path, log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    ASSERT_TRUE(wait_for_title(frame, "big.rif", log));

    // Save As, over the old file by its full path typed in the name field.
    ASSERT_TRUE(save_as_over(frame, path, log));

    const std::string full = message_text(kDiskFullMessage);
    ASSERT_TRUE(wait_for_message(frame, full, log));
    ASSERT_TRUE(dismiss_message(frame, full));
    // Replacing a file of its own kind, the save adds that the file is unchanged.
    const std::string unchanged = message_text(kReplaceFailedMessage);
    if (wait_until([&] { return message_shown(frame, unchanged); }, 2)) {
        ASSERT_TRUE(dismiss_message(frame, unchanged));
    }
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program ended\n" << read_text(log);
    EXPECT_TRUE(file_bytes_at(real) == old) << "the old file changed";
    EXPECT_EQ(fs::read_symlink(path), "kept/big.rif");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0664));
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"big.rif", "kept"}));
    EXPECT_EQ(names_in(folder + "/kept"), std::set<std::string>{"big.rif"});

    // The Save As dialog comes back for another try; Escape leaves it, and
    // the program quits as usual.
    key(frame, XK_Escape);
    EXPECT_EQ(quit(frame, pid), 0) << read_text(log);
    EXPECT_TRUE(file_bytes_at(path) == old);
}

// Saved as JPEG over an older JPEG file, the save that cannot be written
// says so in the same words, never that the file was written with
// warnings, and the old file stays as it was.
TEST_P(FailedSave, AsJpegSaysTheFileCouldNotBeWrittenAndKeepsTheOldFile)
{
    const std::string folder = home_.path() + "/art";
    fs::create_directory(folder);
    const std::vector<uint8_t> document = noise_document(kJpegNoiseSide, kJpegNoiseSide);
    const std::string old_text = "the JPEG saved before";
    const std::vector<uint8_t> old(old_text.begin(), old_text.end());
    if (GetParam().obstacle == Obstacle::FullDisk) {
        const std::string why = mount_small_disk(folder, document.size() + old.size() + kRoomBeside);
        if (!why.empty())
            GTEST_SKIP() << "no small disk for the full-disk save: " << why;
    }
    const std::string source = folder + "/noise.rif", target = folder + "/big.jpg";
    write_bytes_at(source, document);
    write_bytes_at(target, old);

    const std::string log = home_.path() + "/program.log";
    const pid_t pid = start_kept_from_writing(source, log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    ASSERT_TRUE(wait_for_title(frame, "noise.rif", log));
    std::vector<unsigned long> shown = settled_pixels(frame);
    ASSERT_TRUE(save_as_over(frame, target, log));
    ASSERT_TRUE(wait_for_change(frame, shown, 20)) << "no JPEG options dialog\n" << read_text(log);
    const std::string full = message_text(kDiskFullMessage);
    // The options' preview is the picture written as JPEG to a temporary
    // file, which the size limit stops too, in the same words.
    if (GetParam().obstacle == Obstacle::FileSizeLimit) {
        ASSERT_TRUE(wait_for_message(frame, full, log));
        ASSERT_TRUE(dismiss_message(frame, full));
    }
    key(frame, XK_Return); // the options as they are

    ASSERT_TRUE(wait_for_message(frame, full, log));
    EXPECT_EQ(read_text(log).find("alert message 446"), std::string::npos) << read_text(log);
    ASSERT_TRUE(dismiss_message(frame, full));
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program ended\n" << read_text(log);
    EXPECT_TRUE(file_bytes_at(target) == old) << "the old file changed";
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"big.jpg", "noise.rif"}));

    key(frame, XK_Escape);
    EXPECT_EQ(quit(frame, pid), 0) << read_text(log);
    EXPECT_TRUE(file_bytes_at(target) == old);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FailedSave,
                         testing::Values(SaveCase{"FileSizeLimit", Obstacle::FileSizeLimit},
                                         SaveCase{"FullDisk", Obstacle::FullDisk}),
                         [](const testing::TestParamInfo<SaveCase>& p) { return std::string(p.param.name); });

} // namespace program_test

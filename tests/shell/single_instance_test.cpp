/*
 * Tests how a newly started copy of the program hands its file names to the copy already running,
 * over a Unix socket. The message tests check the byte format alone, and the folder tests check
 * where the socket may be placed. The channel tests run whole exchanges: claim() settles a copy's
 * role, a primary copy then calls serve(), and its callback tells an Inbox that a list is ready
 * for take_arrived(). The callback may come from another thread, so a test waits on the Inbox
 * before it collects a list.
 */
#include "shell/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using Names = std::vector<std::string>;

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

TEST(SingleInstanceMessage, EncodesTagCountAndLengthPrefixedNames)
{
    // The count and each length take four bytes, lowest byte first: 2, 0, 0, 0 announces two
    // names, and 3, 0, 0, 0 precedes the three bytes of "/bc".
    const std::vector<uint8_t> expected =
        bytes({'L', 'M', '8', 'H', 2, 0, 0, 0, 2, 0, 0, 0, '/', 'a', 3, 0, 0, 0, '/', 'b', 'c'});
    EXPECT_EQ(encode_handed_files({"/a", "/bc"}), expected);
}

TEST(SingleInstanceMessage, EncodingLeavesOutNamesThatNameNoFile)
{
    const std::string longest(kMaxHandedName, 'x');
    const std::string too_long(kMaxHandedName + 1, 'x');
    Names decoded;
    // The empty name and the one a byte over the limit are dropped, while the one exactly at the
    // limit stays. The count must then say 2 rather than 4, or the decoder would refuse the
    // message.
    const std::vector<uint8_t> message = encode_handed_files({"", "/f", too_long, longest});
    ASSERT_TRUE(decode_handed_files(message.data(), message.size(), decoded));
    EXPECT_EQ(decoded, (Names{"/f", longest}));
}

TEST(SingleInstanceMessage, RoundTripsNamesWithSpacesQuotesAndEightBitBytes)
{
    const Names names = {"/tmp/a b.rif", "\"/q\"", "/\xc3\xa9t\xc3\xa9", std::string(1000, 'n')};
    const std::vector<uint8_t> message = encode_handed_files(names);
    Names decoded;
    ASSERT_TRUE(decode_handed_files(message.data(), message.size(), decoded));
    EXPECT_EQ(decoded, names);
    // An empty list is just the tag and a zero count, 8 bytes. The temporary vector lives until
    // the call ends, so its data pointer stays valid. The decoder must also clear the four names
    // left in decoded from the call before.
    ASSERT_TRUE(decode_handed_files(encode_handed_files({}).data(), 8, decoded));
    EXPECT_TRUE(decoded.empty());
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> message;
};

class SingleInstanceDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(SingleInstanceDamaged, IsRefused)
{
    const std::vector<uint8_t>& m = GetParam().message;
    Names decoded;
    EXPECT_FALSE(decode_handed_files(m.data(), m.size(), decoded));
}

// The short case stops one byte before a full header. The length past the bound is 0x1000, or
// 4096, with a single byte behind it. The last case announces no names, so the extra byte belongs
// to nothing and the whole message is refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, SingleInstanceDamaged,
    testing::Values(DamagedCase{"short", bytes({'L', 'M', '8', 'H', 0, 0, 0})},
                    DamagedCase{"bad_tag", bytes({'L', 'M', '8', 'X', 0, 0, 0, 0})},
                    DamagedCase{"count_past_data", bytes({'L', 'M', '8', 'H', 2, 0, 0, 0, 1, 0, 0, 0, '/'})},
                    DamagedCase{"empty_name", bytes({'L', 'M', '8', 'H', 1, 0, 0, 0, 0, 0, 0, 0})},
                    DamagedCase{"length_past_data", bytes({'L', 'M', '8', 'H', 1, 0, 0, 0, 9, 0, 0, 0, '/'})},
                    DamagedCase{"length_past_bound",
                                bytes({'L', 'M', '8', 'H', 1, 0, 0, 0, 0x00, 0x10, 0, 0, '/'})},
                    DamagedCase{"nul_in_name", bytes({'L', 'M', '8', 'H', 1, 0, 0, 0, 2, 0, 0, 0, '/', 0})},
                    DamagedCase{"bytes_left_over", bytes({'L', 'M', '8', 'H', 0, 0, 0, 0, '/'})}),
    [](const testing::TestParamInfo<DamagedCase>& case_info) { return std::string(case_info.param.name); });

// lstat looks at the entry itself and does not follow a symbolic link. A result of 0 means that
// nothing is there, which the test of socket removal relies on.
mode_t mode_of(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(SingleInstanceFolder, TakesAPrivateRuntimeFolder)
{
    TempFolder runtime;
    ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
    EXPECT_EQ(instance_socket_folder(), runtime.path());
}

TEST(SingleInstanceFolder, FallsBackToAPrivateFolderWhenTheRuntimeFolderIsMissingOpenOrTooDeep)
{
    TempFolder tmp;
    TempFolder open_folder;
    ASSERT_EQ(chmod(open_folder.path().c_str(), 0755), 0);
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    // The effective user id is part of the name, so users who share a temporary folder get
    // separate socket folders.
    const std::string expected = tmp.path() + "/lumarti8-" + std::to_string(geteuid());
    TempFolder deep;
    std::string too_long = deep.path();
    // A Unix socket address has room for only a short path, 108 bytes on Linux. Each pass adds 21
    // bytes until the folder has at least 100, and "/lumarti8.sock" needs 14 more.
    while (too_long.size() < 100)
        too_long += "/" + std::string(20, 'd');
    std::filesystem::create_directories(too_long);
    // With the mode private, the length is the only thing left that can rule this folder out.
    ASSERT_EQ(chmod(too_long.c_str(), 0700), 0);
    for (const char* runtime :
         {static_cast<const char*>(nullptr), open_folder.path().c_str(), "relative", too_long.c_str()}) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(instance_socket_folder(), expected) << (runtime ? runtime : "(unset)");
        // The first round has to create the fallback folder; the later rounds find it already
        // there and must accept it again.
        EXPECT_EQ(mode_of(expected) & 0777, 0700u);
    }
}

TEST(SingleInstanceFolder, RefusesAFallbackFolderOthersCanEnter)
{
    TempFolder tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    const std::string planted = tmp.path() + "/lumarti8-" + std::to_string(geteuid());
    ASSERT_EQ(mkdir(planted.c_str(), 0777), 0);
    // mkdir applies the umask, which commonly turns 0777 into 0755, so the mode is set again
    // explicitly.
    ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
    EXPECT_EQ(instance_socket_folder(), "");
    // An empty folder name means that there is no place for a socket, and the copy then runs by
    // itself.
    EXPECT_EQ(SingleInstance("").claim({"/f"}), InstanceClaim::standalone);
}

// The lists a primary copy received, waited for with a time limit.
class Inbox {
  public:
    void arrived()
    {
        // The count changes under the same lock that the waiter holds while testing it, so an
        // arrival just before the wait begins is not missed.
        const std::lock_guard<std::mutex> hold(lock_);
        ++count_;
        changed_.notify_all();
    }
    // The count covers all arrivals since the Inbox was made, so a list that came before this call
    // still counts. False means that ten seconds passed first, which lets a test fail instead of
    // hanging.
    bool wait_for(int count)
    {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return count_ >= count; });
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

class SingleInstanceChannel : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(chmod(folder_.path().c_str(), 0700), 0); }

    // Connects as a later copy would and sends raw bytes: the answer byte, or -1.
    int send_raw(const std::vector<uint8_t>& message)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder_.path() + "/lumarti8.sock";
        // The address starts out zeroed and the copy leaves the last byte alone, so the path stays
        // terminated even if it is cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        int answer = -1;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            write(fd, message.data(), message.size()) == ssize_t(message.size())) {
            shutdown(fd, SHUT_WR); // a short message then ends where it is
            uint8_t byte = 0;
            // A closed connection without an answer leaves -1, which keeps it apart from an
            // explicit refusal of 0.
            if (read(fd, &byte, 1) == 1)
                answer = byte;
        }
        close(fd);
        return answer;
    }

    TempFolder folder_;
};

TEST_F(SingleInstanceChannel, ASecondCopyHandsItsNamesToTheFirst)
{
    SingleInstance first(folder_.path());
    ASSERT_EQ(first.claim({"/mine"}), InstanceClaim::primary);
    EXPECT_EQ(mode_of(first.socket_path()) & 0777, 0600u);
    Inbox inbox;
    first.serve([&] { inbox.arrived(); });

    SingleInstance second(folder_.path());
    EXPECT_EQ(second.claim({"/a.rif", "/b c.rif"}), InstanceClaim::handed_off);
    SingleInstance third(folder_.path());
    EXPECT_EQ(third.claim({}), InstanceClaim::handed_off);
    ASSERT_TRUE(inbox.wait_for(2));
    // Lists stay separate and in order of arrival. The third copy had no files, yet its empty list
    // is delivered too.
    EXPECT_EQ(first.take_arrived(), (std::vector<Names>{{"/a.rif", "/b c.rif"}, {}}));
    // Taking the lists empties the store, so no list is handed out twice.
    EXPECT_TRUE(first.take_arrived().empty());
}

TEST_F(SingleInstanceChannel, ACommandLineOfMegabytesArrivesWhole)
{
    SingleInstance first(folder_.path());
    ASSERT_EQ(first.claim({}), InstanceClaim::primary);
    Inbox inbox;
    first.serve([&] { inbox.arrived(); });
    // Each name has 1000 bytes and a 4-byte length, so with the 8-byte header the message is 3000
    // * 1004 + 8 = 3,012,008 bytes. Neither side can count on moving that in one read or write.
    Names names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("/" + std::string(999, char('a' + i % 26)));
    EXPECT_EQ(SingleInstance(folder_.path()).claim(names), InstanceClaim::handed_off);
    ASSERT_TRUE(inbox.wait_for(1));
    const std::vector<Names> arrived = first.take_arrived();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0], names);
}

TEST_F(SingleInstanceChannel, DamagedOrOversizedMessagesAreRefusedAndTheListenerGoesOn)
{
    SingleInstance first(folder_.path());
    ASSERT_EQ(first.claim({}), InstanceClaim::primary);
    Inbox inbox;
    first.serve([&] { inbox.arrived(); });
    // A count of 2^31 names, a name of 1 MB, a bad tag, a message cut short.
    EXPECT_EQ(send_raw(bytes({'L', 'M', '8', 'H', 0, 0, 0, 0x80})), 0);
    EXPECT_EQ(send_raw(bytes({'L', 'M', '8', 'H', 1, 0, 0, 0, 0, 0, 0x10, 0, '/'})), 0);
    EXPECT_EQ(send_raw(bytes({'X', 'M', '8', 'H', 0, 0, 0, 0})), 0);
    // The name claims five bytes and only one follows. Since send_raw closes its sending side, the
    // listener sees the end instead of waiting for the rest.
    EXPECT_EQ(send_raw(bytes({'L', 'M', '8', 'H', 1, 0, 0, 0, 5, 0, 0, 0, '/'})), 0);
    EXPECT_TRUE(first.take_arrived().empty());
    // A good message after the four bad ones shows that a refusal ends only its own connection.
    EXPECT_EQ(SingleInstance(folder_.path()).claim({"/ok"}), InstanceClaim::handed_off);
    ASSERT_TRUE(inbox.wait_for(1));
    EXPECT_EQ(first.take_arrived(), (std::vector<Names>{{"/ok"}}));
}

TEST_F(SingleInstanceChannel, ACopyThatDoesNotTakeTheNamesIsReportedNotTrusted)
{
    // A listener that reads the message and answers "not taken".
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder_.path() + "/lumarti8.sock";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    std::thread refuser([listener] {
        const int connection = accept(listener, nullptr, nullptr);
        // The message for "/f" is 4 + 4 + 4 + 2 = 14 bytes, well within this buffer.
        uint8_t message[64];
        [[maybe_unused]] const ssize_t n = read(connection, message, sizeof message);
        const uint8_t refused = 0;
        [[maybe_unused]] const ssize_t w = write(connection, &refused, 1);
        close(connection);
    });
    EXPECT_EQ(SingleInstance(folder_.path()).claim({"/f"}), InstanceClaim::refused);
    // The thread uses the listener's descriptor, so it has to finish before that is closed.
    refuser.join();
    close(listener);
    EXPECT_TRUE(S_ISSOCK(mode_of(path))); // the running copy's socket stays
}

TEST_F(SingleInstanceChannel, ASocketLeftByADeadCopyIsReplaced)
{
    const std::string path = folder_.path() + "/lumarti8.sock";
    {
        // Bound, never listened on, closed without removing: what a crash leaves.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // bind creates the socket file, and closing the descriptor does not remove it. The path
        // then exists with nobody listening behind it.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    SingleInstance copy(folder_.path());
    EXPECT_EQ(copy.claim({"/f"}), InstanceClaim::primary);
    EXPECT_TRUE(S_ISSOCK(mode_of(path)));
}

TEST_F(SingleInstanceChannel, SomethingElseInTheSocketsPlaceIsLeftAlone)
{
    const std::string path = folder_.path() + "/lumarti8.sock";
    std::ofstream(path) << "not a socket";
    // Only a leftover socket may be replaced. An ordinary file stays where it is, and the copy
    // runs without a channel.
    EXPECT_EQ(SingleInstance(folder_.path()).claim({}), InstanceClaim::standalone);
    EXPECT_TRUE(S_ISREG(mode_of(path)));
}

TEST_F(SingleInstanceChannel, StoppingRemovesTheSocketSoTheNextCopyRunsFirst)
{
    // Holding the object by pointer lets the test choose the moment at which it is destroyed.
    auto first = std::make_unique<SingleInstance>(folder_.path());
    ASSERT_EQ(first->claim({}), InstanceClaim::primary);
    first->serve([] {});
    // The path is copied out first, because the object is gone after reset().
    const std::string path = first->socket_path();
    first.reset();
    EXPECT_EQ(mode_of(path), 0u);
    EXPECT_EQ(SingleInstance(folder_.path()).claim({"/f"}), InstanceClaim::primary);
}

} // namespace

// A display that goes away (its server killed) ends in one Lost input; the
// backend makes no further X calls, never crashes and never exits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/okt_cursors.h"
#include "tests/x11/x11_fixture.h"

extern char** environ;

namespace {

// A virtual X server of its own, small, that the test can kill.
class PrivateServer {
  public:
    PrivateServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "640x480x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The server writes its display number once it takes clients.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&wait, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~PrivateServer() { kill(); }

    const std::string& name() const { return name_; }
    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

class X11Lost : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display: run under tools/with_xvfb.sh";
        ASSERT_FALSE(server_.name().empty()) << "a private Xvfb did not start";
        x11_ = OktOpenX11Backend(server_.name().c_str());
        ASSERT_TRUE(x11_);
        pixels_.assign(size_t(640) * 480, 0x00405060);
    }

    size_t count_lost(const std::vector<OktRawInput>& inputs)
    {
        return size_t(std::count_if(inputs.begin(), inputs.end(),
                                    [](const OktRawInput& i) { return i.kind == OktRawInput::Kind::Lost; }));
    }

    PrivateServer server_;
    std::unique_ptr<OktX11Backend> x11_;
    std::vector<uint32_t> pixels_;
};

TEST_F(X11Lost, ScreenIsTheDefaultCutToASmallerXScreen)
{
    EXPECT_EQ(x11_->screen_size().v, 480);
    EXPECT_EQ(x11_->screen_size().h, 640);
}

TEST_F(X11Lost, KilledServerGivesOneLostAndEveryCallAfterItIsHarmless)
{
    x11_->present(pixels_.data(), 640, OktRect{0, 0, 480, 640});
    server_.kill();
    // Presenting a whole screen to a dead server writes into a closed socket.
    x11_->present(pixels_.data(), 640, OktRect{0, 0, 480, 640});
    std::vector<OktRawInput> got;
    x11_->wait_input(1000, got);
    EXPECT_EQ(count_lost(got), 1u);
    EXPECT_TRUE(x11_->lost());

    // From then on: nothing more, at once.
    got.clear();
    const auto start = std::chrono::steady_clock::now();
    x11_->wait_input(2000, got);
    EXPECT_TRUE(got.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000))
        << "it waited its time out";

    OktCursor cursor;
    cursor.mask[0] = 0xFFFF;
    x11_->set_cursor(&cursor, 1);
    x11_->bell();
    x11_->set_title("gone");
    x11_->present(pixels_.data(), 640, OktRect{0, 0, 10, 10});
    std::vector<uint8_t> data;
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Text, data));
    x11_->clipboard_write({{OktClipKind::Text, {'a'}}});
    x11_.reset(); // closing a lost connection is safe too
}

TEST_F(X11Lost, ServerDyingDuringAWaitEndsTheWait)
{
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server_.kill();
    });
    std::vector<OktRawInput> got;
    const auto start = std::chrono::steady_clock::now();
    // Waits for input that never comes, until the server is gone: the wait
    // ends then, long before its minute is out.
    x11_->wait_input(60000, got);
    killer.join();
    EXPECT_EQ(count_lost(got), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(X11Lost, ClipboardReadDuringLossReturnsNothing)
{
    // Another program owns the clipboard but never answers; the server dies
    // while the backend waits for the answer.
    Display* owner = XOpenDisplay(server_.name().c_str());
    ASSERT_NE(owner, nullptr);
    // That connection is lost as well: noted, not the end of the process.
    XSetIOErrorExitHandler(
        owner, [](Display*, void*) {}, nullptr);
    const Window window = XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(owner, XInternAtom(owner, "CLIPBOARD", False), window, CurrentTime);
    XSync(owner, False);
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server_.kill();
    });
    std::vector<uint8_t> data;
    EXPECT_FALSE(x11_->clipboard_read(OktClipKind::Text, data));
    killer.join();
    std::vector<OktRawInput> got;
    x11_->wait_input(100, got);
    EXPECT_EQ(count_lost(got), 1u);
    XCloseDisplay(owner);
}

} // namespace

// The print manager: the PostScript printer's record and queries, a job's
// PostScript (bands of pixels as image data, comment text passed through),
// a job that fails leaving no file, and one job sent to a CUPS queue of a
// private scheduler the test starts with its own configuration.
#include "platform/okt_print.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace okt_print_test {
namespace {

// A file that cannot be opened yields "", the same as an empty one, which lets the spool file be
// polled before it exists. Binary mode keeps CR LF pairs as they are, so byte offsets into the
// text hold.
std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrintManager : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.made());
        record_ = OktNewHandleClear(kOktPrintRecordSize);
        OktPrintDefault(record_);
        output_ = folder_.path() + "/job.ps";
        // The destination is kept outside the print record, so it is set again for each test. A
        // path here makes the job a file, while an empty string sends it to a queue.
        OktPrSetDestination({true, output_});
        // A Pascal string: the first byte is the length, 4. The escape ends at 'T' because that is
        // no hex digit; a title starting with A to F would be swallowed into it.
        OktSetPrintDocName(reinterpret_cast<const uint8_t*>("\x04Test"));
    }
    void TearDown() override
    {
        OktDisposeHandle(record_);
        OktSetPort(nullptr);
    }
    OktPrintRecord& record() { return *reinterpret_cast<OktPrintRecord*>(*record_); }
    // Sends `text` as the page's PostScript.
    static void comment(const char* text)
    {
        // The handle holds the text without its terminating zero, and the length travels beside it
        // as an int16_t, so a text must stay below 32768 bytes. The handle is disposed of right
        // after the call, which therefore has to be done with the data when it returns.
        OktHandle h = OktNewHandle(int32_t(std::strlen(text)));
        std::memcpy(*h, text, std::strlen(text));
        OktPicComment(kOktPostScriptHandle, int16_t(std::strlen(text)), h);
        OktDisposeHandle(h);
    }

    TempFolder folder_;
    OktHandle record_ = nullptr;
    std::string output_;
};

TEST_F(PrintManager, TheDefaultRecordIsALetterPageOfAPostScriptPrinter)
{
    OktPrOpen();
    EXPECT_EQ(OktPrError(), 0);
    EXPECT_EQ(record().device_kind, kOktPrDevicePostScript);
    EXPECT_EQ(record().horizontal_resolution, 300);
    // Sides are top, left, bottom, right in printer pixels: 10.5 * 300 = 3150 and 8 * 300 = 2400.
    EXPECT_EQ(record().page, (OktRect{0, 0, 3150, 2400})) << "8 x 10.5 in inside a quarter inch";
    // The paper is given relative to the page's corner, so its top left is negative: a quarter
    // inch is 75 pixels, and 2475 + 75 = 2550 is 8.5 inches.
    EXPECT_EQ(record().paper, (OktRect{-75, -75, 3225, 2475}));
    // Resolutions offered, and one set: the page follows.
    OktPrGeneralBlock query;
    query.opcode = kOktPrGetResolutions;
    OktPrGeneral(&query);
    ASSERT_EQ(query.resolution_count, 4);
    EXPECT_EQ(query.resolutions[0].horizontal, 72);
    EXPECT_EQ(query.resolutions[3].vertical, 600);
    OktPrGeneralBlock set;
    set.opcode = kOktPrSetResolution;
    set.print_record = record_;
    set.set_horizontal = set.set_vertical = 72;
    OktPrGeneral(&set);
    EXPECT_EQ(set.error, 0);
    // The same 10.5 by 8 inches at 72 to the inch: 756 by 576.
    EXPECT_EQ(record().page, (OktRect{0, 0, 756, 576}));
    set.set_horizontal = set.set_vertical = 123;
    OktPrGeneral(&set);
    EXPECT_NE(set.error, 0) << "a resolution not offered";
    EXPECT_NE(OktPrError(), 0);
    // A record from elsewhere is put right.
    record().device_kind = 1;
    record().horizontal_resolution = 5;
    EXPECT_TRUE(OktPrValidate(record_));
    EXPECT_EQ(record().device_kind, kOktPrDevicePostScript);
    // Validation goes back to the default of 300, not to the 72 set earlier in this test.
    EXPECT_EQ(record().horizontal_resolution, 300);
    OktPrSetPaper(&record(), kOktPaperA4);
    // A4 is 595 points wide; the integer division gives 178500 / 72 = 2479 pixels.
    EXPECT_EQ(record().paper.right - record().paper.left, 595 * 300 / 72);
    OktPrClose();
}

TEST_F(PrintManager, BandsBecomeImageDataAndCommentsPassThrough)
{
    OktPrOpen();
    OktPrGeneralBlock set;
    set.opcode = kOktPrSetResolution;
    set.print_record = record_;
    // At 72 to the inch a page row is 576 pixels, which the offsets computed below depend on.
    set.set_horizontal = set.set_vertical = 72;
    OktPrGeneral(&set);
    OktPort* port = OktPrOpenDoc(record_, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    OktPrOpenPage(port, nullptr);
    OktRect band{};
    OktNextPrintBand(&band);
    EXPECT_EQ(band.top, 0);
    // The row examined later, row 3, has to lie within this first band.
    ASSERT_GT(band.bottom, 10);
    // Two red pixels at (5, 3) and (6, 3).
    uint32_t red[2] = {0xFFFF0000, 0xFFFF0000};
    OktPixMap source;
    source.baseAddr = red;
    source.rowBytes = int16_t(kOktPixMapFlag | 8);
    source.bounds = OktRect{0, 0, 1, 2};
    const OktRect from{0, 0, 1, 2}, to{3, 5, 4, 7};
    OktCopyBits(&source, OktGetPortPixMap(port), &from, &to, kOktSrcCopy, nullptr);
    OktPicComment(kOktPostScriptBegin, 0, nullptr);
    // The expected output shows the comment's own CR LF kept and a line feed added after it,
    // before the grestore that the end comment produces.
    comment("% from the program\r\n");
    OktPicComment(kOktPostScriptEnd, 0, nullptr);
    OktPrClosePage(port);
    OktPrCloseDoc(port);
    OktPrClose();
    EXPECT_EQ(OktPrError(), 0);
    const std::string text = file_text(output_);
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(text.find("%%Title: Test\n"), std::string::npos);
    EXPECT_NE(text.find("gsave\n% from the program\r\n\ngrestore\n"), std::string::npos);
    EXPECT_NE(text.find("colorimage"), std::string::npos);
    // The band's image: from row 0 (the page's top) its rows of 576 pixels.
    const size_t data = text.find("colorimage\n") + 11;
    // A row has 576 * 6 = 3456 hex digits, that is 54 lines of 64, plus 108 bytes of line ends:
    // 3564 bytes. Row 3 thus starts 10692 bytes into the data.
    const size_t row3 = data + 3 * (576 * 6 + 54 * 2); // 1728 bytes a row: 54 lines of 64 digits and CR LF
    // Pixel 5 starts 30 digits into the row and the two pixels end at digit 42, so no line end
    // falls between them.
    EXPECT_EQ(text.substr(row3 + 5 * 6, 12), "FF0000FF0000");
    EXPECT_EQ(text.substr(row3 + 4 * 6, 6), "FFFFFF");
    EXPECT_NE(text.find("%%Pages: 1\n"), std::string::npos);
}

TEST_F(PrintManager, AnAbortedJobLeavesNoFile)
{
    // The temporary stream is closed at the end of this statement, so "old" is on disk before the
    // job starts.
    std::ofstream(output_) << "old";
    OktPrOpen();
    OktPort* port = OktPrOpenDoc(record_, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    OktPrOpenPage(port, nullptr);
    // The error is raised between opening and closing the page, and the closing calls still run in
    // their usual order.
    OktPrSetError(kOktPrAbort);
    OktPrClosePage(port);
    OktPrCloseDoc(port);
    OktPrClose();
    EXPECT_EQ(file_text(output_), "old") << "the file named is untouched";
    // A destination that cannot be written fails at the start.
    OktPrSetDestination({true, folder_.path() + "/missing/job.ps"});
    OktPrOpen();
    // With no port returned there is no page or document to close, so just the OktPrOpen is paired
    // with its close.
    EXPECT_EQ(OktPrOpenDoc(record_, nullptr, nullptr), nullptr);
    EXPECT_NE(OktPrError(), 0);
    OktPrClose();
}

// A private scheduler: its configuration, spool and socket in the folder,
// one raw queue "filequeue" as its default.
class PrivateCups {
  public:
    // Writes the configuration, starts the scheduler as a child process and waits for its socket.
    // It reports no failure itself; the caller checks running().
    explicit PrivateCups(const std::string& root) : root_(root)
    {
        for (const char* d : {"spool", "cache", "state", "log", "tmp", "conf"})
            std::filesystem::create_directories(root + "/" + d);
        std::ofstream(root + "/conf/cupsd.conf")
            << "Listen " << socket() << "\nLogLevel warn\nWebInterface No\n"
            << "PreserveJobFiles Yes\n<Location />\n  Order allow,deny\n"
            << "  Allow all\n</Location>\n";
        std::ofstream files(root + "/conf/cups-files.conf");
        files << "ServerRoot " << root << "/conf\nRequestRoot " << root << "/spool\nCacheDir " << root
              << "/cache\nStateDir " << root << "/state\nTempDir " << root << "/tmp\nErrorLog " << root
              << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog " << root
              << "/log/page_log\nFileDevice Yes\n";
        if (geteuid() == 0)
            files << "User nobody\nGroup nogroup\n";
        // Closed explicitly because the stream outlives the fork: buffered text would otherwise
        // not yet be in the file when the scheduler reads it.
        files.close();
        std::ofstream(root + "/conf/printers.conf")
            << "<DefaultPrinter filequeue>\nDeviceURI file:///dev/null\nState Idle\nAccepting Yes\n"
            << "Shared No\n</DefaultPrinter>\n";
        // Started as root, the scheduler runs its helpers as the user named above, who must still
        // be able to reach these folders.
        std::filesystem::permissions(root, std::filesystem::perms::all);
        for (const char* d : {"log", "tmp"})
            std::filesystem::permissions(root + "/" + d, std::filesystem::perms::all);
        pid_ = fork();
        if (pid_ == 0) {
            const std::string c = root + "/conf/cupsd.conf", s = root + "/conf/cups-files.conf";
            // -f keeps cupsd in the foreground, so pid_ remains the scheduler's own process for
            // the destructor to signal.
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), nullptr);
            // Reached if execl fails. _exit skips the exit handlers and stream flushing that the
            // child inherited from the test process.
            _exit(127);
        }
        // Waits at most 100 * 50 ms, five seconds.
        for (int i = 0; i < 100 && !std::filesystem::exists(socket()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PrivateCups()
    {
        // The test for a positive pid matters after a failed fork: kill with -1 would signal every
        // process this user may signal. Waiting afterwards reaps the child and ends its use of the
        // folder before the fixture removes it.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string socket() const { return root_ + "/cups.sock"; }
    // A child whose execl failed still has a positive pid, so the socket is what shows that the
    // scheduler came up.
    bool running() const { return pid_ > 0 && std::filesystem::exists(socket()); }
    // The data of job 1 as the scheduler spooled it ("" until it is there).
    std::string spooled_job() const { return file_text(root_ + "/spool/d00001-001"); }

  private:
    std::string root_;
    pid_t pid_ = -1;
};

TEST_F(PrintManager, AJobGoesToTheQueueOfAPrivateScheduler)
{
    if (access("/usr/sbin/cupsd", X_OK) != 0)
        GTEST_SKIP() << "cupsd (cups-daemon) is not installed";
    PrivateCups cups(folder_.path() + "/cups");
    ASSERT_TRUE(cups.running()) << "cupsd did not start";
    // Set before the first queue query, so that the calls below talk to the private scheduler and
    // not to the machine's own.
    ScopedEnv server("CUPS_SERVER", cups.socket().c_str());
    const std::string scratch = folder_.path() + "/scratch";
    std::filesystem::create_directories(scratch);
    // A folder of its own for temporary files makes the emptiness check at the end meaningful.
    ScopedEnv tmpdir("TMPDIR", scratch.c_str());
    const std::vector<std::string> queues = OktPrQueues();
    ASSERT_FALSE(queues.empty());
    EXPECT_EQ(queues.front(), "filequeue") << "the default queue first";
    // No printer chosen: the job goes to the default queue.
    OktPrSetDestination({true, ""});
    OktPrOpen();
    OktPort* port = OktPrOpenDoc(record_, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    OktPrOpenPage(port, nullptr);
    OktPicComment(kOktPostScriptBegin, 0, nullptr);
    comment("% sent to the queue\r\n");
    OktPicComment(kOktPostScriptEnd, 0, nullptr);
    OktPrClosePage(port);
    OktPrCloseDoc(port);
    OktPrClose();
    ASSERT_EQ(OktPrError(), 0) << "the scheduler took the job";
    // The empty name given above has been replaced by the queue that was used.
    EXPECT_EQ(OktPrGetDestination().name, "filequeue");
    std::string spooled;
    for (int i = 0; i < 100 && spooled.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        spooled = cups.spooled_job();
    }
    // As root the spooled data must have appeared. For other users an empty result is accepted,
    // and the content is checked if it could be read.
    if (geteuid() == 0 || !spooled.empty()) {
        EXPECT_EQ(spooled.rfind("%!PS-Adobe-3.0\n", 0), 0u);
        EXPECT_NE(spooled.find("% sent to the queue\r\n"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "the job's scratch file is removed once sent";
    // Puts the file destination back, since the setting outlasts this test.
    OktPrSetDestination({true, output_});
}

} // namespace
} // namespace okt_print_test

/*
 * Checks what the program sets up as it starts: the start record, the window classes, the file
 * names from the command line, the fault handlers and the texts in the resource library. The
 * record and the classes are built from global variables, so those tests set a global first and
 * then call the function that reads it. The fault tests unmask floating-point exceptions, divide
 * by zero and look at the processor state that the handler leaves. Their fixture puts the signal
 * handlers and the floating-point environment back, since both belong to the whole process.
 */
#include "shell/program_entry.h"

#include <signal.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/okt_resources.h"
#include "shell/clipboard_exchange.h"
#include "shell/frame_window.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"

namespace {

TEST(ProgramEntryStartRecord, CarriesTheProgramsWindowsCallbacksAndNames)
{
    // Must be set before the record is made, which takes the command line from this global.
    command_line = "a.rif b.rif";
    const OktStartupRecord r = make_startup_record();
    EXPECT_EQ(r.size, int16_t(sizeof(OktStartupRecord)));
    EXPECT_EQ(r.version, 0x0102);
    EXPECT_EQ(r.settingsWord, 0x00000909u);
    EXPECT_EQ(r.frameWindow, frame_hwnd);
    EXPECT_EQ(r.mdiClientWindow, mdi_client_hwnd);
    EXPECT_NE(r.passThrough, nullptr);
    EXPECT_NE(r.noOp, nullptr);
    EXPECT_EQ(r.clipboardCallback, &clipboard_viewer_callback);
    EXPECT_EQ(r.resourceCallback, &resource_convert_callback);
    EXPECT_EQ(r.resourceTypes, resource_type_table);
    EXPECT_STREQ(r.commandLine, "a.rif b.rif");
    EXPECT_EQ(r.startupFolder, startup_folder);
    EXPECT_STREQ(r.mainClassName, "OKTMainWndClass");
    EXPECT_STREQ(r.subClassName, "OKTSubWndClass");
    EXPECT_STREQ(r.subMDIClassName, "OKTSubMDIWndClass");
    EXPECT_STREQ(r.portResourceFile, "OKTPORT.RSR");
    EXPECT_STREQ(r.dibName, "DIB");
    // The reserved fields must be zero, not left with whatever was in memory.
    const uint8_t zeros[8] = {};
    EXPECT_EQ(std::memcmp(r.reserved2, zeros, 8), 0);
    EXPECT_EQ(r.reserved, 0);
}

// Registers twice, with the in-frame mode bit set and then cleared, and looks the classes up by
// name after each.
TEST(ProgramEntryWindowClasses, FrameDocumentAndInFrameDocumentClasses)
{
    ASSERT_TRUE(register_window_classes(kDocumentClassStyle));
    const WindowClass* frame = find_window_class("OKTMainWndClass");
    const WindowClass* document = find_window_class("OKTSubWndClass");
    const WindowClass* in_frame = find_window_class("OKTSubMDIWndClass");
    ASSERT_TRUE(frame && document && in_frame);
    EXPECT_EQ(frame->style, 0);
    EXPECT_EQ(frame->proc, &frame_window_proc);
    EXPECT_EQ(frame->extra_bytes, 0);
    EXPECT_EQ(document->style, 0x1820);
    EXPECT_EQ(document->proc, &document_window_proc_plain);
    EXPECT_EQ(document->extra_bytes, 36);
    EXPECT_EQ(in_frame->proc, &document_window_proc_mdi);
    EXPECT_STREQ(in_frame->icon, "MDIIcon");
    EXPECT_STREQ(in_frame->menu, "OKTMenu");
    EXPECT_EQ(find_window_class("mdiclient"), nullptr);

    // Without the in-frame mode bit the third class is not registered.
    app_settings_word = kAppSettingsWord & ~1u;
    ASSERT_TRUE(register_window_classes(kDocumentClassStyle));
    // The first call had registered this class, so finding none also shows that a new registration
    // drops the earlier ones.
    EXPECT_EQ(find_window_class("OKTSubMDIWndClass"), nullptr);
    EXPECT_NE(find_window_class("OKTSubWndClass"), nullptr);
    // The word is global, so it is put back for the tests that follow.
    app_settings_word = kAppSettingsWord;
}

// One command line. `name` becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct NamesCase {
    const char* name;
    std::vector<const char*> arguments;
    std::string folder;
    std::vector<std::string> expected;
};

class ProgramEntryHandedNames : public testing::TestWithParam<NamesCase> {};

TEST_P(ProgramEntryHandedNames, RelativeNamesAreMadeAbsoluteAgainstTheStartingFolder)
{
    // The first argument is the program's own name, which no expected list contains. The casts
    // only fit the type of argv; the literals must not be written to.
    std::vector<char*> argv = {const_cast<char*>("lumarti8")};
    for (const char* a : GetParam().arguments)
        argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(handed_names(int(argv.size()), argv.data(), GetParam().folder), GetParam().expected);
}

// "a.rif" in /home/u becomes /home/u/a.rif, and a space in a name doesn't split it. An absolute
// name stays as it is, and so does a relative one when the folder is empty.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramEntryHandedNames,
    testing::Values(
        NamesCase{"none", {}, "/home/u", {}},
        NamesCase{"relative", {"a.rif", "sub/b c.rif"}, "/home/u", {"/home/u/a.rif", "/home/u/sub/b c.rif"}},
        NamesCase{"absolute", {"/data/x.rif"}, "/home/u", {"/data/x.rif"}},
        NamesCase{"no_folder", {"a.rif"}, "", {"a.rif"}}),
    [](const testing::TestParamInfo<NamesCase>& case_info) { return std::string(case_info.param.name); });

// Installs the program's fault handlers for one test, then puts the test
// program's back and the default floating-point environment.
class ProgramEntryFaults : public testing::Test {
  protected:
    // The old handlers are read before the new ones replace them. Old exception flags are cleared
    // last, because on the x87 a flag still set would fault as soon as its exception is unmasked.
    void SetUp() override
    {
        sigaction(SIGFPE, nullptr, &fpe_);
        sigaction(SIGSEGV, nullptr, &segv_);
        install_fault_handlers();
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    void TearDown() override
    {
        sigaction(SIGFPE, &fpe_, nullptr);
        sigaction(SIGSEGV, &segv_, nullptr);
        // Masks the exceptions again, so a division by zero in a later test doesn't raise a
        // signal.
        std::fesetenv(FE_DFL_ENV);
    }

    // The word struct is needed because a function of the same name hides the type.
    struct sigaction fpe_ {};
    struct sigaction segv_ {};
};

// The division raises SIGFPE. The handler masks the exceptions and returns, the same instruction
// runs again and now gives infinity. The volatile variables keep the compiler from working out the
// result beforehand.
TEST_F(ProgramEntryFaults, AVectorDivisionByZeroContinuesMasked)
{
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    volatile double zero = 0.0;
    volatile double result = 1.0 / zero;
    EXPECT_TRUE(std::isinf(result));
    // 0x1F80 is the six mask bits of the SSE control register, bits 7 to 12.
    EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u); // every exception masked again
    // Invalid operations were unmasked above as well; this one now gives a NaN without a signal.
    volatile double invalid = zero / zero;
    EXPECT_TRUE(std::isnan(invalid));
}

TEST_F(ProgramEntryFaults, AnX87DivisionByZeroContinuesWithControlWord027F)
{
    feenableexcept(FE_DIVBYZERO);
    volatile long double zero = 0.0L;
    // The x87 reports the fault at its next instruction, which then runs
    // again with every exception masked and no exception pending.
    volatile long double result = 1.0L / zero;
    (void)result;
    // The status starts with all bits set, so the check below fails unless the instruction really
    // stores it.
    uint16_t control = 0, status = 0xFFFF;
    // The forms with an n store the words without first raising a pending exception, so reading
    // them doesn't disturb what is measured.
    asm volatile("fnstcw %0" : "=m"(control));
    asm volatile("fnstsw %0" : "=m"(status));
    // The low six bits mask every exception, and 0x0200 selects 53-bit precision with rounding to
    // nearest.
    EXPECT_EQ(control, 0x027F);
    // Covers the exception flags, the stack fault, the error summary and the busy bit; the
    // condition codes and the stack top may hold anything.
    EXPECT_EQ(status & 0x80FF, 0);
}

TEST(ProgramEntryResources, EveryTextTheEntryReadsIsInTheLibrary)
{
    const std::string path = std::string(LUMARTI_RUNTIME_DIR) + "/LumartiIntl.rsr";
    const int16_t file = OktOpenResFile(path.c_str(), kOktResReadOnly);
    ASSERT_GE(file, 0) << path;
    for (const int16_t id :
         {kProgramTitleString, kHelpFileString, int16_t(1280), int16_t(1281), int16_t(1282), int16_t(1283)}) {
        OktHandle h = OktGetString(id);
        ASSERT_TRUE(h && *h) << "'STR ' " << id;
        // The first byte is the string's length, so 0 would mean an empty text. It is read as
        // unsigned because a length above 127 could otherwise look negative.
        EXPECT_GT(uint8_t((*h)[0]), 0) << "'STR ' " << id;
    }
    OktCloseResFile(file);
}

} // namespace

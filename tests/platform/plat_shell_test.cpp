/*
 * Checks the desktop services against values the system reports by other means, and opens
 * documents without launching a viewer. The opener command is process-wide state: a test swaps in
 * "true", which exits with success and shows nothing, and puts nullptr back before it ends so that
 * later tests do not inherit it.
 */
#include "platform/plat_shell.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

TEST(PlatShellOpen, StartsTheOpenerOnlyForExistingDocumentsOrUrls)
{
    plat_shell_set_opener("true");
    EXPECT_EQ(plat_shell_open("/"), 0);
    EXPECT_EQ(plat_shell_open("/nonexistent/lumarti/doc.rif"), ENOENT);
    EXPECT_EQ(plat_shell_open("mailto:someone@example.invalid"), 0);
    // One letter before ":" is a drive, not a scheme.
    EXPECT_EQ(plat_shell_open("C:/nonexistent.rif"), ENOENT);
    plat_shell_set_opener("lumarti-no-such-opener");
    EXPECT_NE(plat_shell_open("/"), 0);
    plat_shell_set_opener(nullptr);
}

TEST(PlatShellOpen, SystemSetPathsReachTheFileSystemAsUtf8)
{
    const TempFolder folder;
    ASSERT_TRUE(folder.made());
    // The file gets its UTF-8 name (C3 A9) while the open call passes the single byte E9, so a
    // result of 0 rather than ENOENT shows that the path was converted.
    ASSERT_TRUE(write_file_bytes(folder / "caf\xC3\xA9.rif", ""));
    plat_shell_set_opener("true");
    EXPECT_EQ(plat_shell_open((folder / "caf\xE9.rif").c_str()), 0); // 0xE9: e-acute
    EXPECT_EQ(plat_shell_open((folder / "\x81.rif").c_str()), EILSEQ)
        << "a byte the system set leaves undefined has no UTF-8 form";
    plat_shell_set_opener(nullptr);
}

TEST(PlatUserName, MatchesThePasswordEntryAndRespectsTheCapacity)
{
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    char name[256];
    ASSERT_TRUE(plat_user_name(name, sizeof name));
    EXPECT_STREQ(name, entry->pw_name); // ASCII names pass unchanged

    // Room for one character and the terminator: a longer name must be refused without a partial
    // write, so 'k' stays.
    char small[2] = {'k', 0};
    if (std::strlen(entry->pw_name) >= 2) {
        EXPECT_FALSE(plat_user_name(small, sizeof small));
    }
    EXPECT_EQ(small[0], 'k');
}

TEST(PlatMemoryStatus, AvailableNeverExceedsTotal)
{
    const PlatMemoryStatus status = plat_memory_status();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    EXPECT_EQ(status.totalPhysical, uint64_t(pages) * uint64_t(page));
    EXPECT_GT(status.available, 0u);
    EXPECT_LE(status.available, status.totalPhysical);
}

TEST(PlatBell, EachRingIsCounted)
{
    // Compared as a difference, since the count lasts for the whole process.
    const uint32_t before = plat_beep_count();
    plat_beep(1000, 50);
    plat_beep(440, 0);
    EXPECT_EQ(plat_beep_count(), before + 2);
}

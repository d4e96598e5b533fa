#include "platform/plat_shell.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/plat_codepage.h"

extern char** environ;

namespace {

// Kept in step with the project version of the build (8.0).
constexpr char kProgramVersionText[] = "8.0.0.0";

constexpr char kDefaultOpener[] = "xdg-open";
std::string g_opener = kDefaultOpener;
uint32_t g_beepCount = 0;

// "scheme:" with a scheme of two or more letters, digits, "+", "-" or "."
// starting with a letter; one letter before ":" would be a drive.
bool is_url(const char* text)
{
    size_t n = 0;
    while (text[n] && (std::isalnum(uint8_t(text[n])) || std::strchr("+-.", text[n])))
        ++n;
    return n >= 2 && std::isalpha(uint8_t(text[0])) && text[n] == ':';
}

// The opener runs on its own; a thread waits for it so that it leaves no zombie.
void reap_when_done(pid_t pid)
{
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the finished opener stays a zombie until the program ends.
    }
}

} // namespace

int plat_shell_open(const char* document)
{
    std::string path;
    if (!plat_system_to_utf8(document, std::strlen(document), &path))
        return EILSEQ;
    struct stat info {};
    if (!is_url(document) && stat(path.c_str(), &info) != 0)
        return errno;
    std::string opener = g_opener;
    char* argv[] = {opener.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return error;
    reap_when_done(pid);
    return 0;
}

void plat_shell_set_opener(const char* program)
{
    g_opener = program ? program : kDefaultOpener;
}

bool plat_user_name(char* out, size_t capacity)
{
    std::string name;
    bool exact = true; // a name the system set cannot spell keeps its '?'s
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name[0])
        name = plat_utf8_to_system(found->pw_name, &exact);
    else if (const char* user = std::getenv("USER"); user && user[0])
        name = plat_utf8_to_system(user, &exact);
    if (name.empty() || name.size() + 1 > capacity)
        return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

PlatMemoryStatus plat_memory_status()
{
    const long page = sysconf(_SC_PAGESIZE);
    const long total = sysconf(_SC_PHYS_PAGES);
    const long available = sysconf(_SC_AVPHYS_PAGES);
    PlatMemoryStatus status;
    if (page > 0 && total > 0)
        status.totalPhysical = uint64_t(total) * uint64_t(page);
    if (page > 0 && available > 0)
        status.available = uint64_t(available) * uint64_t(page);
    return status;
}

const char* plat_program_version_text()
{
    return kProgramVersionText;
}

void plat_beep(uint32_t, uint32_t)
{
    ++g_beepCount;
}

uint32_t plat_beep_count()
{
    return g_beepCount;
}

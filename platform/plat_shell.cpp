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

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string system_set_to_utf8(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p)
        append_utf8(out, plat_cp1252_to_unicode(uint8_t(*p)));
    return out;
}

uint8_t system_set_byte(char32_t c)
{
    for (int b = 0x20; b < 0x100; ++b) {
        if (plat_cp1252_to_unicode(uint8_t(b)) == c)
            return uint8_t(b);
    }
    return '?';
}

// Malformed sequences become "?" byte by byte.
std::string utf8_to_system_set(const char* text)
{
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        if (*p < 0x80 || (*p & 0xC0) == 0x80) {
            out += *p < 0x80 ? char(*p) : '?';
            ++p;
            continue;
        }
        char32_t c = *p & (0x3F >> extra);
        int i = 1;
        for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i)
            c = (c << 6) | (p[i] & 0x3F);
        if (i <= extra) {
            out += '?';
            ++p;
            continue;
        }
        out += char(system_set_byte(c));
        p += extra + 1;
    }
    return out;
}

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

}  // namespace

int plat_shell_open(const char* document)
{
    const std::string path = system_set_to_utf8(document);
    struct stat info{};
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
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name[0])
        name = utf8_to_system_set(found->pw_name);
    else if (const char* user = std::getenv("USER"); user && user[0])
        name = utf8_to_system_set(user);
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

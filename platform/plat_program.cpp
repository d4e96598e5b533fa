/*
 * Finds the program's folder, without a trailing slash unless it is the root: a non-empty
 * environment setting wins, otherwise the running executable's link decides, and an empty string
 * means failure.
 */
#include "platform/plat_program.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

std::string plat_program_folder()
{
    if (const char* env = std::getenv("LUMARTI_RESOURCE_DIR"); env && *env) {
        std::string folder(env);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts long targets silently, so a full buffer counts as failure.
    if (n <= 0 || size_t(n) >= buffer.size())
        return {};
    std::string path(buffer.data(), size_t(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

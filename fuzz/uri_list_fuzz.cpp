// fuzz/uri_list_fuzz.cpp: the file paths of a text/uri-list dropped on the
// window by another program. Every path found must be an absolute POSIX path
// without a NUL, and there can be no more paths than lines.
//
// Input: the list's bytes as the drop source sent them.
#include <algorithm>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/backend/x11_dnd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = OktX11FilePathsOfUriList(list, "thishost");
    const size_t lines = size_t(std::count(list.begin(), list.end(), '\n')) + 1;
    fuzz_check(paths.size() <= lines, "at most one path a line");
    for (const std::string& path : paths) {
        fuzz_check(!path.empty() && path.front() == '/', "a path is absolute");
        fuzz_check(path.find('\0') == std::string::npos, "a path holds no NUL");
    }
    return 0;
}

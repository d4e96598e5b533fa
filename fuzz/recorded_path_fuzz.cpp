// fuzz/recorded_path_fuzz.cpp: file paths recorded in scripts or sent by
// another site, confined to the folder they belong to. Whatever is accepted
// must lie strictly inside the folder once every link on the way is
// resolved, and must not step up with "..".
//
// Input: the recorded path's bytes. The folder holds a subfolder, a file,
// and links that point inside it, out of it and nowhere.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "toolkit/path_confinement.h"

namespace {

struct Sandbox {
    std::string root, outside;

    Sandbox()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumarti_path_fuzz_XXXXXX";
        fuzz_check(mkdtemp(base.data()) != nullptr, "a sandbox folder");
        char resolved[PATH_MAX];
        fuzz_check(realpath(base.c_str(), resolved) != nullptr, "the sandbox resolves");
        outside = resolved;
        root = outside + "/in";
        fuzz_check(mkdir(root.c_str(), 0700) == 0 && mkdir((root + "/sub").c_str(), 0700) == 0 &&
                       symlink("..", (root + "/sub/up").c_str()) == 0 &&
                       symlink(outside.c_str(), (root + "/out").c_str()) == 0 &&
                       symlink("sub", (root + "/in_link").c_str()) == 0 &&
                       symlink("/nowhere/at/all", (root + "/dangling").c_str()) == 0,
                   "the sandbox's folders and links");
    }
    ~Sandbox()
    {
        std::error_code ec;
        std::filesystem::remove_all(outside, ec);
    }
};

// True when `path`, with its existing folders resolved, is strictly below root.
bool resolves_inside(const std::string& root, const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string parent = path.substr(0, slash);
    char resolved[PATH_MAX];
    // Folders on the way that do not exist yet cannot lead anywhere.
    while (realpath(parent.c_str(), resolved) == nullptr) {
        const size_t up = parent.rfind('/');
        if (up == std::string::npos || up == 0)
            return false;
        parent.resize(up);
    }
    const std::string real = resolved;
    return real == root || real.starts_with(root + "/");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Sandbox sandbox;
    const std::string_view recorded(reinterpret_cast<const char*>(data), size);
    std::string out;
    const PathRefusal refusal = confine_recorded_path(sandbox.root, recorded, &out);
    fuzz_check(path_refusal_text(refusal) != nullptr, "every refusal has a reason");
    if (refusal != PathRefusal::kNone)
        return 0;
    fuzz_check(out.starts_with(sandbox.root + "/") && out.size() > sandbox.root.size() + 1,
               "an accepted path lies below the folder");
    fuzz_check(out.find("/../") == std::string::npos && !out.ends_with("/.."), "an accepted path has no ..");
    fuzz_check(out.find('\0') == std::string::npos, "an accepted path holds no NUL");
    fuzz_check(resolves_inside(sandbox.root, out), "an accepted path's folder really is inside");
    return 0;
}

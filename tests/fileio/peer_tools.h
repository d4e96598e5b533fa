// tests/fileio/peer_tools.h: the independent tools the picture format tests
// run (ImageMagick's convert, libtiff's tiffcp and tiffinfo, libjpeg-turbo's
// cjpeg): whether they are installed, and what convert decodes a file to.
#pragma once
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/command_output.h"

// The first of `tools` that is not on the path, or empty when all are: a
// test that needs them skips with that name.
inline std::string missing_peer_tool(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (!run_command<std::string>(std::string("command -v '") + tool + "' >/dev/null 2>&1", nullptr))
            return tool;
    return {};
}

#define SKIP_WITHOUT_PEER_TOOLS(...)                                                                         \
    do {                                                                                                     \
        if (const std::string missing = missing_peer_tool({__VA_ARGS__}); !missing.empty())                  \
            GTEST_SKIP() << missing << " is not installed: the peer tools come with tools/dev.sh";           \
    } while (0)

// What convert makes of a file: its pixels as 8-bit R, G, B, A bytes, and
// everything it wrote on standard error (warnings included).
struct PeerPicture {
    bool read = false;
    std::vector<uint8_t> rgba;
    std::string warnings;

    // Pixel i as 0xAARRGGBB.
    uint32_t argb(size_t i) const
    {
        const uint8_t* p = rgba.data() + 4 * i;
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    size_t pixels() const { return rgba.size() / 4; }
};

// `path` (a file name, perhaps with convert's "[frame]" after it) decoded by
// `convert x -depth 8 rgba:-`; its standard error goes to `path`.err.
inline PeerPicture peer_decode(const std::string& path)
{
    PeerPicture picture;
    const std::string file = path.substr(0, path.find('['));
    const std::string errors = file + ".err";
    picture.read = run_command("convert '" + path + "' -depth 8 rgba:- 2>'" + errors + "'", &picture.rgba);
    std::ifstream in(errors);
    picture.warnings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return picture;
}

// What a command wrote on standard error, and whether it succeeded.
inline bool peer_run_quietly(const std::string& command, std::string* errors)
{
    return run_command(command + " 2>&1 >/dev/null", errors);
}

// fuzz/replay_main.cpp: runs a fuzz target once over every input named on
// the command line, files or folders of files, without the fuzzing engine.
// Every build links the targets with it and runs them over their kept
// inputs as tests: a reader that crashes again, or breaks an expectation,
// fails the test with the input's name printed last.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The files named, with a folder's regular files in name order.
bool collect(const char* argument, std::vector<fs::path>& out)
{
    std::error_code ec;
    const fs::path path(argument);
    if (!fs::is_directory(path, ec)) {
        out.push_back(path);
        return true;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "%s: cannot be listed: %s\n", argument, ec.message().c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    out.insert(out.end(), files.begin(), files.end());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!collect(argv[i], inputs))
            return 1;
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s <input file or folder>... (no input found)\n", argv[0]);
        return 1;
    }
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
            return 1;
        }
        // An exact-size copy, as the fuzzer gives it: a read past its end is
        // a read outside the block.
        const std::string read(std::istreambuf_iterator<char>(in), {});
        const std::vector<uint8_t> bytes(read.begin(), read.end());
        std::printf("replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}

// fuzz/replay_main.cpp: runs a fuzz target once over every input named on
// the command line, files or folders of files, without the fuzzing engine.
// Every build links the targets with it and runs them over their kept
// inputs as tests: a reader that crashes again, or breaks an expectation,
// fails the test with the input's name printed last.
//
// Each input has a bound on its time, $LUMARTI_FUZZ_INPUT_SECONDS (whole
// seconds, default 5): an input still running when it passes fails the
// replay with its name, since under the fuzzer it would stop every run on
// the timeout.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

constexpr unsigned kDefaultInputSeconds = 5;

unsigned input_seconds()
{
    const char* text = std::getenv("LUMARTI_FUZZ_INPUT_SECONDS");
    if (text == nullptr || *text == 0)
        return kDefaultInputSeconds;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *end == 0 && value >= 1 && value <= 3600 ? unsigned(value) : kDefaultInputSeconds;
}

// What the alarm prints for an input that does not end: made before the
// input runs, since the handler may only write.
char g_overrun[1024];
size_t g_overrun_length = 0;

void on_overrun(int)
{
    (void)!write(STDERR_FILENO, g_overrun, g_overrun_length);
    _exit(1);
}

void arm_bound(const fs::path& input, unsigned seconds)
{
    const int n = std::snprintf(g_overrun, sizeof g_overrun,
                                "%s: still running after %u s, the bound of one input: too slow to fuzz\n",
                                input.c_str(), seconds);
    g_overrun_length = n < 0 ? 0 : std::min(size_t(n), sizeof g_overrun - 1);
    alarm(seconds);
}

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
    const unsigned seconds = input_seconds();
    struct sigaction action = {};
    action.sa_handler = on_overrun;
    sigaction(SIGALRM, &action, nullptr);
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
        arm_bound(input, seconds);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        alarm(0);
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}

// bench/script_bench_support.h: what the recording and playback benchmarks
// share: the stroke-sized point token (an 8-byte header and a 28-byte point
// of seven 32-bit values), a fresh folder under $TMPDIR, the per-token
// counters and the limit both stand beside, a memcpy of the same bytes.
#pragma once
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/okt_files.h"
#include "platform/okt_text.h"
#include "script/session.h"
#include "script/session_file.h"

namespace script_bench {

constexpr int kTokens = 100000;
constexpr int32_t kPointValues = 7;
constexpr int32_t kTokenBytes = 8 + kPointValues * 4;

struct TempDir {
    std::string path;
    TempDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumarti_bench_XXXXXX";
        if (!mkdtemp(path.data()))
            std::abort();
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A new session file named "Sessions" in `dir`, made the open script
// library; the caller closes it.
inline SessionFile* open_session_library(const TempDir& dir)
{
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t path[256];
    OktCToPascal(dir.path.c_str(), path);
    if (OktHSetVol(path, 0, 0) != kOktNoErr || OktHGetVol(nullptr, &volume, &folder) != kOktNoErr)
        std::abort();
    uint8_t name[16];
    OktCToPascal("Sessions", name);
    if (!session_file_create(name, volume, folder))
        std::abort();
    SessionFile* file = session_file_open(name, volume, folder, kOktPermReadWrite);
    if (!file)
        std::abort();
    session_library_files() = {kSessionFileEntry, -1, -1, file};
    return file;
}

inline void report(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kTokens);
    state.SetBytesProcessed(int64_t(state.iterations()) * kTokens * kTokenBytes);
}

inline void BM_MemcpyOfTheSameBytes(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(kTokens) * kTokenBytes, 0x5A), target(source.size());
    for (auto _ : state) {
        for (int i = 0; i < kTokens; ++i) {
            // Two copies per token, as the header and the point are two items.
            std::memcpy(target.data() + size_t(i) * kTokenBytes, source.data() + size_t(i) * kTokenBytes, 8);
            std::memcpy(target.data() + size_t(i) * kTokenBytes + 8,
                        source.data() + size_t(i) * kTokenBytes + 8, kTokenBytes - 8);
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    report(state);
}
BENCHMARK(BM_MemcpyOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace script_bench

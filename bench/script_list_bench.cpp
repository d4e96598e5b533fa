// The script list's outline walk over a script of 10,000 commands, closed
// as a script shows when opened, counting rows without a callback; beside
// it the anchor: a loop reading the same 10,000 headers from the same entry
// with session_get_bytes and skipping each payload. The session file lives
// in a fresh folder under $TMPDIR.
#include <benchmark/benchmark.h>

#include "bench/script_bench_support.h"

#include <cstdint>
#include <cstdlib>

#include "platform/okt_files.h"
#include "platform/okt_text.h"
#include "script/script_list.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"

namespace {

constexpr int kCommands = 10000;
// A command of the vocabulary without payload, and one with a counted string.
constexpr int16_t kPlainToken = 125;
constexpr int16_t kNamedToken = 59;

class ScriptLibrary {
  public:
    ScriptLibrary()
    {
        if (!script_init_handlers())
            std::abort();
        file_ = open_session_library(dir_);
        session_list_reset();
        Session* s = session_create(kSessionFileEntry, 1);
        if (!s)
            std::abort();
        static const uint8_t kName[] = "\x03"
                                       "abc";
        for (int i = 0; i < kCommands; ++i) {
            const bool ok =
                i % 2 ? session_put_token(s, kPlainToken) : session_put_pstring_token(s, kNamedToken, kName);
            if (!ok)
                std::abort();
        }
        session_flush(s);
        script_ = s->entry;
        session_free(s);
    }
    ~ScriptLibrary()
    {
        session_library_files() = {};
        session_file_close(file_);
    }
    int16_t script() const { return script_; }

  private:
    script_bench::TempDir dir_;
    SessionFile* file_ = nullptr;
    int16_t script_ = 0;
};

void report(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kCommands);
}

void BM_OutlineWalk(benchmark::State& state)
{
    ScriptLibrary library;
    for (auto _ : state)
        if (script_outline_walk(library.script(), nullptr, 1, false) != kCommands)
            std::abort();
    report(state);
}
BENCHMARK(BM_OutlineWalk)->Unit(benchmark::kMillisecond);

void BM_ReadHeadersAlone(benchmark::State& state)
{
    ScriptLibrary library;
    for (auto _ : state) {
        Session* s = session_open(kSessionFileEntry, library.script(), 1, nullptr);
        if (!s)
            std::abort();
        ScriptToken header;
        int read = 0;
        while (session_get_bytes(s, &header, sizeof header, kItemHeader) == kSessionReadDone &&
               session_skip_payload(s, header))
            ++read;
        session_close(s);
        session_free(s);
        if (read != kCommands)
            std::abort();
    }
    report(state);
}
BENCHMARK(BM_ReadHeadersAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Playing back 100,000 stroke-sized tokens (an 8-byte header and a 28-byte
// point of seven 32-bit values) through the player, from a script kept as
// resource chunks and from an entry of the session file, with a handler that
// reads each token's payload. Beside them, the limit: reading the same items
// with session_get_bytes alone from the same storage, and a memcpy of the
// same stored bytes. The files live in a fresh folder under $TMPDIR.
#include <benchmark/benchmark.h>

#include "bench/script_bench_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/okt_files.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "script/player.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"

namespace {

using namespace script_bench;

int g_points_read = 0;
int32_t g_point_sum = 0;

// The benchmark's point token: reads its seven values as a stroke point's
// handler does.
uint8_t play_point(ScriptOp op, Session* session, ScriptToken*, ScriptContext, int16_t)
{
    if (op != kScriptOpExecute)
        return 1;
    int32_t point[kPointValues];
    if (session_get_bytes(session, point, sizeof point, kItemInt32) != kSessionReadDone)
        return 0;
    g_point_sum += point[0];
    ++g_points_read;
    return 1;
}

// Registers the point handler under an id that has none; the id.
int16_t register_point_token()
{
    if (!script_init_handlers())
        std::abort();
    for (int16_t id = 300; id < kScriptTokenIdCount; ++id) {
        const ScriptTokenEntry* e = script_token_entry(id);
        if (e->handler == nullptr && !(e->registration_flags & kTokenReserved)) {
            register_script_token(id, play_point, 0);
            return id;
        }
    }
    std::abort();
}

// A script of kTokens point tokens in the open library; its id.
int16_t store_points(int16_t library_kind, int16_t token_id)
{
    session_list_reset();
    Session* s = session_create(library_kind, kPlayerScript);
    if (!s)
        std::abort();
    const ScriptToken header{token_id, 0, kTokenBytes};
    int32_t point[kPointValues] = {};
    for (int i = 0; i < kTokens; ++i) {
        point[0] = i << 16;
        point[1] = -i << 16;
        point[2] = i & 0xFFFF;
        if (!session_put_bytes(s, &header, sizeof header, kItemHeader) ||
            !session_put_bytes(s, point, sizeof point, kItemInt32))
            std::abort();
    }
    session_flush(s);
    const int16_t id = library_kind == kSessionFileEntry ? s->entry : s->first_chunk_id;
    session_free(s);
    return id;
}

// Plays the script to its end through the player; every token must run.
void play_points(benchmark::State& state, int16_t script)
{
    for (auto _ : state) {
        g_points_read = 0;
        if (!player_open(script, kPlayerScript))
            std::abort();
        while (player_step(playback_state().current_player, false)) {
        }
        player_close(true);
        if (g_points_read != kTokens)
            std::abort();
    }
    benchmark::DoNotOptimize(g_point_sum);
    report(state);
}

// Reads the same items with session_get_bytes alone: the limit of playback.
void read_points(benchmark::State& state, int16_t library_kind, int16_t script)
{
    for (auto _ : state) {
        Session* s = session_open(library_kind, script, kPlayerScript, nullptr);
        if (!s)
            std::abort();
        ScriptToken header;
        int32_t point[kPointValues];
        int read = 0;
        while (session_get_bytes(s, &header, sizeof header, kItemHeader) == kSessionReadDone &&
               session_get_bytes(s, point, sizeof point, kItemInt32) == kSessionReadDone) {
            g_point_sum += point[0];
            ++read;
        }
        session_close(s);
        session_free(s);
        if (read != kTokens)
            std::abort();
    }
    benchmark::DoNotOptimize(g_point_sum);
    report(state);
}

// A script library of resource chunks holding the points script.
class ChunkLibrary {
  public:
    ChunkLibrary()
    {
        std::vector<uint8_t> empty;
        if (OktSerializeResFile(OktResFileModel{}, empty) != OktResFileStatus::Ok)
            std::abort();
        const std::string file = dir_.path + "/scripts.rsr";
        FILE* out = std::fopen(file.c_str(), "wb");
        if (!out || std::fwrite(empty.data(), 1, empty.size(), out) != empty.size() || std::fclose(out) != 0)
            std::abort();
        ref_ = OktOpenResFile(file.c_str(), kOktResReadWrite);
        if (ref_ <= 0)
            std::abort();
        session_library_files() = {kSessionResourceChunks, ref_, -1, nullptr};
        script_ = store_points(kSessionResourceChunks, register_point_token());
        OktUpdateResFile(ref_);
    }
    ~ChunkLibrary()
    {
        session_library_files() = {};
        OktCloseResFile(ref_);
    }
    int16_t script() const { return script_; }

  private:
    TempDir dir_;
    int16_t ref_ = 0;
    int16_t script_ = 0;
};

// A session-file library holding the points script as an entry.
class SessionFileLibrary {
  public:
    SessionFileLibrary()
    {
        file_ = open_session_library(dir_);
        script_ = store_points(kSessionFileEntry, register_point_token());
    }
    ~SessionFileLibrary()
    {
        session_library_files() = {};
        session_file_close(file_);
    }
    int16_t script() const { return script_; }

  private:
    TempDir dir_;
    SessionFile* file_ = nullptr;
    int16_t script_ = 0;
};

void BM_PlayFromResourceChunks(benchmark::State& state)
{
    ChunkLibrary library;
    play_points(state, library.script());
}
BENCHMARK(BM_PlayFromResourceChunks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadItemsAloneFromResourceChunks(benchmark::State& state)
{
    ChunkLibrary library;
    read_points(state, kSessionResourceChunks, library.script());
}
BENCHMARK(BM_ReadItemsAloneFromResourceChunks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlayFromSessionFile(benchmark::State& state)
{
    SessionFileLibrary library;
    play_points(state, library.script());
}
BENCHMARK(BM_PlayFromSessionFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadItemsAloneFromSessionFile(benchmark::State& state)
{
    SessionFileLibrary library;
    read_points(state, kSessionFileEntry, library.script());
}
BENCHMARK(BM_ReadItemsAloneFromSessionFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

// Recording 100,000 stroke-sized tokens (an 8-byte header and a 28-byte
// point of seven 32-bit values) through the recording fan-out into a script
// kept as resource chunks and into the automatic recording of a session
// file, beside a memcpy of the same stored bytes. Each pass starts from an
// empty recording; the files live in a fresh folder under $TMPDIR.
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
#include "script/recording.h"
#include "script/recording_auto.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"

namespace {

using namespace script_bench;

void record_points()
{
    const ScriptToken header{2, 0, kTokenBytes};
    int32_t point[kPointValues] = {};
    for (int i = 0; i < kTokens; ++i) {
        point[0] = i << 16;
        point[1] = -i << 16;
        point[2] = i & 0xFFFF;
        record_item(&header, sizeof header, kItemHeader);
        record_item(point, sizeof point, kItemInt32);
    }
}

void BM_RecordIntoResourceChunks(benchmark::State& state)
{
    TempDir dir;
    std::vector<uint8_t> empty;
    if (OktSerializeResFile(OktResFileModel{}, empty) != OktResFileStatus::Ok)
        std::abort();
    const std::string file = dir.path + "/scripts.rsr";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || std::fwrite(empty.data(), 1, empty.size(), out) != empty.size() || std::fclose(out) != 0)
        std::abort();
    const int16_t ref = OktOpenResFile(file.c_str(), kOktResReadWrite);
    if (ref <= 0)
        std::abort();
    session_list_reset();
    session_library_files() = {kSessionResourceChunks, ref, -1, nullptr};
    for (auto _ : state) {
        Session* s = start_recording(false);
        if (!s)
            std::abort();
        record_points();
        state.PauseTiming();
        session_flush(s);
        session_delete_storage(s);
        session_free(s);
        OktUpdateResFile(ref); // drops the deleted chunks' bytes from the file
        state.ResumeTiming();
    }
    report(state);
    session_library_files() = {};
    OktCloseResFile(ref);
}
BENCHMARK(BM_RecordIntoResourceChunks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecordIntoAutomaticRecording(benchmark::State& state)
{
    TempDir dir;
    SessionFile* file = open_session_library(dir);
    session_list_reset();
    // Each pass closes the library; the next reopens it from the same folder.
    int16_t volume = 0;
    int32_t folder = 0;
    if (OktHGetVol(nullptr, &volume, &folder) != kOktNoErr)
        std::abort();
    uint8_t name[16];
    OktCToPascal("Sessions", name);
    for (auto _ : state) {
        open_auto_record_session();
        Session* s = auto_record_session();
        if (!s)
            std::abort();
        record_points();
        state.PauseTiming();
        session_flush(s);
        session_delete_storage(s);
        state.ResumeTiming();
        // The next pass opens a new one: this record is done with.
        close_script_system();
        file = session_file_open(name, volume, folder, kOktPermReadWrite);
        session_library_files().session_file = file;
    }
    report(state);
    close_script_system();
    session_library_files() = {};
}
BENCHMARK(BM_RecordIntoAutomaticRecording)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

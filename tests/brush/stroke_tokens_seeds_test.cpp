// The seed corpus of the stroke token fuzz target: strokes recorded and
// exported here, and damaged copies of them. The kept files must be what the
// recorder writes today (set LUMARTI_WRITE_FUZZ_SEEDS=1 to write them
// again), and each plays as its kind says: a whole stroke reads and plays,
// a damaged one is refused without painting.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "brush/variant_record.h"
#include "raster/picture.h"
#include "script/enable_rule_services.h"
#include "shell/front_document.h"
#include "tests/brush/stroke_tokens_fixture.h"
#include "tests/support/silent_alerts.h"

namespace {

using namespace stroke_tokens_test;

// Byte 0 of a seed (see fuzz/stroke_tokens_fuzz.cpp).
constexpr uint8_t kText = 1;
// Playback reads the two bits apart: 2 sets in_stroke and 4 sets stroke_pending. Seeds that leave
// out token 1 carry both, because nothing in their bytes opens the stroke.
constexpr uint8_t kInStroke = 2 | 4; // in a stroke, its first point to come
constexpr uint8_t kSkip = 8;
// This bit and the next are for the fuzz target that reads byte 0; the playback in this test takes
// just the three stroke flags from it.
constexpr uint8_t kMapped = 16;
constexpr uint8_t kMovie = 32;

std::filesystem::path corpus_folder()
{
    return std::filesystem::path(LUMARTI_TEST_DATA_DIR).parent_path().parent_path() / "fuzz" / "corpus" /
           "stroke_tokens";
}

// A stroke with jumps beyond 128 pixels and every channel changing.
std::vector<StrokePoint> jumping_stroke()
{
    // The changes below reach index 13, so the stroke needs at least 14 points. Moving one point
    // makes two jumps: x goes up by 303.25 pixels into point 5 and down by 296.75 into point 6.
    std::vector<StrokePoint> points = pen_stroke(24);
    points[5].x += px(300);
    points[6].y -= px(200);
    points[9].tilt = 0x10000;
    points[10].wheel = 0x8000;
    // Time runs backwards after this point: it goes from 5088 to 5496 and then to 5104.
    points[12].time += 400;
    points[13].pressure = 0xFF80;
    return points;
}

// Whole means that no token of the seed is refused, Damaged that one is, under each of the three
// operations played.
enum class SeedKind : uint8_t { Whole, Damaged };

// The members are public, unlike those of the base fixture, because the functions in kSeeds call
// them from outside the class.
class StrokeTokenSeeds : public StrokeTokenTest {
  public:
    void SetUp() override
    {
        StrokeTokenTest::SetUp();
        reset_enable_rule_stand_ins();
        current_variant = BrushVariant{};
        last_built_variant.Copy(current_variant);
        picture_ = picture_new_default(64, 64, nullptr, 0x00FFFFFF, 0);
        g_front_document = picture_;
    }
    void TearDown() override
    {
        // The globals are cleared before the picture they may point at is released.
        g_front_document = nullptr;
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        picture_release(picture_);
        StrokeTokenTest::TearDown();
    }
    Bytes recorded(const std::vector<StrokePoint>& points)
    {
        // The target keeps appending to the same buffer, so it is emptied first and each seed
        // holds one stroke.
        recorded_.got.clear();
        record_stroke(points);
        return recorded_.got;
    }
    Bytes exported(const std::vector<StrokePoint>& points)
    {
        const std::string text = print_tokens(recorded(points));
        return Bytes(text.begin(), text.end());
    }
    // The recorded stroke with bytes at `offset` replaced.
    Bytes damaged(const std::vector<StrokePoint>& points, size_t offset, const char* replacement)
    {
        // The patch overwrites bytes in place and the size stays the same, so offset plus patch
        // must lie inside the stream. In the first point token, offset 10 is the flags, 12 the
        // length and 16 the count.
        Bytes bytes = recorded(points);
        const Bytes patch = hex(replacement);
        std::copy(patch.begin(), patch.end(), bytes.begin() + std::ptrdiff_t(offset));
        return bytes;
    }

    DocumentRecord* picture_ = nullptr;
};

struct Seed {
    const char* name;
    SeedKind kind;
    // A function and not ready bytes, because recording needs the fixture's open target. It runs
    // once per seed, inside the test.
    std::function<Bytes(StrokeTokenSeeds&)> make; // the bytes after byte 0
    uint8_t mode = 0;
};

// Offsets in a recorded stroke: token 1 is bytes 0-7, the first run's
// header 8-15 and its count 16-17.
const Seed kSeeds[] = {
    {"recorded-one-point", SeedKind::Whole,
     [](StrokeTokenSeeds& t) {
         return t.recorded({point(px(12.5), px(30.25), 777, 0x6000, 0x2000, 0x9000)});
     }},
    {"recorded-pen-stroke", SeedKind::Whole, [](StrokeTokenSeeds& t) { return t.recorded(pen_stroke(45)); }},
    {"recorded-jumps-and-channels", SeedKind::Whole,
     [](StrokeTokenSeeds& t) { return t.recorded(jumping_stroke()); }},
    {"recorded-points-skipped", SeedKind::Whole,
     [](StrokeTokenSeeds& t) {
         // Dropping the first 8 bytes removes token 1, so the player has to be put into the stroke
         // by the mode byte.
         const Bytes all = t.recorded(pen_stroke(30));
         return Bytes(all.begin() + 8, all.end());
     },
     kInStroke | kSkip},
    {"recorded-mapped-in-movie-mode", SeedKind::Whole,
     [](StrokeTokenSeeds& t) {
         const Bytes all = t.recorded(jumping_stroke());
         return Bytes(all.begin() + 8, all.end());
     },
     kInStroke | kMapped | kMovie},
    {"legacy-pnt-and-run", SeedKind::Whole,
     [](StrokeTokenSeeds&) {
         // Token 2 is 32 bytes: the header and six four-byte values, with no wheel. Token 0x35 is
         // 42 bytes: the header, a count of 2, the first point in 24 bytes and the second in the
         // last 8.
         return hex(
             "0001 0000 00000008"
             "0002 0000 00000020 00010000 00020000 00000005 00008000 00001000 00002000"
             "0035 0010 0000002A 0002 00030000 00020000 00000009 00008000 00001000 00002000 0100 FF00 03 40 "
             "8000"
             "0003 0000 00000008");
     }},
    {"text-exported", SeedKind::Whole, [](StrokeTokenSeeds& t) { return t.exported(jumping_stroke()); },
     kText},
    {"text-hand-written", SeedKind::Whole,
     [](StrokeTokenSeeds&) {
         const std::string text = "stroke_start\n"
                                  "pnt x 10 y 20 time 1\n"
                                  "pnt6 x 10.5 y 20.25 time 9 prs 1.5\n"
                                  "pnt x 11 y 21 time 17 prs 0.4 tlt 0.3 brg 0.9\n"
                                  "pnt x 12 y 22 time 25 prs 0.4 tlt 0.3 brg 0.9 whl 0\n"
                                  "stroke_end\n";
         return Bytes(text.begin(), text.end());
     },
     kText},
    {"damaged-run-count-0", SeedKind::Damaged,
     [](StrokeTokenSeeds& t) { return t.damaged(pen_stroke(21), 16, "0000"); }},
    {"damaged-run-count-beyond-its-length", SeedKind::Damaged,
     [](StrokeTokenSeeds& t) { return t.damaged(pen_stroke(21), 16, "FFFF"); }},
    {"damaged-run-flags-not-its-deltas", SeedKind::Damaged,
     [](StrokeTokenSeeds& t) { return t.damaged(pen_stroke(21), 10, "0003"); }},
    {"damaged-pnt6-length", SeedKind::Damaged,
     [](StrokeTokenSeeds& t) { return t.damaged({point(px(1), px(2), 3)}, 12, "0000002C"); }},
    {"damaged-cut-inside-a-run", SeedKind::Damaged,
     [](StrokeTokenSeeds& t) {
         // The first run begins at byte 8 and holds 20 points, so 60 bytes end after its first
         // point and before its last.
         const Bytes all = t.recorded(pen_stroke(21));
         return Bytes(all.begin(), all.begin() + 60);
     }},
};

Bytes file_bytes(const std::filesystem::path& path)
{
    // A missing file reads as empty, which never equals a seed, since a seed has at least its mode
    // byte.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(StrokeTokenSeeds, CorpusHoldsWhatTheRecorderWritesAndEachSeedPlaysAsItsKindSays)
{
    // Being set is what counts, so even the value 0 writes the files.
    const bool write = std::getenv("LUMARTI_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : kSeeds) {
        const Bytes body = seed.make(*this);
        Bytes input{seed.mode};
        input.insert(input.end(), body.begin(), body.end());
        const std::filesystem::path path = corpus_folder() / seed.name;
        if (write) {
            // The stream is a temporary, closed at the end of this statement, so the comparison
            // below reads the finished file back.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        }
        EXPECT_EQ(file_bytes(path), input) << seed.name;
        // Text seeds hold no stored tokens for run() to split, so for them the comparison of the
        // file is the whole test.
        if ((seed.mode & kText) != 0)
            continue;
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe}) {
            stroke_spy() = StrokeSpy{};
            ScriptPlayer player;
            player.in_stroke = (seed.mode & 2) != 0;
            player.stroke_pending = (seed.mode & 4) != 0;
            player.skip_stroke = (seed.mode & kSkip) != 0;
            recorder_test::PrintedText printed;
            // The body is played without the mode byte, which is not part of the token stream.
            // Player and spy are new for each operation, so one cannot affect the next.
            const std::vector<bool> results = run(body, op, &player);
            const bool whole = std::find(results.begin(), results.end(), false) == results.end();
            EXPECT_EQ(whole, seed.kind == SeedKind::Whole) << seed.name << " " << op;
            if (seed.kind == SeedKind::Damaged && op == kScriptOpExecute) {
                // Only the points before the damage reach the stroke, and it is not ended.
                for (const FedCall& call : stroke_spy().calls)
                    EXPECT_NE(call.call, 'e') << seed.name;
            }
        }
    }
}

} // namespace

// tests/brush/stroke_tokens_fixture.h: a recording target that collects the
// stored bytes of stroke tokens, helpers that split and decode them, a spy
// in place of the stroke driver's calls, and the strokes the tests and the
// fuzz seeds record.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/stroke_tokens.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/be_io.h"
#include "toolkit/circular_list.h"

namespace stroke_tokens_test {

using recorder_test::Bytes;
using recorder_test::hex;

constexpr int32_t px(double pixels)
{
    return int32_t(pixels * 65536.0);
}

inline StrokePoint point(int32_t x, int32_t y, int32_t time, int32_t pressure = 0x10000, int32_t tilt = 0,
                         int32_t bearing = 0, int32_t wheel = 0x10000)
{
    return StrokePoint{x, y, time, pressure, tilt, bearing, wheel};
}

// The stored token of a run, header included.
inline Bytes encoded(const std::vector<StrokePoint>& run)
{
    std::array<uint8_t, kStrokeRunMaxLength> stored{};
    const ScriptToken header = encode_stroke_run(run, stored);
    return Bytes(stored.begin(), stored.begin() + header.length);
}

struct StoredToken {
    ScriptToken header;
    Bytes payload;
};

// The tokens of a stored stream, in order (a damaged header ends the list).
inline std::vector<StoredToken> split_tokens(const Bytes& stream)
{
    std::vector<StoredToken> tokens;
    std::span<const uint8_t> rest(stream);
    while (!rest.empty()) {
        StoredToken token;
        std::span<const uint8_t> payload;
        if (split_script_token(rest, &token.header, &payload) != ScriptTokenStatus::Ok)
            break;
        token.payload.assign(payload.begin(), payload.end());
        tokens.push_back(token);
        rest = rest.subspan(size_t(token.header.length));
    }
    return tokens;
}

// Every point of one stored point token; empty when it does not read.
inline std::vector<StrokePoint> decoded(const StoredToken& token)
{
    StrokeMemorySource source(token.payload);
    StrokePointReader reader(token.header, source);
    std::vector<StrokePoint> points;
    if (!reader.begin())
        return points;
    StrokePoint p;
    while (reader.next(&p))
        points.push_back(p);
    return reader.status() == StrokeReadStatus::Ok ? points : std::vector<StrokePoint>{};
}

inline std::vector<StrokePoint> decoded(const Bytes& token)
{
    const std::vector<StoredToken> tokens = split_tokens(token);
    return tokens.size() == 1 ? decoded(tokens[0]) : std::vector<StrokePoint>{};
}

// A stroke as a tablet gives it: the pen moves along a slow curve with
// steady pressure changes, a tilt, a bearing that turns and wheel 1.0; the
// values lie on the 1/100 grid of the text form.
inline std::vector<StrokePoint> pen_stroke(int count, int32_t time = 5000)
{
    std::vector<StrokePoint> points;
    for (int i = 0; i < count; ++i) {
        const double x = 40.0 + 3.25 * i;
        const double y = 60.0 + 1.5 * i + 0.25 * (i % 4);
        const double pressure = 0.30 + 0.02 * (i % 30);
        points.push_back(point(int32_t(x * 65536.0 + 0.5), int32_t(y * 65536.0 + 0.5), time + 8 * i,
                               int32_t(pressure * 65536.0 + 0.5), int32_t(0.25 * 65536.0),
                               int32_t((0.10 + 0.01 * i) * 65536.0 + 0.5), 0x10000));
    }
    return points;
}

// Records a whole stroke into every recording session.
inline void record_stroke(const std::vector<StrokePoint>& points)
{
    record_stroke_begin();
    for (const StrokePoint& p : points)
        record_stroke_point(p);
    record_stroke_end();
}

// What the spy heard, in order: 's' start, 'a' add, 'e' end.
struct FedCall {
    char call;
    StrokePoint point;
};
struct StrokeSpy {
    std::vector<FedCall> calls;
    bool start_result = true;
};
inline StrokeSpy& stroke_spy()
{
    static StrokeSpy spy;
    return spy;
}

// A script library, the handlers, a recording target collecting the stored
// bytes, and the spy in place of the driver.
class StrokeTokenTest : public recorder_test::RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        pending_stroke_points.count = 0;
        target_ = recorder_test::open_recording_target(&recorded_);
        saved_calls_ = stroke_playback_calls();
        stroke_spy() = StrokeSpy{};
        stroke_playback_calls() = StrokePlaybackCalls{[](const StrokePoint& p) {
                                                          stroke_spy().calls.push_back({'s', p});
                                                          return stroke_spy().start_result;
                                                      },
                                                      [](const StrokePoint& p) {
                                                          stroke_spy().calls.push_back({'a', p});
                                                      },
                                                      [] {
                                                          stroke_spy().calls.push_back({'e', StrokePoint{}});
                                                      }};
    }
    void TearDown() override
    {
        stroke_playback_calls() = saved_calls_;
        recorder_test::close_recording_target(target_);
        pending_stroke_points.count = 0;
        RecorderTest::TearDown();
    }

    // Runs op `op` of each token's handler in turn, as a player or the
    // export would; the results, one per token run, stopping after the
    // first refusal. `next` gets the header after the last token run.
    std::vector<bool> run(const Bytes& stream, ScriptOp op, ScriptPlayer* player = nullptr,
                          ScriptToken* next = nullptr)
    {
        Session* s = reading(stream);
        std::vector<bool> results;
        ScriptToken header;
        while (session_get_bytes(s, &header, sizeof header, kItemHeader) == kSessionReadDone) {
            const ScriptTokenEntry* entry = script_token_entry(header.id);
            const bool ok = entry != nullptr && entry->handler != nullptr &&
                            entry->handler(op, s, &header, ScriptContext{nullptr, player}, 0) != 0;
            results.push_back(ok);
            if (!ok)
                break;
        }
        if (next != nullptr) {
            *next = ScriptToken{};
            if (session_get_bytes(s, next, sizeof *next, kItemHeader) != kSessionReadDone)
                *next = ScriptToken{};
        }
        session_close(s);
        session_free(s);
        return results;
    }

    recorder_test::ByteSink recorded_;
    Session* target_ = nullptr;
    StrokePlaybackCalls saved_calls_{};
};

// A player in the middle of a stroke whose first point is still to come.
inline ScriptPlayer player_in_stroke()
{
    ScriptPlayer player;
    player.in_stroke = 1;
    player.stroke_pending = 1;
    return player;
}

} // namespace stroke_tokens_test

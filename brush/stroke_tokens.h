// brush/stroke_tokens.h: the script tokens that carry a brush stroke in every
// recording session, their text form, and how a player turns them back into
// calls of the stroke driver.
//
// A recorded stroke is token 1 (stroke_start), the points in packed runs of
// at most 20 (token 295 for one point, 296 for two or more), then token 3
// (stroke_end). Tokens 2 (six values, no wheel) and 53 (a run whose first
// point has no wheel) come from older scripts and are only read; their wheel
// reads as 1.0. Every value is stored big-endian.
//
// A run is checked against its token's length before any point of it is
// used: a count of 0, or one that does not give the token's length, makes
// the token damaged, and the handler refuses it (playback stops) after
// reading past it. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "brush/stroke_state.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct Session;
struct ScriptPlayer;

// ---- Token ids and stored sizes

constexpr int16_t kStrokeStartToken = 1;
constexpr int16_t kStrokePointToken = 2; // "pnt", read only
constexpr int16_t kStrokeEndToken = 3;
constexpr int16_t kLegacyStrokeRunToken = 53; // read only
constexpr int16_t kStrokePoint6Token = 295;   // "pnt6"
constexpr int16_t kStrokeRunToken = 296;

// A point on disk is kStrokePointStoredSize bytes (brush/stroke_state.h);
// the legacy one has no wheel.
constexpr int32_t kLegacyStrokePointStoredSize = 24;
// Token 295 and token 2 (header and one point).
constexpr int32_t kStrokePoint6Length = 8 + kStrokePointStoredSize;
constexpr int32_t kStrokePointLength = 8 + kLegacyStrokePointStoredSize;
// A run's header, count and first point: 38 for token 296, 34 for token 53;
// the token is this plus (n - 1) delta records.
constexpr int32_t kStrokeRunFixedLength = 8 + 2 + kStrokePointStoredSize;
constexpr int32_t kLegacyStrokeRunFixedLength = 8 + 2 + kLegacyStrokePointStoredSize;

// The run's flag word (the token's aux): which deltas are 32-bit and which
// optional channels each delta record carries.
constexpr uint16_t kStrokeRunWideX = 0x0001;
constexpr uint16_t kStrokeRunWideY = 0x0002;
constexpr uint16_t kStrokeRunTilt = 0x0004;
constexpr uint16_t kStrokeRunBearing = 0x0008;
constexpr uint16_t kStrokeRunWheel = 0x0010;

// 16.16 one: full pressure, tilt, bearing or wheel.
constexpr int32_t kStrokeChannelOne = 0x10000;

// ---- The recorder's buffer

constexpr int kPendingStrokeCapacity = 20;

// The recorder's buffer, shared by the live recorder and the text importer
// (only one of them runs at a time).
struct PendingStrokePoints {
    StrokePoint points[kPendingStrokeCapacity];
    int16_t count = 0;
};
extern PendingStrokePoints pending_stroke_points;

// ---- Packed runs

// The largest token the writers make: a run of 20 points with 32-bit deltas
// and every optional channel.
constexpr int32_t kStrokeRunMaxDeltaSize = 4 + 4 + 2 + 3 * 2;
constexpr int32_t kStrokeRunMaxLength =
    kStrokeRunFixedLength + (kPendingStrokeCapacity - 1) * kStrokeRunMaxDeltaSize;

// The flag word of a run of two or more points. Beside the 127.99997-pixel
// rule, a coordinate whose 16-bit delta would not fit once the rounding of
// the reconstructed position is added takes 32-bit deltas too, so decoding
// never wraps.
uint16_t stroke_run_flags(std::span<const StrokePoint> run);
// Bytes of one delta record under a flag word.
int32_t stroke_run_delta_size(uint16_t flags);

// Writes the token of a run of 1 to 20 points into `stored` (the 8 header
// bytes, then the payload, big-endian): token 295 for one point, else token
// 296. Its header is returned; nothing is written for an empty or longer run
// (the header's length is then 0).
ScriptToken encode_stroke_run(std::span<const StrokePoint> run,
                              std::span<uint8_t, kStrokeRunMaxLength> stored);

// Where a reader of stroke tokens takes the stored payload bytes from.
class StrokeByteSource {
  public:
    virtual ~StrokeByteSource() = default;
    // The next n payload bytes in order; false when the data ends first.
    virtual bool read(uint8_t* out, int32_t n) = 0;
};

// The stored bytes of one payload in memory.
class StrokeMemorySource final : public StrokeByteSource {
  public:
    explicit StrokeMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool read(uint8_t* out, int32_t n) override;

  private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

enum class StrokeReadStatus : uint8_t {
    Ok,        // every point so far read
    Damaged,   // the length does not hold what the token says it does
    EndOfData, // the stored bytes end inside the token
};

// Reads the points of a stroke point token (2, 53, 295 or 296) one by one,
// after its header. Token 2 and 295 must have their exact lengths; a run must
// have a count of 1 or more that, with its flag word, gives its length. The
// check is made by begin(), before the first point is read.
class StrokePointReader {
  public:
    StrokePointReader(const ScriptToken& header, StrokeByteSource& source) : header_(header), source_(source)
    {
    }

    // Checks the header and reads a run's count; false when damaged or short.
    bool begin();
    // The next point; false after the last one or when the data ends.
    bool next(StrokePoint* point);

    StrokeReadStatus status() const { return status_; }
    int32_t count() const { return count_; }
    // Points handed out so far.
    int32_t index() const { return index_; }
    // Payload bytes not read yet (what a handler skips when it stops early).
    int32_t unread() const { return unread_; }

  private:
    bool take(uint8_t* out, int32_t n);
    bool fail(StrokeReadStatus status);
    bool first_point(StrokePoint* point);
    bool delta_point(StrokePoint* point);

    ScriptToken header_;
    StrokeByteSource& source_;
    StrokeReadStatus status_ = StrokeReadStatus::Ok;
    int32_t count_ = 0;
    int32_t index_ = 0;
    int32_t unread_ = 0;
    int32_t delta_size_ = 0;
    StrokePoint last_;
};

// ---- Recording into every recording session

// Empties the buffer and records token 1.
void record_stroke_begin();
// Buffers the point; the 20th point records the run and empties the buffer.
void record_stroke_point(const StrokePoint& point);
// Records the buffered run, if any, then token 3.
void record_stroke_end();
// Records the buffered points (one as token 295, more as token 296) and
// empties the buffer.
void record_stroke_run();

// ---- Writing into one session (text import)
// Each returns false when the session refused a write.

bool put_stroke_run(Session* session);
bool put_stroke_start(Session* session);
bool put_stroke_end(Session* session);
bool buffer_stroke_point_for_session(Session* session, const StrokePoint& point);

// The legacy six values (no wheel) as a point with the wheel at 1.0.
StrokePoint widen_legacy_stroke_point(const int32_t values[6]);

// ---- The text form

// The rest of a "pnt" or "pnt6" line: "x" and "y" reals, "time" integer,
// then optionally "prs"; then "tlt" and "brg"; then "whl", each channel
// clamped to 0..1. A channel not given takes its value in a point read
// from a binary token: pressure 1.0, tilt 0, bearing 0, wheel 1.0. False,
// with the parse error recorded, for a line that does not read.
bool parse_stroke_point_text(const char** cursor, StrokePoint* point);
// Prints the point's line through print_text: "pnt x .. y .. time .."
// followed by as few of "prs", "tlt brg" and "whl" as carry every channel
// that differs from those defaults, so that the line reads back as the
// same point (to the printed precision).
bool print_stroke_point(const StrokePoint& point);

// ---- Playback

// Executes token 3 for the player: the stroke open in it ends (nothing
// without a player, or when no stroke was started).
void finish_stroke_record(ScriptPlayer* player);

// Where played points go: the stroke driver. Tests replace the calls to
// watch what a token feeds.
struct StrokePlaybackCalls {
    bool (*start)(const StrokePoint& point);
    void (*add)(const StrokePoint& point);
    void (*end)();
};
StrokePlaybackCalls& stroke_playback_calls();

// ---- The checks before a stroke starts

// A brush click in a document window, or a played stroke_start token.
enum class StrokeCheckCaller : uint8_t { Click, Playback };

struct StrokeCheckResult {
    // The alert or message (string list 1) that refused the stroke; 0 when
    // it may start.
    int16_t refusal = 0;
    // Playback only: the stroke's points are read and not painted.
    bool skip = false;
};

// The refusals a stroke passes, in order: a stale dab, a cloning brush
// without a clone source, water-colour and liquid-ink layers and brushes, a
// wet method into a mask, a hidden channel, an image hose without a nozzle
// and a group layer. A click asks the user to build a stale dab and paints
// nothing (3), refuses a missing clone source (30) and asks about the
// nozzle (136, always refused); a played token builds the dab itself and
// skips the stroke when it is still stale, asks whether to go on without a
// clone source (110: item 2 cancels the playback, others skip the stroke),
// and goes on once a nozzle was defined. Making the wet layer a wet brush
// needs is part of passing.
StrokeCheckResult check_stroke_start(DocumentRecord* document, StrokeCheckCaller caller);

// Dab types and methods of the wet variants.
bool variant_is_watercolour();
bool variant_is_liquid_ink();
// The cloning method (category 5) or the clone flag.
bool variant_is_cloning();
// An image hose without a nozzle asks the user (caution alert 136) whether
// to make the front picture its nozzle. True when the variant needs none or
// has one now.
bool image_hose_nozzle_ready();

// ---- Handlers (tokens 1, 2, 3, 53, 295, 296)
uint8_t script_stroke_start(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t keyword_flag);
uint8_t script_pnt(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                   int16_t keyword_flag);
uint8_t script_stroke_end(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
uint8_t script_stroke_run(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
uint8_t script_pnt6(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                    int16_t keyword_flag);
uint8_t script_stroke_points(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);

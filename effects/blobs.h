// effects/blobs.h: Blobs, round drops of random place and size laid on the
// target (the current image layer or the canvas). Each drop pushes the
// picture around it outward, as a drop spreading on liquid does, and is
// filled with the current colour, or with the clipboard picture or the clone
// source scaled into its disc. The layout comes from a seed, so a recorded
// run repeats exactly; where drops meet, the pixels are supersampled. The
// effect frame's scope, undo step and recording with a loop of its own:
// dialog 86 (no preview), undo step 60, token 60. The colour plane always
// changes. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct EffectFrame;
struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kBlobsToken = 60; // also the undo step's label
constexpr uint16_t kBlobsTokenFlags = 2;
// The token's three forms: without method and seed, with the method, with both.
constexpr int32_t kBlobsTokenLengthShort = 20;
constexpr int32_t kBlobsTokenLengthMethod = 22;
constexpr int32_t kBlobsTokenLength = 26;
constexpr int16_t kDialogBlobs = 86;
constexpr int16_t kBlobsMethodMenu = 2;
constexpr int16_t kBlobsProgressTitle = 216; // string of list 1
constexpr int16_t kBlobsNoUndoAlert = 249;   // message of list 1
constexpr int16_t kBlobsMostCount = 30000;
constexpr int16_t kBlobsMostSubsample = 30000;
constexpr double kBlobsLeastSize = 0.1;        // the dialog's
constexpr double kBlobsLeastTextSize = 0.0999; // the text form's and a played token's
constexpr double kBlobsMostSize = 1000.0;
constexpr int32_t kBlobsMostSeed = 0x7FFFFFFF;
constexpr int32_t kBlobsZeroSeed = 0x1234567; // what a seed of 0 becomes

// How a blob is filled.
enum : int16_t {
    kBlobsFillClipboard = 1,   // the clipboard picture scaled into the disc
    kBlobsFillColor = 2,       // the current colour
    kBlobsFillCloneSource = 3, // the clone source scaled into the disc
};

// The settings, kept for the rest of the run.
struct BlobSettings {
    int16_t n = 40;                           // 1..30000
    float min_size = 50.0f, max_size = 70.0f; // diameters in pixels
    int16_t subsample = 4;                    // samples per axis at blob edges, 1..30000
    int16_t method = kBlobsFillColor;
    int32_t seed = kBlobsZeroSeed;
};
BlobSettings& blob_settings();

// One blob, in canvas coordinates.
struct BlobRecord {
    float cx = 0, cy = 0;
    float half_inverse = 0; // 0.5 / R
    float r_squared = 0;    // R x R
    uint32_t color = 0;     // what method 2 fills it with
};

// random_next, then its state as a fraction of 2^31 - 1: a value in (0, 1].
double blobs_random_unit();
// Seeds the program's generator with `seed` and lays out `n` blobs over
// `rect` (canvas coordinates): three draws each, the centre's column and
// row, then the radius between min_size / 2 and max_size / 2.
void blobs_build(BlobRecord* table, int32_t n, const OktRect& rect, float min_size, float max_size,
                 int32_t seed, uint32_t color);

// Where the point (x, y) of the canvas takes its colour from: inside blob
// `index`, at (sx, sy) of the fill picture (16.16, the disc mapped onto the
// whole of a picture sw x sh in 16.16); inside none (index -1), at (sx, sy)
// of the canvas (16.16), the point having been pushed out by every blob.
struct BlobHit {
    int32_t index = -1;
    int32_t sx = 0, sy = 0;
};
// Follows the point through the table in order: inside a blob (strictly
// within its radius) it stops; otherwise the blob moves it toward its
// centre, from distance r to r - R x R / r, and the next blob takes it.
BlobHit blobs_find(const BlobRecord* table, int32_t n, int32_t sw, int32_t sh, double x, double y);

// blobs_find for `count` points of one row, the i-th at (x0 + (first + i) x
// step, y), into out[i]: the same hits, found four points at a time.
void blobs_find_run(const BlobRecord* table, int32_t n, int32_t sw, int32_t sh, double x0, double step,
                    int32_t first, double y, int32_t count, BlobHit* out);

enum class BlobsResult : uint8_t {
    kDone = 0,
    kNoMemory = 1,  // message 11 shown; nothing changed
    kCancelled = 2, // the rows written were taken back and the step dropped
};
// The blobs of `settings` over the frame's rectangle, whose undo step
// (labelled 60) is open: each pixel takes the colour found for its centre,
// and where the blob against its left, upper or upper-right neighbour
// changes, the mean of subsample x subsample points from the pixels
// nearest them; the top byte stays. Through the selection when the frame
// blends. A fill picture that is missing makes the setting's method 2.
BlobsResult blobs_render(const EffectFrame& frame, BlobSettings* settings);

// The command routine of "Blobs": dialog 86 from the menu (from_script 0),
// with a fresh seed offered; the settings as they are from a script (1).
void blobs_run(uint8_t from_script);
// Dialog 86 on `settings`: true for OK with them stored (a seed of 0 made
// 0x1234567); Cancel leaves them as they were.
bool blobs_settings_dialog(BlobSettings* settings);
// Records token 60 (26 bytes) with the settings.
void blobs_record(const BlobSettings& settings);
// The script handler of "blobs".
uint8_t blobs_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                      int16_t keyword_flag);
// Binds the routine "blobs_dialog".
void bind_blobs_commands();

// The script command "blobs" (token 60): the count, the two sizes as 32-bit
// floats and the subsample; the longer forms add the method, then the seed.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/blobs.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "toolkit/random.h"

namespace {

// These parameter numbers are used only by the describe case of blobs_command. The method has none
// here, because it is described by its menu instead.
constexpr int16_t kBlobsCountParam = 8;
constexpr int16_t kBlobsMinimumParam = 9;
constexpr int16_t kBlobsMaximumParam = 10;
constexpr int16_t kBlobsSubsampleParam = 11;
constexpr int16_t kBlobsSeedParam = 246;
// Where the items stand in the payload.
constexpr int32_t kMinimumAt = 2, kMaximumAt = 6, kSubsampleAt = 10, kMethodAt = 12, kSeedAt = 14;

// A stored token: its settings (method 1 and seed 0 when it does not carry
// them), its length and where its payload starts.
struct StoredBlobs {
    BlobSettings settings;
    int32_t length = 0;
    // blobs_command adds the kMinimumAt to kSeedAt offsets to this to locate a single value. The
    // count needs no offset, since it comes first.
    int32_t position = 0;
};

bool blobs_read(Session* session, const ScriptToken& header, StoredBlobs* out)
{
    // The length alone tells which of the three layouts was stored. With any other length the
    // payload is skipped rather than interpreted.
    if (header.length != kBlobsTokenLengthShort && header.length != kBlobsTokenLengthMethod &&
        header.length != kBlobsTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    // Sized for the longest layout, so the length check above has to come before the read.
    ScriptTokenPayload<kBlobsTokenLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    out->length = header.length;
    out->position = payload.position;
    BlobSettings& s = out->settings;
    // Set before the optional items are read, so a shorter token keeps these values.
    s.method = kBlobsFillClipboard;
    s.seed = 0;
    ScriptPayloadReader& in = payload.reader;
    // Items are read in stored order and the first failure stops the chain: count at 0, sizes at 2
    // and 6, subsample at 10.
    bool ok = in.item(kItemWords16, &s.n, sizeof s.n) &&
              in.item(kItemLong32, &s.min_size, sizeof s.min_size) &&
              in.item(kItemLong32, &s.max_size, sizeof s.max_size) &&
              in.item(kItemWords16, &s.subsample, sizeof s.subsample);
    // Both longer layouts carry the method, hence >=, while only the full one carries the seed.
    if (ok && header.length >= kBlobsTokenLengthMethod)
        ok = in.item(kItemWords16, &s.method, sizeof s.method);
    if (ok && header.length == kBlobsTokenLength)
        ok = in.item(kItemInt32, &s.seed, sizeof s.seed);
    return ok && payload.whole();
}

// Writes the items in the order blobs_read expects. The length picks the layout: for a shorter one
// the comparison is already true, so the optional item is left out without counting as a failure.
bool blobs_put(Session* session, const BlobSettings& s, int32_t length)
{
    ScriptTokenSink sink(session);
    return sink.header(kBlobsToken, 0, length) && sink.word(s.n) &&
           sink.put(&s.min_size, sizeof s.min_size, kItemLong32) &&
           sink.put(&s.max_size, sizeof s.max_size, kItemLong32) && sink.word(s.subsample) &&
           (length < kBlobsTokenLengthMethod || sink.word(s.method)) &&
           (length < kBlobsTokenLength || sink.put(&s.seed, sizeof s.seed, kItemInt32));
}

// The keywords must come in this fixed order, and the token is written only after the whole line
// has parsed, so a bad line stores nothing.
bool blobs_parse(const char** text, Session* session)
{
    BlobSettings s;
    double least = 0, most = 0;
    if (!script_parse_short(text, "n", &s.n, 1, kBlobsMostCount) ||
        !script_parse_double(text, "min_size", &least, kBlobsLeastTextSize, kBlobsMostSize) ||
        !script_parse_double(text, "max_size", &most, kBlobsLeastTextSize, kBlobsMostSize) ||
        !script_parse_short(text, "subsample", &s.subsample, 1, kBlobsMostSubsample))
        return false;
    s.min_size = float(least);
    s.max_size = float(most);
    s.method = kBlobsFillClipboard;
    s.seed = 0;
    if (script_try_keyword(text, "method")) {
        if (!script_parse_short(text, nullptr, &s.method, kBlobsFillClipboard, kBlobsFillCloneSource))
            return false;
        // A missing seed is accepted; only a bad value after the keyword fails. A seed can follow
        // only a method.
        if (script_try_keyword(text, "seed") && !script_parse_long(text, nullptr, &s.seed, 0, kBlobsMostSeed))
            return false;
    }
    if (!script_parse_end_of_line(text))
        return false;
    // Seed 0 stands for no seed, so "method 1 seed 0" stores the same token as "method 1". Text
    // never produces the short layout.
    return blobs_put(session, s, s.seed != 0 ? kBlobsTokenLength : kBlobsTokenLengthMethod);
}

// A played token's values brought into their ranges; false for a size that
// is not a number. A count or subsample below 1 would leave nothing to
// divide by, and a radius of 0 no inside.
bool blobs_playable(BlobSettings* s)
{
    // This must precede the clamps: NaN compares false with both bounds, so std::clamp would
    // return it unchanged.
    if (!std::isfinite(s->min_size) || !std::isfinite(s->max_size))
        return false;
    // The explicit type is needed because the literal 1 is an int and deduction would conflict. A
    // stored count of 0 plays as 1.
    s->n = std::clamp<int16_t>(s->n, 1, kBlobsMostCount);
    s->subsample = std::clamp<int16_t>(s->subsample, 1, kBlobsMostSubsample);
    s->method = std::clamp<int16_t>(s->method, kBlobsFillClipboard, kBlobsFillCloneSource);
    s->min_size = std::clamp(s->min_size, float(kBlobsLeastTextSize), float(kBlobsMostSize));
    s->max_size = std::clamp(s->max_size, float(kBlobsLeastTextSize), float(kBlobsMostSize));
    return true;
}

} // namespace

// Uses the full layout even when the seed is 0, unlike blobs_parse.
void blobs_record(const BlobSettings& settings)
{
    (void)blobs_put(nullptr, settings, kBlobsTokenLength);
}

uint8_t blobs_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                      int16_t)
{
    StoredBlobs stored;
    // A reference, so it shows whatever blobs_read fills in later.
    const BlobSettings& s = stored.settings;
    switch (operation) {
    case kScriptOpRegister:
        // One handler serves both the keyword and the token; the operation tells the calls apart.
        register_script_keyword("blobs", blobs_command);
        register_script_token(kBlobsToken, blobs_command, kBlobsTokenFlags);
        return 1;
    case kScriptOpParseText:
        return blobs_parse(context.text, session);
    case kScriptOpPrintText: {
        if (!blobs_read(session, *header, &stored))
            return 0;
        char line[160];
        // The method is printed even for a short token, so its text parses back into the longer
        // layout. Sizes are rounded to five decimals: 2.5 prints as 2.50000, padded to ten
        // characters.
        if (s.seed != 0)
            std::snprintf(line, sizeof line,
                          "blobs n %d min_size %10.5f max_size %10.5f subsample %d method %d seed %ld\n", s.n,
                          double(s.min_size), double(s.max_size), s.subsample, s.method, long(s.seed));
        else
            std::snprintf(line, sizeof line,
                          "blobs n %d min_size %10.5f max_size %10.5f subsample %d method %d\n", s.n,
                          double(s.min_size), double(s.max_size), s.subsample, s.method);
        return print_text(line);
    }
    case kScriptOpExecute:
        // The clamping changes only this local copy, so printing the token still shows its stored
        // values.
        if (!blobs_read(session, *header, &stored) || !blobs_playable(&stored.settings))
            return 0;
        // Seed 0 asks for a fresh seed at each play, while any other value is used as stored.
        if (stored.settings.seed == 0)
            stored.settings.seed = random_next();
        // blobs_run takes no settings as an argument, so they must be in place before the call.
        blob_settings() = stored.settings;
        blobs_run(1);
        return 1;
    case kScriptOpDescribe:
        if (!blobs_read(session, *header, &stored))
            return 0;
        describe_param_short_range(kBlobsCountParam, stored.position, 1, kBlobsMostCount);
        describe_param_float(kBlobsMinimumParam, stored.position + kMinimumAt, float(kBlobsLeastSize),
                             float(kBlobsMostSize));
        describe_param_float(kBlobsMaximumParam, stored.position + kMaximumAt, float(kBlobsLeastSize),
                             float(kBlobsMostSize));
        describe_param_short_range(kBlobsSubsampleParam, stored.position + kSubsampleAt, 1,
                                   kBlobsMostSubsample);
        // Only values the token carries are described; in a shorter one these offsets would fall
        // past its payload.
        if (stored.length >= kBlobsTokenLengthMethod)
            describe_param_menu_choice(kBlobsMethodMenu, stored.position + kMethodAt, 0);
        if (stored.length == kBlobsTokenLength)
            describe_param_long_range(kBlobsSeedParam, stored.position + kSeedAt, 0, kBlobsMostSeed);
        return 1;
    }
    // Operations without a case of their own end here and report success.
    return 1;
}

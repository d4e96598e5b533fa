// The colour correction tables, their lookups and the engine that applies
// them to the front picture.
#include "color/color_tables.h"

#include <cstring>
#include <memory>
#include <new>

#include "color/color_tables_lookup.h"
#include "effects/effect_frame.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace {

// Owns the single block of correction tables and its identity flag, and runs the front picture
// through them. alloc_color_tables has to succeed first; until then the apply functions do nothing
// or return false. Callers edit the block through the pointer from color_correction_tables, so
// they must clear or update the flag themselves. apply_color_tables makes a widened copy of the
// tables, and run_effect_frame hands that copy to color_tables_row with the pixels.
ColorCorrectionTables* g_color_tables = nullptr;
bool g_color_tables_identity = true;

bool tables_are_identity(const ColorCorrectionTables& tables)
{
    for (size_t i = 0; i < kColorTableEntries; ++i)
        if (tables.red[i] != i || tables.green[i] != i || tables.blue[i] != i || tables.alpha[i] != i)
            return false;
    return true;
}

// The row operation of the engine: what the current channel holds goes
// through its table.
void color_tables_row(void* context, uint32_t* pixels, int32_t count, int32_t, int32_t,
                      EffectFrameTarget target)
{
    // The context is the lookup owned by apply_color_tables, which outlives the run. Source and
    // destination are the same row, so pixels change in place.
    const auto& lookup = *static_cast<const ColorTablesLookup*>(context);
    switch (target) {
    case EffectFrameTarget::kColor:
    case EffectFrameTarget::kMask: // the values ride in the blue byte
        color_tables_lookup_rgb(lookup, pixels, pixels, count);
        return;
    case EffectFrameTarget::kTransparency:
        color_tables_lookup_alpha(lookup, pixels, pixels, count);
        return;
    }
}

} // namespace

ColorCorrectionTables* color_correction_tables()
{
    return g_color_tables;
}

bool color_tables_identity()
{
    return g_color_tables_identity;
}

void clear_color_tables_identity()
{
    g_color_tables_identity = false;
}

void update_color_tables_identity()
{
    // No block counts as identity, since there is nothing to map through.
    g_color_tables_identity = g_color_tables == nullptr || tables_are_identity(*g_color_tables);
}

bool alloc_color_tables()
{
    if (g_color_tables != nullptr)
        return true;
    g_color_tables = reinterpret_cast<ColorCorrectionTables*>(OktNewPtr(sizeof(ColorCorrectionTables)));
    if (g_color_tables == nullptr)
        return false;
    // Fills the new block before any caller can read it, and sets the flag to match.
    identity_color_tables();
    return true;
}

void identity_color_tables()
{
    g_color_tables_identity = true;
    if (g_color_tables == nullptr)
        return;
    for (size_t i = 0; i < kColorTableEntries; ++i)
        g_color_tables->alpha[i] = uint8_t(i);
    std::memcpy(g_color_tables->red, g_color_tables->alpha, kColorTableEntries);
    std::memcpy(g_color_tables->green, g_color_tables->alpha, kColorTableEntries);
    std::memcpy(g_color_tables->blue, g_color_tables->alpha, kColorTableEntries);
}

void apply_color_tables_rgb_scalar(const ColorCorrectionTables& tables, const uint32_t* src, uint32_t* dst,
                                   int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        // Pixel 00102030 reads red[0x10], green[0x20] and blue[0x30]. The source word was copied
        // to p first, so working in place is fine.
        dst[i] = (dst[i] & 0xFF000000u) | uint32_t(tables.red[(p >> 16) & 0xFF]) << 16 |
                 uint32_t(tables.green[(p >> 8) & 0xFF]) << 8 | tables.blue[p & 0xFF];
    }
}

void apply_color_tables_rgb(const uint32_t* src, uint32_t* dst, int32_t count)
{
    if (g_color_tables != nullptr)
        apply_color_tables_rgb_scalar(*g_color_tables, src, dst, count);
}

void apply_color_table_alpha(const uint32_t* src, uint32_t* dst, int32_t count)
{
    if (g_color_tables == nullptr)
        return;
    // The unsigned shift leaves 0 to 255, always a valid index.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = (dst[i] & 0x00FFFFFFu) | uint32_t(g_color_tables->alpha[src[i] >> 24]) << 24;
}

bool apply_color_tables(int16_t label)
{
    if (g_front_document == nullptr || g_color_tables == nullptr)
        return false;
    // Clears a cancel left from earlier work, so that it is not taken for one in this run.
    user_cancelled = 0;
    // The tables widened once for the whole run.
    const std::unique_ptr<ColorTablesLookup> lookup(new (std::nothrow) ColorTablesLookup);
    if (!lookup) {
        alert_message(kColorTablesNoMemory);
        return false;
    }
    // The run works from this copy, so it has to be prepared after the last edit to the tables.
    prepare_color_tables_lookup(*g_color_tables, lookup.get());
    // Any result other than kDone is reported as false.
    return run_effect_frame(label, kColorTablesProgressTitle, &color_tables_row, lookup.get(),
                            EffectFrameCommit::kAsk, nullptr) == EffectFrameResult::kDone;
}

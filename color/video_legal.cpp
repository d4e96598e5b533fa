#include "color/video_legal.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/okt_fixmath.h"
#include "toolkit/fixed_math.h"

namespace {

VideoLegalTables g_video_tables;

struct VideoSystem {
    double matrix[kVideoLegalTableCount]; // in table order
    double gamma;
    double setup; // percent of black set-up
};

constexpr VideoSystem kNtsc = {
    {0.2989, 0.5866, 0.1144, 0.5959, -0.2741, -0.3218, 0.2113, -0.5227, 0.3113}, 2.2, 7.5};
constexpr VideoSystem kPal = {
    {0.2989, 0.5866, 0.1144, -0.1473, -0.2891, 0.4364, 0.6149, -0.5145, -0.1004}, 2.8, 0.0};

// First estimates of 16 x sqrt(q) for q = 64..255, the top byte of the
// normalised argument.
constexpr uint8_t kSqrtEstimates[192] = {
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 139, 140, 141, 142, 143, 144, 145, 146,
    147, 147, 148, 149, 150, 151, 152, 153, 153, 154, 155, 156, 157, 158, 158, 159, 160, 161, 162, 162,
    163, 164, 165, 165, 166, 167, 168, 168, 169, 170, 171, 171, 172, 173, 174, 174, 175, 176, 177, 177,
    178, 179, 179, 180, 181, 182, 182, 183, 184, 184, 185, 186, 186, 187, 188, 188, 189, 190, 191, 191,
    192, 193, 193, 194, 194, 195, 196, 196, 197, 198, 198, 199, 200, 200, 201, 202, 202, 203, 203, 204,
    205, 205, 206, 207, 207, 208, 208, 209, 210, 210, 211, 211, 212, 213, 213, 214, 214, 215, 216, 216,
    217, 217, 218, 219, 219, 220, 220, 221, 222, 222, 223, 223, 224, 224, 225, 226, 226, 227, 227, 228,
    228, 229, 229, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 237, 237, 238, 238, 239,
    239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 245, 245, 246, 246, 247, 247, 248, 248, 249, 249,
    250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255,
};

// Scales the three colour bytes by a 16.16 factor below 1.0, rounding; the
// top byte is kept.
uint32_t scale_video_pixel(uint32_t pixel, OktFixed factor)
{
    const auto scaled = [factor](uint32_t channel) {
        return uint32_t((int64_t(channel) * factor + 0x8000) >> 16) & 0xFF;
    };
    return (pixel & 0xFF000000) | scaled((pixel >> 16) & 0xFF) << 16 | scaled((pixel >> 8) & 0xFF) << 8 |
           scaled(pixel & 0xFF);
}

// (limit / v)^gamma for a v above the limit; `against_c` picks the half of
// the cache. Every factor is above 0 (limit / v is far above the power's
// floor), so 0 marks one not yet worked out.
OktFixed video_scale_factor(VideoLegalTables& tables, int32_t v, int32_t limit, bool against_c)
{
    if (v >= kVideoLegalScaleCache)
        return fixed_pow(OktFixDiv(limit, v), tables.gamma16);
    OktFixed& slot = tables.scale_cache[(against_c ? kVideoLegalScaleCache : 0) + v];
    if (slot == 0)
        slot = fixed_pow(OktFixDiv(limit, v), tables.gamma16);
    return slot;
}

} // namespace

const VideoLegalTables& video_legal_tables()
{
    return g_video_tables;
}

bool video_legal_tables_alloc()
{
    video_legal_tables_free();
    int16_t* block = new (std::nothrow) int16_t[kVideoLegalTableCount * kVideoLegalTableSize]();
    OktFixed* cache = new (std::nothrow) OktFixed[2 * kVideoLegalScaleCache]();
    if (block == nullptr || cache == nullptr) {
        delete[] block;
        delete[] cache;
        return false;
    }
    g_video_tables.block = block;
    g_video_tables.scale_cache = cache;
    for (int32_t t = 0; t < kVideoLegalTableCount; ++t)
        g_video_tables.table[t] = block + t * kVideoLegalTableSize;
    return true;
}

void video_legal_tables_free()
{
    delete[] g_video_tables.block;
    delete[] g_video_tables.scale_cache;
    g_video_tables = VideoLegalTables{};
}

void build_video_legal_tables(int16_t system)
{
    if (g_video_tables.block == nullptr)
        return;
    const VideoSystem& chosen = system == kVideoSystemPal ? kPal : kNtsc;
    g_video_tables.gamma16 = OktFixed(std::lround(chosen.gamma * 65536.0));
    for (int32_t j = 0; j < kVideoLegalTableSize; ++j) {
        const double encoded = std::pow(j / 255.0, 1.0 / chosen.gamma);
        for (int32_t t = 0; t < kVideoLegalTableCount; ++t)
            g_video_tables.table[t][j] = int16_t(encoded * 8192.0 * chosen.matrix[t]);
    }
    g_video_tables.limit_c = int16_t(409600.0 / (100.0 - chosen.setup));
    g_video_tables.limit_c_squared = int32_t(g_video_tables.limit_c) * g_video_tables.limit_c;
    g_video_tables.limit_l = int16_t((120.0 - chosen.setup) * 8192.0 / (100.0 - chosen.setup));
    std::memset(g_video_tables.scale_cache, 0, 2 * kVideoLegalScaleCache * sizeof(OktFixed));
}

void apply_channel_tables(const uint32_t* source, uint32_t* destination, int32_t count)
{
    VideoLegalTables& tables = g_video_tables;
    if (tables.block == nullptr)
        return;
    const int16_t* const* t = tables.table;
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t pixel = source[x];
        const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        const int16_t y = int16_t(t[kTableYRed][r] + t[kTableYGreen][g] + t[kTableYBlue][b]);
        const int16_t c1 = int16_t(t[kTableC1Red][r] + t[kTableC1Green][g] + t[kTableC1Blue][b]);
        const int16_t c2 = int16_t(t[kTableC2Red][r] + t[kTableC2Green][g] + t[kTableC2Blue][b]);
        const int32_t chroma = int32_t(c1) * c1 + int32_t(c2) * c2;
        const int32_t headroom = int32_t(tables.limit_l) - y;
        const int32_t headroom_squared = headroom * headroom;
        int32_t v = 0, limit = 0;
        bool against_c = false;
        if (headroom_squared < tables.limit_c_squared) {
            // Near the top the luminance and the chroma swing together must
            // stay under L.
            if (chroma <= headroom_squared) {
                destination[x] = pixel;
                continue;
            }
            v = y + integer_sqrt(chroma);
            limit = tables.limit_l;
        } else {
            if (chroma <= tables.limit_c_squared) {
                destination[x] = pixel;
                continue;
            }
            v = integer_sqrt(chroma);
            limit = tables.limit_c;
            against_c = true;
        }
        if (v > limit)
            destination[x] = scale_video_pixel(pixel, video_scale_factor(tables, v, limit, against_c));
        else
            destination[x] = pixel;
    }
}

uint16_t integer_sqrt(int32_t v)
{
    if (v <= 0)
        return 0;
    // Two bits at a time until one of the top two is set: half the leading
    // zeros, rounded down.
    const int32_t shifts = std::countl_zero(uint32_t(v)) / 2;
    const uint32_t shifted = uint32_t(v) << (2 * shifts);
    const int32_t estimate = kSqrtEstimates[(shifted >> 24) - 64];
    const int32_t r = (estimate << 8) >> shifts;
    // r is at most 255 << 8, so half of r^2 - v fits 32 bits and the step
    // needs one narrow division.
    const int32_t half = int32_t((int64_t(r) * r - v) / 2);
    return uint16_t(r - half / r);
}

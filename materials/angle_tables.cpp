// materials/angle_tables.cpp: the arctangent and secant tables and the angle
// and length lookups built on them.
#include "materials/angle_tables.h"

#include <array>
#include <cstdlib>

#include "platform/okt_fixmath.h"

namespace {

constexpr int32_t kTableScale = 4096;      // arctangent table steps per unit ratio
constexpr int32_t kEighthTurnStep = 51472; // pi / 4 in 16.16
constexpr OktFract kOneFract = 0x40000000; // 1.0 in 2.30

struct AngleTables {
    std::array<uint16_t, kArctangentEntries> arctangent{};
    std::array<uint16_t, kSecantEntries> secant{};

    AngleTables()
    {
        for (int32_t i = 0; i < kArctangentEntries; ++i)
            arctangent[size_t(i)] = uint16_t(OktFixDiv(OktFixATan2(kTableScale, i), kTwoPiFixed));
        // i steps of pi / 32768: i x (pi / 4) / 8192 in 16.16. One over the
        // cosine is 1.0 to 1.414 in 16.16; its low 16 bits are the part above 1.
        for (int32_t i = 0; i < kSecantEntries; ++i) {
            const OktFract cosine = OktFracCos(OktFixed((int64_t(i) * kEighthTurnStep) >> 13));
            secant[size_t(i)] = uint16_t(OktFixDiv(kOneFract, cosine) & 0xFFFF);
        }
    }
};

const AngleTables& tables()
{
    static const AngleTables built;
    return built;
}

// Fills the length factors while the program starts.
const bool g_length_factors_filled = [] {
    const AngleTables& t = tables();
    for (size_t i = 0; i < size_t(kArctangentEntries); ++i)
        angle_tables_detail::length_factors[i] = 0x10000u + t.secant[t.arctangent[i]];
    return true;
}();

} // namespace

uint32_t angle_tables_detail::length_factors[kArctangentEntries];

const uint16_t* arctangent_table()
{
    return tables().arctangent.data();
}

const uint16_t* secant_table()
{
    return tables().secant.data();
}

uint16_t fixed_atan2(int16_t dy, int16_t dx)
{
    if (dx == 0)
        return dy > 0 ? 0x4000 : dy < 0 ? 0xC000 : 0;
    if (dy == 0)
        return dx > 0 ? 0 : 0x8000;
    const int32_t ax = std::abs(int32_t(dx)), ay = std::abs(int32_t(dy));
    const uint16_t* atan = tables().arctangent.data();
    // The angle within the first quadrant, from the smaller over the larger.
    const int32_t first =
        ay <= ax ? atan[angle_ratio_index(ay, ax)] : 0x4000 - atan[angle_ratio_index(ax, ay)];
    int32_t angle = 0;
    if (dx > 0)
        angle = dy > 0 ? first : 0x10000 - first;
    else
        angle = dy > 0 ? 0x8000 - first : 0x8000 + first;
    return uint16_t(angle & 0xFFFF);
}

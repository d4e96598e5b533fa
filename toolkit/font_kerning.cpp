#include "toolkit/font_kerning.h"

#include "toolkit/qz_font.h"

#include "platform/plat_fonts.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kPairEm = 2048.0f;

bool pair_before(const QZKerningPair& a, const QZKerningPair& b)
{
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

} // namespace

TQZKerning::TQZKerning(TQZFont& font)
    : font_(&font), baseAmount_(font.BaseKerning()), faceName_(font.FaceName()),
      weight_(font.CreationWeight()), italic_(font.IsItalic())
{
}

bool TQZKerning::IsFor(const TQZFont& font) const
{
    return font.CreationWeight() == weight_ && font.IsItalic() == italic_ &&
           font.FaceName().IsEqual(faceName_);
}

float WinKerning::PairValue(uint16_t first, uint16_t second)
{
    if (first == 0 && second == 0)
        return baseAmount_;
    if (!loaded_)
        LoadPairs();
    const QZKerningPair key{first, second, 0};
    const QZKerningPair* found = std::lower_bound(pairs_.begin(), pairs_.end(), key, pair_before);
    if (found != pairs_.end() && found->first == first && found->second == second)
        return float(found->amount) / kPairEm + baseAmount_;
    return baseAmount_;
}

// Reads the pairs once; a face that cannot be had, or that has no pairs,
// leaves the table empty and loaded, so every pair answers the base amount.
void WinKerning::LoadPairs()
{
    loaded_ = true;
    std::vector<PlatKerningPair> pairs;
    if (!plat_kerning_pairs(font_->SystemFace(), &pairs) || pairs.empty() ||
        !pairs_.SetCapacity(uint32_t(pairs.size())))
        return;
    for (const PlatKerningPair& pair : pairs)
        pairs_.Append(QZKerningPair{pair.first, pair.second, pair.amount});
    // Sorted for a binary search; a stable sort keeps the first of a repeated pair first, the
    // one a scan in the system's order would answer.
    std::stable_sort(pairs_.begin(), pairs_.end(), pair_before);
}

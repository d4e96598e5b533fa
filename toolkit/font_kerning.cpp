#include "toolkit/font_kerning.h"

#include "toolkit/qz_font.h"

#include "platform/plat_fonts.h"

#include <vector>

namespace {

constexpr float kPairEm = 2048.0f;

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
    for (const QZKerningPair& pair : pairs_) {
        if (pair.first == first && pair.second == second)
            return float(pair.amount) / kPairEm + baseAmount_;
    }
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
}

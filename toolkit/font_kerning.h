// toolkit/font_kerning.h: a font's kerning table.
//
// A font makes its table at its first kerning query. The table answers pairs
// in em units: the pair's amount plus the font's base kerning. It was made for
// one face, weight and italic flag and answers only for them; the font makes
// a new one when those change. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/growable_array.h"
#include "toolkit/qz_string.h"

class TQZFont;

class TQZKerning {
  public:
    virtual ~TQZKerning() = default;                              // 0
    virtual float PairValue(uint16_t first, uint16_t second) = 0; // 1

    // True while the font still has the face, weight and italic flag the
    // table was made for.
    bool IsFor(const TQZFont& font) const;

  protected:
    explicit TQZKerning(TQZFont& font);

    bool loaded_ = false;
    TQZFont* font_; // the owner; not counted
    float baseAmount_ = 0.0f;

  private:
    TQZDynamicString faceName_;
    int32_t weight_ = 0;
    bool italic_ = false;
};

// One kerning pair as the system reports it, in units of a 2048-unit em.
struct QZKerningPair {
    uint16_t first = 0, second = 0;
    int32_t amount = 0;
};
static_assert(sizeof(QZKerningPair) == 8);

// The table over the system's fonts: the pairs are read once, at the first
// query that is not (0, 0), and searched; a pair the system repeats answers
// its first amount.
class WinKerning final : public TQZKerning {
  public:
    explicit WinKerning(TQZFont& font) : TQZKerning(font) {}
    float PairValue(uint16_t first, uint16_t second) override;

  private:
    void LoadPairs();

    GrowableArray<QZKerningPair> pairs_;
};

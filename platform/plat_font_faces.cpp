// Design faces: asked for by face name, weight and slant, read unhinted in
// font units. Faces stay open for the process's life, a few at a time.
#include "platform/plat_codepage.h"
#include "platform/plat_fonts.h"
#include "platform/plat_fonts_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include FT_OUTLINE_H

namespace {

using plat_fonts_internal::PatternPtr;

// Faces kept open at once; a new one beyond this closes the oldest.
constexpr size_t kMaxOpenFaces = 16;
// Kerning amounts are given in the units of an em this large.
constexpr int64_t kKerningEm = 2048;
constexpr uint16_t kSystemSetSize = 256;

struct OpenFace {
    std::string family; // UTF-8, as asked
    int32_t weight = 0;
    bool italic = false;
    FT_Face ft = nullptr; // null: no face of that family
};

class DesignFaces {
  public:
    DesignFaces();
    ~DesignFaces();
    DesignFaces(const DesignFaces&) = delete;
    DesignFaces& operator=(const DesignFaces&) = delete;

    bool started() const { return library_ != nullptr; }
    // The open face a request names, or null.
    FT_Face face(const PlatFaceRequest& request);

  private:
    FT_Face open(const std::string& family, int32_t weight, bool italic) const;

    FT_Library library_ = nullptr;
    std::vector<OpenFace> faces_;
    size_t next_victim_ = 0;
};

DesignFaces::DesignFaces()
{
    if (!FcInit() || FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
}

DesignFaces::~DesignFaces()
{
    for (OpenFace& face : faces_) {
        if (face.ft)
            FT_Done_Face(face.ft);
    }
    if (library_)
        FT_Done_FreeType(library_);
}

FT_Face DesignFaces::face(const PlatFaceRequest& request)
{
    std::string family;
    if (!library_ || !request.face_name ||
        !plat_system_to_utf8(request.face_name, std::char_traits<char>::length(request.face_name), &family))
        return nullptr;
    for (const OpenFace& face : faces_) {
        if (face.weight == request.weight && face.italic == request.italic && face.family == family)
            return face.ft;
    }
    // A request that finds nothing is remembered too, so it is not retried per call.
    OpenFace fresh{family, request.weight, request.italic, open(family, request.weight, request.italic)};
    if (faces_.size() < kMaxOpenFaces) {
        faces_.push_back(std::move(fresh));
        return faces_.back().ft;
    }
    OpenFace& victim = faces_[next_victim_];
    next_victim_ = (next_victim_ + 1) % kMaxOpenFaces;
    if (victim.ft)
        FT_Done_Face(victim.ft);
    victim = std::move(fresh);
    return victim.ft;
}

bool has_family(FcPattern* pattern, const std::string& family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
            return true;
    }
    return false;
}

FT_Face DesignFaces::open(const std::string& family, int32_t weight, bool italic) const
{
    PatternPtr pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    FcChar8* file = nullptr;
    // fontconfig always offers some font; one of another family is not this face.
    if (!match || !has_family(match.get(), family) ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return nullptr;
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index); // absent: the file's first face
    FT_Face face = nullptr;
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

DesignFaces& design_faces()
{
    static DesignFaces faces;
    return faces;
}

// The glyph of a system-set code; 0, the missing glyph, above the set.
FT_UInt glyph_index(FT_Face face, uint16_t code)
{
    return code < kSystemSetSize ? FT_Get_Char_Index(face, plat_cp1252_to_unicode(uint8_t(code))) : 0;
}

// A font-unit coordinate as 16.16, kept within the 16-bit range the form holds.
int32_t to_fixed(FT_Pos units)
{
    return int32_t(std::clamp<FT_Pos>(units, INT16_MIN, INT16_MAX)) * 65536;
}

PlatFixedPoint fixed_point(const FT_Vector& v)
{
    return PlatFixedPoint{to_fixed(v.x), to_fixed(v.y)};
}

PlatFixedPoint midpoint(PlatFixedPoint a, PlatFixedPoint b)
{
    return PlatFixedPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

// Builds one contour's records from FreeType's points, the way the system's
// native outlines group them: runs of lines, quadratic splines (controls then
// an end), cubic curves (two controls and an end each).
class ContourBuilder {
  public:
    explicit ContourBuilder(PlatOutlineContour& contour) : contour_(contour) {}

    void on_point(PlatFixedPoint p)
    {
        if (!pending_.empty()) {
            finish_curve(p);
            return;
        }
        record_of(PlatCurveKind::kLine).points.push_back(p);
    }
    void control(PlatFixedPoint p, PlatCurveKind kind)
    {
        if (!pending_.empty() && pending_kind_ != kind)
            pending_.clear(); // a malformed mix: the stray controls are dropped
        pending_kind_ = kind;
        pending_.push_back(p);
    }
    // Ends the contour: controls still open curve back to the start.
    void finish()
    {
        if (!pending_.empty())
            finish_curve(contour_.start);
    }

  private:
    void finish_curve(PlatFixedPoint end)
    {
        if (pending_kind_ == PlatCurveKind::kCubic && pending_.size() != 2) {
            pending_.clear(); // not a cubic piece: reach the end with a line
            on_point(end);
            return;
        }
        PlatOutlineRecord& record = record_of(pending_kind_);
        record.points.insert(record.points.end(), pending_.begin(), pending_.end());
        record.points.push_back(end);
        pending_.clear();
    }
    // The last record when it is of this kind and may grow, else a new one.
    // A quadratic record ends at an on-curve point, so it never grows.
    PlatOutlineRecord& record_of(PlatCurveKind kind)
    {
        auto& records = contour_.records;
        if (records.empty() || records.back().kind != kind || kind == PlatCurveKind::kQuadratic)
            records.push_back(PlatOutlineRecord{kind, {}});
        return records.back();
    }

    PlatOutlineContour& contour_;
    std::vector<PlatFixedPoint> pending_;
    PlatCurveKind pending_kind_ = PlatCurveKind::kLine;
};

PlatOutlineContour build_contour(const FT_Outline& outline, int first, int last)
{
    const int n = last - first + 1;
    auto tag_of = [&](int i) { return FT_CURVE_TAG(outline.tags[first + i]); };
    auto point_of = [&](int i) { return fixed_point(outline.points[first + i]); };
    int start = 0;
    while (start < n && tag_of(start) != FT_CURVE_TAG_ON)
        ++start;
    PlatOutlineContour contour;
    // A contour of quadratic controls only starts between its last and first.
    const bool all_controls = start == n;
    contour.start = all_controls ? midpoint(point_of(n - 1), point_of(0)) : point_of(start);
    ContourBuilder builder(contour);
    const int first_after = all_controls ? 0 : start + 1;
    const int points_after = all_controls ? n : n - 1;
    for (int k = 0; k < points_after; ++k) {
        const int i = (first_after + k) % n;
        switch (tag_of(i)) {
        case FT_CURVE_TAG_ON:
            builder.on_point(point_of(i));
            break;
        case FT_CURVE_TAG_CONIC:
            builder.control(point_of(i), PlatCurveKind::kQuadratic);
            break;
        case FT_CURVE_TAG_CUBIC:
            builder.control(point_of(i), PlatCurveKind::kCubic);
            break;
        }
    }
    builder.finish();
    // The system leaves the closing line implicit: a run that returns to the
    // start drops that last point, and the contour closes with a line instead.
    auto& records = contour.records;
    if (!records.empty() && records.back().kind == PlatCurveKind::kLine &&
        records.back().points.back() == contour.start) {
        records.back().points.pop_back();
        if (records.back().points.empty())
            records.pop_back();
    }
    return contour;
}

} // namespace

const char* plat_gui_face_name()
{
    // The family every framework font is drawn with (okt_fonts).
    return "DejaVu Sans";
}

PlatOutlineStatus plat_glyph_outline(const PlatFaceRequest& request, uint16_t code, PlatGlyphOutline* out)
{
    if (!design_faces().started())
        return PlatOutlineStatus::kNoFontSystem;
    FT_Face face = design_faces().face(request);
    if (!face)
        return PlatOutlineStatus::kNoFont;
    constexpr FT_Int32 kUnscaled = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, glyph_index(face, code), kUnscaled) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return PlatOutlineStatus::kNoGlyph;
    const FT_Outline& outline = face->glyph->outline;
    PlatGlyphOutline result;
    result.em_square = face->units_per_EM;
    result.advance_x = int32_t(face->glyph->advance.x);
    result.advance_y = int32_t(face->glyph->advance.y);
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last >= first)
            result.contours.push_back(build_contour(outline, first, last));
        first = last + 1;
    }
    *out = std::move(result);
    return PlatOutlineStatus::kOk;
}

bool plat_kerning_pairs(const PlatFaceRequest& request, std::vector<PlatKerningPair>* pairs)
{
    pairs->clear();
    FT_Face face = design_faces().face(request);
    if (!face)
        return false;
    if (!FT_HAS_KERNING(face) || face->units_per_EM == 0)
        return true;
    std::array<FT_UInt, kSystemSetSize> glyphs{};
    for (uint16_t c = 0; c < kSystemSetSize; ++c)
        glyphs[c] = glyph_index(face, c);
    const int64_t em = face->units_per_EM;
    for (uint16_t first = 0; first < kSystemSetSize; ++first) {
        for (uint16_t second = 0; second < kSystemSetSize; ++second) {
            FT_Vector kern{};
            if (glyphs[first] == 0 || glyphs[second] == 0 ||
                FT_Get_Kerning(face, glyphs[first], glyphs[second], FT_KERNING_UNSCALED, &kern) != 0 ||
                kern.x == 0)
                continue;
            const int32_t amount = int32_t(std::lround(double(kern.x) * double(kKerningEm) / double(em)));
            pairs->push_back(PlatKerningPair{first, second, amount});
        }
    }
    return true;
}

bool plat_face_metrics(const PlatFaceRequest& request, int32_t pixel_size, PlatFontMetrics* metrics)
{
    FT_Face face = design_faces().face(request);
    if (!face || pixel_size < 1 || pixel_size > kPlatMaxPixelSize ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size)) != 0)
        return false;
    *metrics = plat_fonts_internal::size_metrics(face);
    return true;
}

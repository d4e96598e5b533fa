// Design faces: asked for by face name, weight and slant, read unhinted in
// font units. The faces asked for last stay open; a new one closes the oldest.
#include "platform/plat_codepage.h"
#include "platform/plat_font_contours.h"
#include "platform/plat_fonts.h"
#include "platform/plat_fonts_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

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
    DesignFaces() = default;
    ~DesignFaces();
    DesignFaces(const DesignFaces&) = delete;
    DesignFaces& operator=(const DesignFaces&) = delete;

    bool started() const { return library_.get() != nullptr; }
    // The open face a request names, or null.
    FT_Face face(const PlatFaceRequest& request);

  private:
    // The open face of a request, opened (or its absence remembered) when new.
    FT_Face Find(const PlatFaceRequest& request);
    FT_Face open(const std::string& family, int32_t weight, bool italic) const;

    plat_fonts_internal::FreeTypeLibrary library_; // get() null when fontconfig or FreeType failed to start
    std::vector<OpenFace> faces_;
    // The last request as given and its answer, which stays open until a later request.
    std::string last_name_;
    int32_t last_weight_ = 0;
    bool last_italic_ = false;
    bool has_last_ = false;
    FT_Face last_face_ = nullptr;
    size_t next_victim_ = 0;
};

DesignFaces::~DesignFaces()
{
    for (OpenFace& face : faces_) {
        if (face.ft)
            FT_Done_Face(face.ft);
    }
}

FT_Face DesignFaces::face(const PlatFaceRequest& request)
{
    if (!library_.get() || !request.face_name)
        return nullptr;
    // A glyph at a time asks for the same face over and over.
    if (has_last_ && request.weight == last_weight_ && request.italic == last_italic_ &&
        last_name_ == request.face_name)
        return last_face_;
    FT_Face found = Find(request);
    last_name_ = request.face_name;
    last_weight_ = request.weight;
    last_italic_ = request.italic;
    last_face_ = found;
    has_last_ = true;
    return found;
}

FT_Face DesignFaces::Find(const PlatFaceRequest& request)
{
    std::string family;
    if (!plat_system_to_utf8(request.face_name, std::char_traits<char>::length(request.face_name), &family))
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
    if (FT_New_Face(library_.get(), reinterpret_cast<const char*>(file), index, &face) != 0)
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

// One contour's points, first..last, with their kinds, built into `into`.
void contour_of(const FT_Outline& outline, int first, int last, PlatOutlineContour* into)
{
    static std::vector<PlatTaggedPoint> points; // reused: the faces are the interface thread's
    points.clear();
    for (int i = first; i <= last; ++i) {
        const FT_Vector& v = outline.points[i];
        switch (FT_CURVE_TAG(outline.tags[i])) {
        case FT_CURVE_TAG_CONIC:
            points.push_back(PlatTaggedPoint{v.x, v.y, PlatPointKind::kQuadraticControl});
            break;
        case FT_CURVE_TAG_CUBIC:
            points.push_back(PlatTaggedPoint{v.x, v.y, PlatPointKind::kCubicControl});
            break;
        default:
            points.push_back(PlatTaggedPoint{v.x, v.y, PlatPointKind::kOnCurve});
            break;
        }
    }
    plat_build_contour(points, into);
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
    out->em_square = face->units_per_EM;
    out->advance_x = int32_t(face->glyph->advance.x);
    out->advance_y = int32_t(face->glyph->advance.y);
    // The caller's contours are rebuilt in place, so that a reused outline costs no blocks.
    size_t used = 0;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last >= first) {
            if (used == out->contours.size())
                out->contours.emplace_back();
            contour_of(outline, first, last, &out->contours[used++]);
        }
        first = last + 1;
    }
    out->contours.resize(used);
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

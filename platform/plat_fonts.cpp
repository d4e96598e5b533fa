#include "platform/plat_fonts.h"

#include "platform/plat_codepage.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// The font's own hinter at the pixel size. Drawing must load glyphs with the
// same flags so that measured and drawn advances agree.
constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_DEFAULT;

// Distinct (face, size) advance tables kept at once; a new one beyond this
// replaces the oldest.
constexpr size_t kMaxSizeTables = 32;

constexpr int32_t kUnmeasured = -1;

using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

struct Face {
    std::string family;
    bool bold = false;
    bool italic = false;
    FT_Face ft = nullptr;      // null: no font for this request
    int32_t ft_pixel_size = 0; // the size FreeType was last set to
};

struct SizeTable {
    size_t face = 0; // index into the face list
    int32_t pixel_size = 0;
    std::array<int32_t, 256> advance{}; // per system-set byte, kUnmeasured until asked
};

class FontCache {
  public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    int32_t text_width(const PlatFontRequest& font, const uint8_t* text, size_t count);
    void refuse_next_sizes(int count) { sizes_to_refuse_ = count; }

  private:
    size_t face_index(const PlatFontRequest& font);
    FT_Face open_face(const PlatFontRequest& font) const;
    SizeTable& size_table(size_t face, int32_t pixel_size);
    bool set_size(Face& face, int32_t pixel_size);
    static int32_t glyph_advance(const Face& face, uint8_t byte);

    bool fontconfig_started_ = false;
    FT_Library library_ = nullptr; // null when fontconfig or FreeType failed to start
    std::vector<Face> faces_;
    std::vector<SizeTable> tables_;
    size_t last_table_ = 0;   // tables_ index of the last look-up
    size_t next_victim_ = 0;  // tables_ index replaced next once the list is full
    int sizes_to_refuse_ = 0; // test hook: size settings still to be refused
};

FontCache::FontCache() : fontconfig_started_(FcInit())
{
    if (!fontconfig_started_ || FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
}

FontCache::~FontCache()
{
    for (Face& face : faces_) {
        if (face.ft)
            FT_Done_Face(face.ft);
    }
    if (library_)
        FT_Done_FreeType(library_);
    // Only this cache uses fontconfig; finishing it releases the parsed configuration.
    if (fontconfig_started_)
        FcFini();
}

int32_t FontCache::text_width(const PlatFontRequest& font, const uint8_t* text, size_t count)
{
    const bool size_ok = font.pixel_size >= 1 && font.pixel_size <= kPlatMaxPixelSize;
    if (!library_ || !font.family || !size_ok || count == 0)
        return 0;
    const size_t face = face_index(font);
    if (!faces_[face].ft)
        return 0;
    SizeTable& table = size_table(face, font.pixel_size);
    int64_t sum = 0;
    bool size_set = false;
    for (size_t i = 0; i < count; ++i) {
        int32_t& advance_of_byte = table.advance[text[i]];
        if (advance_of_byte == kUnmeasured) {
            // A size FreeType refuses leaves nothing measured and nothing
            // remembered, so a later call asks again.
            if (!size_set && !set_size(faces_[face], font.pixel_size))
                return 0;
            size_set = true;
            advance_of_byte = glyph_advance(faces_[face], text[i]);
        }
        sum += advance_of_byte;
    }
    return int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

size_t FontCache::face_index(const PlatFontRequest& font)
{
    for (size_t i = 0; i < faces_.size(); ++i) {
        const Face& face = faces_[i];
        if (face.bold == font.bold && face.italic == font.italic && face.family == font.family)
            return i;
    }
    // A request that finds nothing is remembered too, so it is not retried per call.
    faces_.push_back(Face{font.family, font.bold, font.italic, open_face(font)});
    return faces_.size() - 1;
}

FT_Face FontCache::open_face(const PlatFontRequest& font) const
{
    PatternPtr pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(font.family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return nullptr;
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index); // absent: the file's first face
    FT_Face face = nullptr;
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face) != 0)
        return nullptr;
    return face;
}

SizeTable& FontCache::size_table(size_t face, int32_t pixel_size)
{
    auto matches = [&](const SizeTable& t) { return t.face == face && t.pixel_size == pixel_size; };
    if (last_table_ < tables_.size() && matches(tables_[last_table_]))
        return tables_[last_table_];
    const auto found = std::find_if(tables_.begin(), tables_.end(), matches);
    if (found != tables_.end()) {
        last_table_ = size_t(found - tables_.begin());
        return *found;
    }
    SizeTable fresh{face, pixel_size, {}};
    fresh.advance.fill(kUnmeasured);
    if (tables_.size() < kMaxSizeTables) {
        tables_.push_back(fresh);
        last_table_ = tables_.size() - 1;
    } else {
        last_table_ = next_victim_;
        next_victim_ = (next_victim_ + 1) % kMaxSizeTables;
        tables_[last_table_] = fresh;
    }
    return tables_[last_table_];
}

bool FontCache::set_size(Face& face, int32_t pixel_size)
{
    if (face.ft_pixel_size == pixel_size)
        return true;
    const bool refused = sizes_to_refuse_ > 0;
    if (refused)
        --sizes_to_refuse_;
    if (refused || FT_Set_Pixel_Sizes(face.ft, 0, FT_UInt(pixel_size)) != 0) {
        face.ft_pixel_size = 0; // the face's size is unknown now: set it afresh next time
        return false;
    }
    face.ft_pixel_size = pixel_size;
    return true;
}

// The hinted advance of one byte at the face's current size. A glyph that
// cannot be loaded measures 0, as it would draw nothing.
int32_t FontCache::glyph_advance(const Face& face, uint8_t byte)
{
    const FT_UInt glyph = FT_Get_Char_Index(face.ft, plat_cp1252_to_unicode(byte));
    if (FT_Load_Glyph(face.ft, glyph, kGlyphLoadFlags) != 0)
        return 0;
    // Hinted advances are whole pixels already; rounding only guards a font
    // whose hinter leaves a fraction.
    return int32_t((face.ft->glyph->advance.x + 32) >> 6);
}

FontCache& font_cache()
{
    static FontCache cache;
    return cache;
}

} // namespace

int32_t plat_text_width(const PlatFontRequest& font, const uint8_t* text, size_t count)
{
    return font_cache().text_width(font, text, count);
}

void plat_fonts_refuse_next_sizes(int count)
{
    font_cache().refuse_next_sizes(count);
}

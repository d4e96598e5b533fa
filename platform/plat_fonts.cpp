#include "platform/plat_fonts.h"

#include "platform/plat_codepage.h"
#include "platform/plat_fonts_internal.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace plat_fonts_internal {

namespace {

// Fontconfig's life in this process. Made inside the first font module's
// start, so it is destroyed after that module.
class FontconfigLife {
  public:
    FontconfigLife() : started_(FcInit()) {}
    ~FontconfigLife()
    {
        // Releases the parsed configuration.
        if (started_)
            FcFini();
    }
    FontconfigLife(const FontconfigLife&) = delete;
    FontconfigLife& operator=(const FontconfigLife&) = delete;
    bool started() const { return started_; }

  private:
    bool started_;
};

} // namespace

bool fontconfig_started()
{
    static FontconfigLife life;
    return life.started();
}

PlatFontMetrics size_metrics(FT_Face face)
{
    // The hinter keeps these on whole pixels; rounding outward only guards a
    // font that leaves a fraction.
    const FT_Size_Metrics& m = face->size->metrics;
    const int32_t ascent = int32_t((m.ascender + 63) >> 6);
    const int32_t descent = int32_t((-m.descender + 63) >> 6);
    const int32_t height = int32_t((m.height + 32) >> 6);
    return PlatFontMetrics{ascent, descent, int32_t((m.max_advance + 32) >> 6),
                           std::max(height - ascent - descent, 0)};
}

} // namespace plat_fonts_internal

namespace {

using plat_fonts_internal::PatternPtr;

// The font's own hinter at the pixel size. Drawing must load glyphs with the
// same flags so that measured and drawn advances agree.
constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_DEFAULT;

// Distinct (face, size) advance tables kept at once; a new one beyond this
// replaces the oldest.
constexpr size_t kMaxSizeTables = 32;

constexpr int32_t kUnmeasured = -1;

struct Face {
    std::string family;
    bool bold = false;
    bool italic = false;
    FT_Face ft = nullptr;      // null: no font for this request
    int32_t ft_pixel_size = 0; // the size FreeType was last set to
};

// A rendered glyph: its coverage rows and their place from the pen.
struct GlyphImage {
    int32_t left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage; // rows x width
};

struct SizeTable {
    size_t face = 0; // index into the face list
    int32_t pixel_size = 0;
    std::array<int32_t, 256> advance{};                    // per system-set byte, kUnmeasured until asked
    std::array<std::unique_ptr<GlyphImage>, 256> glyphs{}; // per byte, null until drawn
};

class FontCache {
  public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    int32_t text_width(const PlatFontRequest& font, const uint8_t* text, size_t count);
    bool glyph(const PlatFontRequest& font, uint8_t byte, PlatGlyph* out);
    bool metrics(const PlatFontRequest& font, PlatFontMetrics* out);
    void refuse_next_sizes(int count) { sizes_to_refuse_ = count; }

  private:
    // The face and size table a request measures with, or null when there
    // is no font for it.
    SizeTable* table_for(const PlatFontRequest& font);
    size_t face_index(const PlatFontRequest& font);
    FT_Face open_face(const PlatFontRequest& font) const;
    SizeTable& size_table(size_t face, int32_t pixel_size);
    bool set_size(Face& face, int32_t pixel_size);
    static int32_t glyph_advance(const Face& face, uint8_t byte);
    static bool load_glyph(const Face& face, uint8_t byte);
    static std::unique_ptr<GlyphImage> render_glyph(const Face& face, uint8_t byte);

    plat_fonts_internal::FreeTypeLibrary library_; // get() null when fontconfig or FreeType failed to start
    std::vector<Face> faces_;
    std::vector<SizeTable> tables_;
    size_t last_table_ = 0;   // tables_ index of the last look-up
    size_t next_victim_ = 0;  // tables_ index replaced next once the list is full
    int sizes_to_refuse_ = 0; // test hook: size settings still to be refused
};

FontCache::~FontCache()
{
    for (Face& face : faces_) {
        if (face.ft)
            FT_Done_Face(face.ft);
    }
}

SizeTable* FontCache::table_for(const PlatFontRequest& font)
{
    const bool size_ok = font.pixel_size >= 1 && font.pixel_size <= kPlatMaxPixelSize;
    if (!library_.get() || !font.family || !size_ok)
        return nullptr;
    const size_t face = face_index(font);
    if (!faces_[face].ft)
        return nullptr;
    return &size_table(face, font.pixel_size);
}

int32_t FontCache::text_width(const PlatFontRequest& font, const uint8_t* text, size_t count)
{
    SizeTable* table = count > 0 ? table_for(font) : nullptr;
    if (!table)
        return 0;
    Face& face = faces_[table->face];
    int64_t sum = 0;
    bool size_set = false;
    for (size_t i = 0; i < count; ++i) {
        int32_t& advance_of_byte = table->advance[text[i]];
        if (advance_of_byte == kUnmeasured) {
            // A size FreeType refuses leaves nothing measured and nothing
            // remembered, so a later call asks again.
            if (!size_set && !set_size(face, font.pixel_size))
                return 0;
            size_set = true;
            advance_of_byte = glyph_advance(face, text[i]);
        }
        sum += advance_of_byte;
    }
    return int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

bool FontCache::glyph(const PlatFontRequest& font, uint8_t byte, PlatGlyph* out)
{
    *out = PlatGlyph{};
    SizeTable* table = table_for(font);
    if (!table)
        return false;
    std::unique_ptr<GlyphImage>& image = table->glyphs[byte];
    if (!image) {
        Face& face = faces_[table->face];
        if (!set_size(face, font.pixel_size))
            return false;
        // The same load as measuring: drawn and measured widths cannot differ.
        table->advance[byte] = glyph_advance(face, byte);
        image = render_glyph(face, byte);
    }
    *out = PlatGlyph{table->advance[byte], image->left,
                     image->top,           image->width,
                     image->rows,          image->coverage.empty() ? nullptr : image->coverage.data()};
    return true;
}

bool FontCache::metrics(const PlatFontRequest& font, PlatFontMetrics* out)
{
    SizeTable* table = table_for(font);
    if (!table)
        return false;
    Face& face = faces_[table->face];
    if (!set_size(face, font.pixel_size))
        return false;
    *out = plat_fonts_internal::size_metrics(face.ft);
    return true;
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
    if (FT_New_Face(library_.get(), reinterpret_cast<const char*>(file), index, &face) != 0)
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
    SizeTable fresh{face, pixel_size, {}, {}};
    fresh.advance.fill(kUnmeasured);
    if (tables_.size() < kMaxSizeTables) {
        tables_.push_back(std::move(fresh));
        last_table_ = tables_.size() - 1;
    } else {
        last_table_ = next_victim_;
        next_victim_ = (next_victim_ + 1) % kMaxSizeTables;
        tables_[last_table_] = std::move(fresh);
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

// Loads one byte's glyph into the face's slot at its current size.
bool FontCache::load_glyph(const Face& face, uint8_t byte)
{
    const FT_UInt glyph = FT_Get_Char_Index(face.ft, plat_cp1252_to_unicode(byte));
    return FT_Load_Glyph(face.ft, glyph, kGlyphLoadFlags) == 0;
}

// The hinted advance of one byte at the face's current size. A glyph that
// cannot be loaded measures 0, as it draws nothing.
int32_t FontCache::glyph_advance(const Face& face, uint8_t byte)
{
    if (!load_glyph(face, byte))
        return 0;
    // Hinted advances are whole pixels already; rounding only guards a font
    // whose hinter leaves a fraction.
    return int32_t((face.ft->glyph->advance.x + 32) >> 6);
}

// The coverage of one byte's glyph. A glyph FreeType cannot load or render,
// or renders in a form other than grey levels or bits, draws nothing.
std::unique_ptr<GlyphImage> FontCache::render_glyph(const Face& face, uint8_t byte)
{
    auto image = std::make_unique<GlyphImage>();
    FT_GlyphSlot slot = face.ft->glyph;
    if (!load_glyph(face, byte) || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return image;
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (!grey && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return image;
    image->left = slot->bitmap_left;
    image->top = slot->bitmap_top;
    image->width = int32_t(bitmap.width);
    image->rows = int32_t(bitmap.rows);
    image->coverage.resize(size_t(image->width) * size_t(image->rows));
    // FreeType's grey levels run 0..num_grays - 1; they are scaled to 0..255.
    const uint32_t top_level = grey && bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
    for (int32_t y = 0; y < image->rows; ++y) {
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        uint8_t* out = image->coverage.data() + size_t(y) * size_t(image->width);
        for (int32_t x = 0; x < image->width; ++x) {
            const uint32_t level = grey ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255u;
            out[x] = uint8_t(std::min<uint32_t>(level * 255u / top_level, 255u));
        }
    }
    return image;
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

bool plat_glyph(const PlatFontRequest& font, uint8_t byte, PlatGlyph* glyph)
{
    return font_cache().glyph(font, byte, glyph);
}

bool plat_font_metrics(const PlatFontRequest& font, PlatFontMetrics* metrics)
{
    return font_cache().metrics(font, metrics);
}

void plat_fonts_refuse_next_sizes(int count)
{
    font_cache().refuse_next_sizes(count);
}

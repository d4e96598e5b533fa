/*
 * Serves font queries and glyph outlines through a table of named entry points; the platform layer
 * supplies the faces and their contours. The load entry fills one shared face list and the finish
 * entry empties it. Enumeration, availability and PostScript name search that list, so they find
 * nothing before the first or after the second. The outline entry does not use the list: it takes
 * a face request, maps the contour points through the caller's matrix and hands them to the
 * caller's path procedures, any of which can end the walk by answering 0.
 */
#include "text/outline_font_service.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/plat_fonts.h"
#include "text/type_manager.h"

namespace {

// The faces, listed when the service is found loaded and dropped when it finishes.
std::vector<PlatFaceInfo>& faces()
{
    static std::vector<PlatFaceInfo> listed;
    return listed;
}

// Font names compare as the system's font mapper compares them: letters in either case.
bool same_name(const std::string& a, const char* b)
{
    return b != nullptr && strcasecmp(a.c_str(), b) == 0;
}

// Copies at most capacity - 1 bytes and ends them with a zero: "Garamond" into 5 bytes gives
// "Gara".
void copy_cut(const std::string& text, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

int32_t properly_loaded()
{
    faces() = plat_list_outline_faces();
    return faces().empty() ? 0 : 1;
}

int32_t finish()
{
    faces().clear();
    faces().shrink_to_fit();
    return kTypeManagerOk;
}

// The callback gets a pointer into the face list, so it must not call the load or finish entry
// while the loop runs.
int32_t enum_fonts(TypeManagerFontCallback callback, void* data)
{
    for (const PlatFaceInfo& face : faces()) {
        TypeManagerLogFont font;
        font.weight = face.weight;
        font.italic = face.italic ? 1 : 0;
        copy_cut(face.face_name, font.face_name, sizeof font.face_name);
        if (callback(font, face.full_name.c_str(), 0, data) == 0)
            return kTypeManagerStoppedByCaller;
    }
    return kTypeManagerOk;
}

// The style arguments are ignored: a family counts as available in whatever style is asked.
// *from_outline is written only on a match.
int32_t font_available(const char* face_name, int32_t, uint8_t, uint8_t, uint8_t, int16_t* from_outline)
{
    for (const PlatFaceInfo& face : faces())
        if (same_name(face.face_name, face_name)) {
            if (from_outline != nullptr)
                *from_outline = 1;
            return 1;
        }
    return 0;
}

// The face of the family nearest the style, as the font mapper would pick it: the italic
// flag first, then the weight nearest 700 for bold and 400 otherwise.
int32_t postscript_name(const TypeManagerFontSpec& font, char* name, size_t capacity)
{
    char face_name[sizeof font.face_name + 1] = {};
    std::memcpy(face_name, font.face_name, sizeof font.face_name); // ends within 32 bytes or here
    const bool italic = (font.style & kTypeManagerItalic) != 0;
    const int32_t weight = (font.style & kTypeManagerBold) ? 700 : 400;
    const PlatFaceInfo* best = nullptr;
    int32_t best_cost = 0;
    for (const PlatFaceInfo& face : faces()) {
        if (!same_name(face.face_name, face_name))
            continue;
        // The italic flag outweighs ordinary weight differences. For bold italic, an italic of
        // weight 400 costs 300 and an upright of 700 costs 10000, so the italic wins; on equal
        // cost the face listed first stays.
        const int32_t cost = (face.italic != italic ? 10000 : 0) + std::abs(face.weight - weight);
        if (best == nullptr || cost < best_cost)
            best = &face, best_cost = cost;
    }
    if (best == nullptr || name == nullptr)
        return kOutlineFontServiceNoFont;
    copy_cut(best->postscript_name, name, capacity);
    return kTypeManagerOk;
}

// A 16.16 point of the outline (font units) through the 16.16 matrix from em units.
class OutlineMapper {
  public:
    OutlineMapper(const int32_t matrix[6], int32_t em_square)
    {
        for (int i = 0; i < 6; ++i)
            m_[i] = matrix[i] / 65536.0;
        // Points come as 16.16 font units, so one factor removes both the fraction bits and the
        // em: with an em of 1000, x = 500 * 65536 becomes 0.5. An em that is not positive counts
        // as 2048.
        unit_ = 1.0 / (65536.0 * (em_square > 0 ? em_square : 2048));
    }
    FixedPoint operator()(double x, double y) const
    {
        x *= unit_;
        y *= unit_;
        return {fixed(m_[0] * x + m_[2] * y + m_[4]), fixed(m_[1] * x + m_[3] * y + m_[5])};
    }

  private:
    static int32_t fixed(double v)
    {
        // Values past the 32-bit range are pinned to its ends, since converting such a double to
        // int32_t is undefined.
        const double r = std::round(v * 65536.0);
        return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
    }
    double m_[6];
    double unit_;
};

struct PathProcs {
    TypeManagerMoveTo move_to;
    TypeManagerLineTo line_to;
    TypeManagerCurveTo curve_to;
    TypeManagerClosePath close_path;
    void* data;
};

// One contour: its lines, its quadratic pieces raised to cubics, its cubics, then the close;
// false as soon as a procedure answers 0.
bool deliver_contour(const PlatOutlineContour& contour, const OutlineMapper& map, const PathProcs& p)
{
    using Point = PlatFixedPoint;
    const auto at = [&](const Point& q) { return map(q.x, q.y); };
    double cx = contour.start.x, cy = contour.start.y; // where the next piece starts
    if (p.move_to(at(contour.start), p.data) == 0)
        return false;
    for (const PlatOutlineRecord& record : contour.records) {
        const std::vector<Point>& pts = record.points;
        const size_t n = pts.size();
        switch (record.kind) {
        case PlatCurveKind::kLine:
            for (const Point& q : pts) {
                if (p.line_to(at(q), p.data) == 0)
                    return false;
                // A quadratic record that follows starts here, and raising it to a cubic needs
                // that point.
                cx = q.x, cy = q.y;
            }
            break;
        case PlatCurveKind::kQuadratic:
            // With points A, B and C, the first piece has control A and ends midway between A and
            // B; the second has control B and ends on C. Fewer than two points give no piece.
            for (size_t i = 0; i + 1 < n; ++i) {
                // Each piece ends midway to the next control, the last on the record's last point.
                const double qx = pts[i].x, qy = pts[i].y;
                const double ex = i + 2 == n ? pts[i + 1].x : (qx + pts[i + 1].x) / 2;
                const double ey = i + 2 == n ? pts[i + 1].y : (qy + pts[i + 1].y) / 2;
                // The cubic's controls lie two thirds of the way from each end to the quadratic's
                // control: start 0, control 30 and end 60 give 20 and 40.
                if (p.curve_to(map(cx + (qx - cx) * 2 / 3, cy + (qy - cy) * 2 / 3),
                               map(ex + (qx - ex) * 2 / 3, ey + (qy - ey) * 2 / 3), map(ex, ey), p.data) == 0)
                    return false;
                cx = ex, cy = ey;
            }
            break;
        case PlatCurveKind::kCubic:
            for (size_t i = 0; i + 2 < n; i += 3) {
                if (p.curve_to(at(pts[i]), at(pts[i + 1]), at(pts[i + 2]), p.data) == 0)
                    return false;
                cx = pts[i + 2].x, cy = pts[i + 2].y;
            }
            break;
        }
    }
    return p.close_path(p.data) != 0;
}

// Answers the no-font code before any procedure runs if the outline cannot be read. On a stop,
// pieces already delivered stay with the caller.
int32_t outline(const PlatFaceRequest& face, uint16_t character, const int32_t matrix[6],
                TypeManagerMoveTo move_to, TypeManagerLineTo line_to, TypeManagerCurveTo curve_to,
                TypeManagerClosePath close_path, void* data)
{
    PlatGlyphOutline glyph;
    if (plat_glyph_outline(face, character, &glyph) != PlatOutlineStatus::kOk)
        return kOutlineFontServiceNoFont;
    const OutlineMapper map(matrix, glyph.em_square);
    const PathProcs procs{move_to, line_to, curve_to, close_path, data};
    for (const PlatOutlineContour& contour : glyph.contours)
        if (!deliver_contour(contour, map, procs))
            return kTypeManagerStoppedByCaller;
    return kTypeManagerOk;
}

// Naming the entry type makes the compiler check the function's signature before the cast hides
// it; a caller must cast back to that same type before calling.
template <typename Entry> TypeManagerExport export_of(const char* name, Entry entry)
{
    return {name, reinterpret_cast<TypeManagerEntry>(entry)};
}

const TypeManagerExport kExports[] = {
    export_of<TypeManagerProperlyLoadedEntry>("ATMProperlyLoaded", properly_loaded),
    export_of<TypeManagerFinishEntry>("ATMFinish", finish),
    export_of<TypeManagerEnumFontsEntry>("ATMEnumFontsA", enum_fonts),
    export_of<TypeManagerFontAvailableEntry>("ATMFontAvailableA", font_available),
    export_of<TypeManagerPostScriptNameEntry>("ATMGetPostScriptNameA", postscript_name),
    export_of<TypeManagerOutlineEntry>("ATMGetOutlineA", outline),
};

} // namespace

const TypeManagerExport* outline_font_service_exports(size_t* count)
{
    *count = std::size(kExports);
    return kExports;
}

// fileio/image_maps.cpp: the NCSA, CERN and client-side image-map writers.
#include "fileio/image_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fileio/doc_writer.h"
#include "layers/floater_dialogs.h"
#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "toolkit/buffered_file.h"

namespace {

// Writes the web links attached to a document's floaters as a text image map in one of three
// notations. write_image_map creates the output file, wraps it in a MapText and runs the body for
// the wanted notation. Each body walks the floaters through visit_floaters, reduces a linked one
// to a MapArea and prints it according to its link_shape. The file counts as written only after
// the flush and commit succeed; a failure after its creation must discard it.
constexpr int32_t kIoReserve = 256;
// The longest text a counted string can hold, as its length is a single byte.
constexpr int kCountedMax = 255;

// What a counted string holds, as text.
std::string counted_text(const uint8_t* counted)
{
    // A null string gives empty text. Otherwise the first byte is the length: 3, 'a', 'b', 'c'
    // gives "abc".
    if (counted == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The lines of one map going into the output file.
class MapText {
  public:
    // The file is borrowed, and write_image_map flushes and commits it after the text is done.
    explicit MapText(BufferedFile* out) : out_(out) {}

    // Appends one formatted piece to the current line; the format is always
    // one of ours, the texts travel as its arguments.
    [[gnu::format(printf, 2, 3)]] void put(const char* format, ...)
    {
        // In the format attribute the hidden this counts as argument 1, so the format is 2 and the
        // values start at 3.
        va_list args;
        va_start(args, format);
        vput(format, args);
        va_end(args);
    }
    // A piece and the line end.
    [[gnu::format(printf, 2, 3)]] void line(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        vput(format, args);
        va_end(args);
        end_line();
    }
    // Lines end in carriage return and line feed on every platform, written as raw bytes.
    void end_line() { out_->Write("\r\n", 2); }

  private:
    // The longest piece is two names of 255 characters and a few words.
    void vput(const char* format, va_list args)
    {
        char piece[640];
        const int n = std::vsnprintf(piece, sizeof piece, format, args);
        // vsnprintf returns the full length even when it had to cut the text, so the count is held
        // to what the buffer contains: a result of 700 writes 639 bytes. A negative result writes
        // nothing.
        if (n > 0)
            out_->Write(piece, std::min<int32_t>(n, int32_t(sizeof piece) - 1));
    }

    BufferedFile* out_;
};

// What one linked floater gives a map.
struct MapArea {
    std::string name, link;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // The centre, the half width and half height, and the radius of the circle that fits inside
    // the bounds.
    int32_t cx = 0, cy = 0, rx = 0, ry = 0, r = 0;
};

MapArea area_of(const FloaterRecord* floater)
{
    MapArea area;
    area.name = counted_text(floater->name);
    area.link = counted_text(floater->link_text);
    area.left = floater->bounds.left;
    area.top = floater->bounds.top;
    area.right = floater->bounds.right;
    area.bottom = floater->bounds.bottom;
    // Bounds of left 10, top 20, right 110 and bottom 60 give the centre 60,40, the half sizes 50
    // and 20, and a radius of 20. Integer division drops odd halves.
    area.cx = (area.left + area.right) / 2;
    area.cy = (area.top + area.bottom) / 2;
    area.rx = (area.right - area.left) / 2;
    area.ry = std::abs((area.bottom - area.top) / 2);
    area.r = std::min(area.ry, area.rx);
    return area;
}

bool has_link(const FloaterRecord* floater)
{
    // The flag alone is not enough: a floater marked as a link but with no address text counts as
    // unlinked.
    return (floater->flags & kFloaterWebLink) != 0 && floater->link_text != nullptr &&
           floater->link_text[0] != 0;
}

enum class LinkShape : uint8_t { kNone, kRectangle, kCircle, kPolygon };

LinkShape link_shape(const FloaterRecord* floater)
{
    // If several flags are set the first test wins, rectangle before circle before polygon. With
    // none set the floater gives no area.
    if (floater->flags & kFloaterLinkRectangle)
        return LinkShape::kRectangle;
    if (floater->flags & kFloaterLinkCircle)
        return LinkShape::kCircle;
    if (floater->flags & kFloaterLinkPolygon)
        return LinkShape::kPolygon;
    return LinkShape::kNone;
}

// Writes `format` (two %d) once for each outline point of a shape, rounded to
// whole pixels; nothing for a floater that is not a shape. Only the points
// the outline's block really holds are read, whatever the count says.
void put_polygon_points(MapText& text, const FloaterRecord* floater, const char* format)
{
    if (floater->type != kFloaterShape)
        return;
    const auto* shape = static_cast<const ShapeRecord*>(floater);
    if (shape->points == nullptr || *shape->points == nullptr || shape->point_count <= 0)
        return;
    // Whole points only, as the division drops a partial one at the end of the block.
    const int32_t held = OktGetHandleSize(shape->points) / kShapePointBytes;
    const int32_t count = std::min<int32_t>(shape->point_count, held);
    const auto* points = reinterpret_cast<const ShapePoint*>(*shape->points);
    // Coordinates are 16.16 fixed point, and adding 0x8000 before the shift rounds to the nearest
    // pixel: 0x00038000, which is 3.5, gives 4 and 0x00037FFF gives 3. The sum is done in 64 bits
    // so that a coordinate near the 32-bit limit cannot overflow.
    for (int32_t i = 0; i < count; ++i)
        text.put(format, int((int64_t(points[i].anchor.x) + 0x8000) >> 16),
                 int((int64_t(points[i].anchor.y) + 0x8000) >> 16));
}

// The document's default area, or empty.
std::string default_link(const DocumentRecord* document)
{
    // The document can hold link text while the flag is off, and then it is not used.
    if ((document->flags & kDocumentDefaultLink) == 0)
        return {};
    return counted_text(document->link_text);
}

struct MapCounts {
    int total = 0, linked = 0;
};

// Visits every floater (groups included) in compositing order, or in the
// reverse, counting them and handing the linked ones to `each`.
template <class Each> MapCounts visit_floaters(DocumentRecord* document, bool reverse, Each each)
{
    // The next and previous calls take no arguments, so the walk's place is kept outside this
    // function; the bracket must be made before the walk begins and last until it ends.
    NestedFloaterWalk bracket;
    MapCounts counts;
    if (reverse)
        floater_walk_begin_back(&document->floaters, 1);
    else
        floater_walk_begin(&document->floaters, 1);
    // The direction has to match the call that began the walk above.
    while (FloaterRecord* floater = reverse ? floater_walk_prev() : floater_walk_next()) {
        ++counts.total;
        // An unlinked floater adds to the total only: five floaters with two links give 5 and 2.
        if (!has_link(floater))
            continue;
        // Counted before its shape is known, so a linked floater without a shape flag is included
        // although no area is printed for it.
        ++counts.linked;
        each(floater);
    }
    return counts;
}

void put_header(MapText& text, const char* kind, const std::string& file_name)
{
    text.line("#");
    text.line("# WWW %s Image Map file for '%s'", kind, file_name.c_str());
    text.line("#");
    text.line("# Created by Zemra(R) Lumarti(TM) 8");
    text.line("#");
    text.line("#");
}

void ncsa_body(MapText& text, DocumentRecord* document, const std::string& file_name)
{
    // Every header line begins with #, which makes it a comment in both server-side notations.
    put_header(text, "NCSA", file_name);
    const MapCounts counts = visit_floaters(document, false, [&](FloaterRecord* floater) {
        const MapArea a = area_of(floater);
        text.line("# %s", a.name.c_str());
        switch (link_shape(floater)) {
        case LinkShape::kRectangle:
            // This notation puts the address before the coordinates, the reverse of cern_body.
            text.line("rect %s %d,%d %d,%d", a.link.c_str(), a.left, a.top, a.right, a.bottom);
            break;
        case LinkShape::kCircle:
            // The circle is given by its centre and a point on its edge: centre 60,40 with radius
            // 20 is written as 60,40 80,40.
            text.line("circle %s %d,%d %d,%d", a.link.c_str(), a.cx, a.cy, a.cx + a.r, a.cy);
            break;
        case LinkShape::kPolygon:
            // The line is built in pieces, the keyword and address first, then one pair for each
            // outline point, then the line end.
            if (floater->type == kFloaterShape)
                text.put("poly %s ", a.link.c_str());
            put_polygon_points(text, floater, "%d,%d ");
            text.end_line();
            break;
        case LinkShape::kNone:
            break;
        }
    });
    if (const std::string link = default_link(document); !link.empty())
        text.line("default %s", link.c_str());
    text.end_line();
    // The totals are known only when the walk is over, so they close the map.
    text.line("# %d total floaters, %d have URLs", counts.total, counts.linked);
    text.end_line();
}

void cern_body(MapText& text, DocumentRecord* document, const std::string& file_name)
{
    put_header(text, "CERN", file_name);
    text.end_line();
    text.line("default");
    const MapCounts counts = visit_floaters(document, false, [&](FloaterRecord* floater) {
        const MapArea a = area_of(floater);
        text.line("# %s", a.name.c_str());
        switch (link_shape(floater)) {
        case LinkShape::kRectangle:
            // Here the coordinates stand in brackets and the address ends the line.
            text.line("rectangle (%d,%d) (%d,%d) %s", a.left, a.top, a.right, a.bottom, a.link.c_str());
            break;
        case LinkShape::kCircle:
            // The radius is written as a plain number, not as a point on the edge.
            text.line("circle (%d,%d) %d %s", a.cx, a.cy, a.r, a.link.c_str());
            break;
        case LinkShape::kPolygon:
            if (floater->type == kFloaterShape)
                text.put("polygon ");
            put_polygon_points(text, floater, "(%d,%d) ");
            text.line("%s", a.link.c_str());
            break;
        case LinkShape::kNone:
            break;
        }
    });
    if (const std::string link = default_link(document); !link.empty())
        text.line("default %s", link.c_str());
    text.line("# %d total floaters, %d have URLs", counts.total, counts.linked);
    text.end_line();
}

// A circle is kept in HTML only when it is nearly round; otherwise its bounds
// serve. A floater with no height is never round.
bool nearly_round(const MapArea& a)
{
    // Also keeps the division below from having a zero divisor.
    if (a.ry == 0)
        return false;
    // Half sizes of 50 and 45 differ by about 0.11 and stay a circle; 50 and 40 differ by 0.25 and
    // do not.
    return std::fabs(1.0 - double(a.rx) / double(a.ry)) < 0.2;
}

void client_body(MapText& text, DocumentRecord* document, const std::string& file_name)
{
    const char* name = file_name.c_str();
    text.line("<!--");
    text.line(" WWW Client Side Image Map file for '%s'", name);
    text.end_line();
    text.line(" Created by Zemra(R) Lumarti(TM) 8");
    text.end_line();
    text.line("-->");
    // The usemap value must match the name of the map element below, so both are printed from the
    // same text.
    text.line("<img src=\"%s\" usemap=\"#%s\">", name, name);
    text.end_line();
    text.end_line();
    text.line("<map name=\"%s\">", name);
    // Where areas overlap, HTML gives the click to the one listed first, so the walk runs
    // backwards and the floater composited last comes first.
    const MapCounts counts = visit_floaters(document, true, [&](FloaterRecord* floater) {
        const MapArea a = area_of(floater);
        const char* link = a.link.c_str();
        switch (link_shape(floater)) {
        case LinkShape::kCircle:
            // The break leaves the switch for a nearly round circle; another one falls through and
            // is written as its bounding rectangle.
            if (nearly_round(a)) {
                text.line("<area shape=\"circle\" href=\"%s\" coords=\"%d,%d,%d\">", link, a.cx, a.cy, a.r);
                break;
            }
            [[fallthrough]];
        case LinkShape::kRectangle:
            text.line("<area shape=\"rect\" href=\"%s\" coords=\"%d,%d,%d,%d\">", link, a.left, a.top,
                      a.right, a.bottom);
            break;
        case LinkShape::kPolygon:
            if (floater->type == kFloaterShape)
                text.put("<area shape=\"poly\" href=\"%s\" coords=\"", link);
            put_polygon_points(text, floater, "%d,%d,");
            text.line("\">");
            text.end_line();
            break;
        case LinkShape::kNone:
            break;
        }
    });
    if (const std::string link = default_link(document); !link.empty())
        text.line("<area shape=\"default\" href=\"%s\">", link.c_str());
    text.line("</map>");
    text.end_line();
    text.line("<!-- %d total floaters, %d have URLs -->", counts.total, counts.linked);
    text.end_line();
}

using MapBody = void (*)(MapText&, DocumentRecord*, const std::string&);

// Creates the map's file under the document's name with `suffix`, the name
// cut so that both fit in 255 characters, and gives the document its name
// back whatever happens.
bool create_map_file(DocumentRecord* document, const char* suffix)
{
    uint8_t saved[256];
    // The whole 256-byte field is kept, because the suffix may overwrite the end of a long name.
    std::memcpy(saved, document->file_name, sizeof saved);
    const int suffix_length = int(std::strlen(suffix));
    // With a suffix of 4 characters, a name of 254 is cut to 251 and the result is 255 long; a
    // name of 10 is kept whole and gives 14.
    const int kept = std::min<int>(saved[0], kCountedMax - suffix_length);
    document->file_name[0] = uint8_t(kept + suffix_length);
    std::memcpy(document->file_name + 1 + kept, suffix, size_t(suffix_length));
    // The output file is named from the document record, which is why the name is changed there
    // for the length of this call.
    const bool created =
        create_output_file(document, kImageMapBytesNeeded, kImageMapFileType, kImageMapCreator);
    // Restored on success and failure alike, so the map's text, written later, carries the
    // document's own name without the suffix.
    std::memcpy(document->file_name, saved, sizeof saved);
    return created;
}

int16_t write_image_map(DocumentRecord* document, const char* suffix, MapBody body)
{
    if (document == nullptr || !create_map_file(document, suffix))
        return kImageMapFailed;
    // The output file exists from here on, so each failure below has to discard it before
    // returning.
    if (!alloc_io_buffer_pool(kIoReserve)) {
        discard_output_file();
        alert_message(kAlertDocNoMemory);
        return kImageMapFailed;
    }
    BufferedFile* out = output_file();
    out->BeginWrite(0, 1);
    MapText text(out);
    body(text, document, counted_text(document->file_name));
    // The last buffered bytes must go out before the error is tested, since that write can fail
    // too. Single writes are not checked, because stickyError keeps an earlier failure until here.
    out->Flush();
    // The commit is tried only when no write has failed.
    if (out->stickyError != 0 || !commit_output_file()) {
        discard_output_file();
        alert_message(kAlertDocDiskFull);
        return kImageMapFailed;
    }
    return kImageMapWritten;
}

} // namespace

// The three entry points differ only in the file suffix and the body they pass, and return
// kImageMapWritten or kImageMapFailed.
int16_t write_ncsa_image_map(DocumentRecord* document)
{
    return write_image_map(document, kNcsaMapSuffix, ncsa_body);
}

int16_t write_cern_image_map(DocumentRecord* document)
{
    return write_image_map(document, kCernMapSuffix, cern_body);
}

int16_t write_client_image_map(DocumentRecord* document)
{
    return write_image_map(document, kClientMapSuffix, client_body);
}

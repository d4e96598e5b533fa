// fileio/printing_shapes.cpp: shape layers as PostScript paths.
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio/printing.h"
#include "fileio/printing_internal.h"
#include "fileio/separations.h"
#include "layers/floater_tree.h"
#include "layers/row_compositor.h"
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shapes/vector/shape_record.h"

namespace {

std::string text_of(const char* form, double a, double b)
{
    char text[96];
    std::snprintf(text, sizeof text, form, a, b);
    return text;
}

std::string text_of(const char* form, double a, double b, double c, double d)
{
    char text[160];
    std::snprintf(text, sizeof text, form, a, b, c, d);
    return text;
}

// A 16.16 coordinate in printer pixels.
double scaled(int32_t value, double scale)
{
    // A value of 98304 is 1.5 picture pixels, which at scale 4 gives 6 printer pixels.
    return value / 65536.0 * scale;
}

// The paint of one colour: its operands, ending in the operator's name.
std::string color_operands(uint32_t color, int16_t plate)
{
    char text[96];
    if (postscript_mode() == 3) {
        uint8_t ink = 0;
        (void)internal_to_separations(&color, &ink, 1, plate);
        // The ink is inverted because setgray takes 0 as black: ink 255 gives 0.0 and ink 0 gives
        // 1.0.
        std::snprintf(text, sizeof text, "%f setgray", uint8_t(~ink) / 255.0);
    } else if (postscript_plugin()) {
        uint32_t cmyk = 0;
        (void)rgb_to_cmyk_pixels(&color, &cmyk, 1);
        std::snprintf(text, sizeof text, "%f %f %f %f cmyk", (cmyk >> 24) / 255.0,
                      ((cmyk >> 16) & 255) / 255.0, ((cmyk >> 8) & 255) / 255.0, (cmyk & 255) / 255.0);
    } else {
        std::snprintf(text, sizeof text, "%f %f %f rgb", ((color >> 16) & 255) / 255.0,
                      ((color >> 8) & 255) / 255.0, (color & 255) / 255.0);
    }
    return text;
}

} // namespace

void ps_write_path(ShapeRecord* shape, double sx, double sy)
{
    if (shape == nullptr || shape->points == nullptr || *shape->points == nullptr || shape->point_count < 1)
        return;
    // The handle holds point_count + 1 records; never read past what it holds.
    const int32_t held = OktGetHandleSize(shape->points) / kShapePointBytes;
    // Both the stated count and the real size of the handle limit the loop, so a count that is too
    // large cannot lead past the block.
    const int32_t n = std::min<int32_t>(shape->point_count, held);
    if (n < 1)
        return;
    OktHLock(shape->points);
    const auto* points = reinterpret_cast<const ShapePoint*>(*shape->points);
    const bool open = (shape->flags & kShapeOpenPath) != 0;
    const auto anchor = [&](const ShapePoint& p, const char* form) {
        return text_of(form, scaled(p.anchor.x, sx), scaled(p.anchor.y, sy));
    };
    const auto controls = [&](const ShapePoint& p) {
        return text_of("  %6.4f %6.4f %6.4f %6.4f", scaled(p.first_control.x, sx),
                       scaled(p.first_control.y, sy), scaled(p.second_control.x, sx),
                       scaled(p.second_control.y, sy));
    };
    // A record's two control points belong to the curve that leaves its anchor, so they are
    // written before the next anchor and its c. Three points give three curves when closed, the
    // last one back to the first point, and two curves when open; the controls of an open path's
    // last point are not used.
    std::string text = anchor(points[0], "  %6.4f %6.4f m\r") + controls(points[0]);
    const int32_t middle_end = open ? n - 1 : n;
    for (int32_t i = 1; i < middle_end; ++i)
        text += anchor(points[i], " %6.4f %6.4f c\r") + controls(points[i]);
    text += anchor(open ? points[n - 1] : points[0], " %6.4f %6.4f c\r");
    if (!open)
        text += "  cp\r";
    OktHUnlock(shape->points);
    ps_write_line(text.c_str());
}

void ps_write_paint(ShapeRecord* shape, int16_t plate)
{
    if (shape == nullptr)
        return;
    const bool filled = (shape->flags & kFloaterFillOn) != 0;
    const bool stroked = (shape->flags & kFloaterStrokeOn) != 0;
    const char* fill = (shape->flags & kShapeEvenOddFill) != 0 ? "eofill" : "fill";
    const std::string fill_paint = color_operands(shape->fill_color & 0xFFFFFF, plate);
    const std::string stroke_paint = color_operands(shape->stroke_color & 0xFFFFFF, plate);
    char stroke[96];
    // One byte packs two settings, so 0x12 writes 1 and 2. The width is 16.16 and follows the
    // vertical scale alone, even where sx differs.
    std::snprintf(stroke, sizeof stroke, "%d %d %f s\r", shape->stroke_ends >> 4, shape->stroke_ends & 15,
                  shape->stroke_width / 65536.0 * print_scale_y);
    std::string text;
    // Filling uses up the current path, so gsave and grestore keep it for the stroke. With neither
    // paint on, the text stays empty and nothing is sent.
    if (filled && stroked)
        text = "  gsave\r    " + fill_paint + " " + fill + "\r  grestore\r  " + stroke_paint + " " + stroke;
    else if (filled)
        text = "  " + fill_paint + " " + fill + "\r";
    else if (stroked)
        text = "  " + stroke_paint + " " + stroke;
    ps_write_line(text.c_str());
}

void ps_write_shape(ShapeRecord* shape, double sx, double sy, int32_t /*x0*/, int32_t /*y0*/, int16_t plate)
{
    if (shape == nullptr)
        return;
    if (shape->name[0] != 0) {
        std::string name(reinterpret_cast<const char*>(shape->name + 1), std::min<int>(shape->name[0], 31));
        // The name goes out as a PostScript comment, which ends at a line break. Without this the
        // rest of the name would be run as program text.
        for (char& c : name)
            if (c == '\r' || c == '\n')
                c = ' ';
        ps_write_line(("%% " + name + "\r").c_str());
    }
    ps_write_line("bs\r");
    ps_write_path(shape, sx, sy);
    // Child shapes add their paths before the one paint, so parent and children are filled as a
    // single path and an even-odd fill can leave holes. The list is circular and ends when it
    // comes back to its head.
    for (CircularList* node = shape->floaters.next; node != nullptr && node != &shape->floaters;
         node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        if (child->type == kFloaterShape)
            ps_write_path(static_cast<ShapeRecord*>(child), sx, sy);
    }
    ps_write_paint(shape, plate);
    ps_write_line("es\r");
}

void ps_write_layer(DocumentRecord* document, double sx, double sy, int32_t x0, int32_t y0, int16_t plate)
{
    if (document == nullptr)
        return;
    char text[128];
    // Moves the origin to the picture's corner and turns the y axis over, because picture rows
    // count downwards and PostScript counts upwards. That is why the shapes themselves are written
    // without x0 and y0.
    std::snprintf(text, sizeof text, "gsave %d %d height fact mul add translate 1 -1 scale\r", int(x0),
                  int(y0));
    ps_write_line("%% begin shape layer\r");
    ps_write_line(text);
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* floater = floater_walk_next()) {
        // This is the same test by which vector_shapes counts. If the two differed, shapes could
        // be missing or be printed both as pixels and as paths.
        if (floater->type != kFloaterShape || (floater->flags & (kFloaterHidden | kFloaterMarked)) != 0)
            continue;
        ps_write_shape(static_cast<ShapeRecord*>(floater), sx, sy, x0, y0, plate);
    }
    ps_write_line("grestore\r%% end shape layer\r");
}

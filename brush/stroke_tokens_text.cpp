// brush/stroke_tokens_text.cpp: the text line of a stroke point.
//
// A line names x, y and time, then as many of pressure, tilt with bearing,
// and wheel as it needs. A channel the line leaves out reads as a point of
// a binary token has it (pressure 1.0, tilt and bearing 0, wheel 1.0), and
// a line leaves out only channels that hold those values, so that an
// exported stroke imports as the stroke that was painted.
#include "brush/stroke_tokens.h"

#include <cstdio>

#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

constexpr double kFixedScale = 65536.0;

// How much of the line a point needs: x, y and time always, then in turn
// the pressure, the tilt and bearing, and the wheel.
enum class PointLineFields : uint8_t { Position, Pressure, TiltBearing, Wheel };

PointLineFields fields_needed(const StrokePoint& p)
{
    if (p.wheel != kStrokeChannelOne)
        return PointLineFields::Wheel;
    if (p.tilt != 0 || p.bearing != 0)
        return PointLineFields::TiltBearing;
    if (p.pressure != kStrokeChannelOne)
        return PointLineFields::Pressure;
    return PointLineFields::Position;
}

double real(int32_t fixed)
{
    return double(fixed) / kFixedScale;
}

// The parsers leave the cursor after the blanks that follow a value.
bool line_goes_on(const char* const* cursor)
{
    return **cursor != '\r' && **cursor != '\0';
}

bool parse_channel(const char** cursor, const char* name, int32_t* value)
{
    return script_parse_fixed(cursor, name, value, 0.0, 1.0);
}

} // namespace

bool parse_stroke_point_text(const char** cursor, StrokePoint* point)
{
    StrokePoint p;
    p.pressure = kStrokeChannelOne;
    p.wheel = kStrokeChannelOne;
    if (!script_parse_fixed(cursor, "x", &p.x, 0.0, -1.0) ||
        !script_parse_fixed(cursor, "y", &p.y, 0.0, -1.0) ||
        !script_parse_long(cursor, "time", &p.time, 0, -1))
        return false;
    if (line_goes_on(cursor)) {
        if (!parse_channel(cursor, "prs", &p.pressure))
            return false;
        if (line_goes_on(cursor)) {
            if (!parse_channel(cursor, "tlt", &p.tilt) || !parse_channel(cursor, "brg", &p.bearing))
                return false;
            if (line_goes_on(cursor) &&
                (!parse_channel(cursor, "whl", &p.wheel) || !script_parse_end_of_line(cursor)))
                return false;
        }
    }
    *point = p;
    return true;
}

bool print_stroke_point(const StrokePoint& p)
{
    char line[192];
    int used =
        std::snprintf(line, sizeof line, "pnt x %7.2f y %7.2f time %ld", real(p.x), real(p.y), long(p.time));
    const PointLineFields fields = fields_needed(p);
    if (fields >= PointLineFields::Pressure)
        used += std::snprintf(line + used, sizeof line - size_t(used), " prs %4.2f", real(p.pressure));
    if (fields >= PointLineFields::TiltBearing)
        used += std::snprintf(line + used, sizeof line - size_t(used), " tlt %4.2f brg %4.2f", real(p.tilt),
                              real(p.bearing));
    if (fields >= PointLineFields::Wheel)
        used += std::snprintf(line + used, sizeof line - size_t(used), " whl %4.2f", real(p.wheel));
    std::snprintf(line + used, sizeof line - size_t(used), "\n");
    return print_text(line);
}

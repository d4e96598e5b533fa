// tests/app/direct_stroke.cpp: the stroke engine called directly on a copy of
// the document a program run painted by hand (tests/app/direct_stroke.h).
#include "tests/app/direct_stroke.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "brush/brush_library.h"
#include "brush/brush_random.h"
#include "brush/brush_state.h"
#include "brush/paint_procs.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_tokens.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "raster/engine_random.h"
#include "raster/tile_rows.h"
#include "script/header_token_ids.h"
#include "script/script_library_scripts.h"
#include "script/script_token.h"
#include "script/session.h"
#include "shell/front_document.h"
#include "shell/new_document_settings.h"
#include "shell/toolbox.h"
#include "tests/shell/headless_program_fixture.h"
#include "toolkit/random.h"

namespace direct_stroke {
namespace {

using headless_program::key;
using headless_program::run_until;

// What a recording holds of its first stroke: the random states it began
// with (the base library's and the brush random source's seed; the
// rendering engine's generator was reseeded with the latter), and the points.
struct RecordedStroke {
    int32_t random_state = 0, brush_seed = 0;
    std::vector<StrokePoint> points;
};

// The stroke points of one point token, or nothing when it is damaged.
std::optional<std::vector<StrokePoint>> points_of(Session* session, const ScriptToken& header)
{
    std::vector<uint8_t> payload(size_t(header.length - kScriptTokenHeaderSize));
    if (session_get_payload(session, header, payload.data()) != kSessionReadDone)
        return std::nullopt;
    StrokeMemorySource source(payload);
    StrokePointReader reader(header, source);
    if (!reader.begin())
        return std::nullopt;
    std::vector<StrokePoint> points;
    for (StrokePoint point; reader.next(&point);)
        points.push_back(point);
    return points;
}

bool is_point_token(int16_t id)
{
    return id == kStrokePointToken || id == kLegacyStrokeRunToken || id == kStrokePoint6Token ||
           id == kStrokeRunToken;
}

// Reads the recording `name` of the open script library up to the end of its
// first stroke; the reason when it cannot.
std::string read_recording(const std::string& name, RecordedStroke* out)
{
    const Counted counted(name);
    const int16_t id = find_script_by_name(counted);
    if (id < 0)
        return "no recording named " + name;
    Session* session = session_open(session_library_files().kind, id, 1, nullptr);
    if (session == nullptr)
        return "the recording " + name + " does not open";
    bool seeded = false, in_stroke = false, ended = false;
    ScriptToken header;
    while (!ended && session_get_bytes(session, &header, sizeof header, kItemHeader) == kSessionReadDone) {
        if (header.id == kTokenStartRandom && !seeded) {
            int32_t values[2] = {};
            seeded = session_get_bytes(session, values, sizeof values, kItemInt32) == kSessionReadDone;
            out->random_state = values[0];
            out->brush_seed = values[1];
        } else if (is_point_token(header.id) && in_stroke) {
            const std::optional<std::vector<StrokePoint>> points = points_of(session, header);
            if (!points)
                break;
            out->points.insert(out->points.end(), points->begin(), points->end());
        } else {
            in_stroke = in_stroke || header.id == kStrokeStartToken;
            ended = in_stroke && header.id == kStrokeEndToken;
            if (!session_skip_payload(session, header))
                break;
        }
    }
    session_close(session);
    session_free(session);
    if (!seeded)
        return "the recording holds no random states";
    if (!ended || out->points.empty())
        return "the recording holds no whole stroke";
    return {};
}

// The program, run in a folder that holds the painted run's script library.
class RecordingProgram final : public headless_program::HeadlessProgram {
  public:
    explicit RecordingProgram(std::string scripts) : scripts_(std::move(scripts)) {}

  private:
    void prepare_folder() override
    {
        std::filesystem::copy_file(scripts_, folder_ / "Lumarti8 Scripts.ssd",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string scripts_;
};

// The variant of the shipped library made current as the variant selector
// makes a picked cell current.
std::string use_brush(const Brush& brush)
{
    const Counted category(brush.category), variant(brush.variant);
    std::memcpy(current_category_name, category.bytes, size_t(category.bytes[0]) + 1);
    std::memcpy(current_variant_name, variant.bytes, size_t(variant.bytes[0]) + 1);
    BrushVariant record{};
    if (!read_variant_file(category, variant, record))
        return "no variant " + brush.category + "/" + brush.variant;
    current_variant = record;
    apply_current_variant(true);
    return {};
}

std::string paint(const std::string& script, const Brush& brush, int16_t width, int16_t height,
                  uint32_t paper, Painting* out)
{
    if (!headless_program::HeadlessProgram::start_program())
        return "the program does not start";
    RecordedStroke recorded;
    if (std::string error = read_recording(script, &recorded); !error.empty())
        return error;
    NewDocumentSettings& settings = new_document_settings();
    settings.width = width;
    settings.height = height;
    settings.paper_color = paper;
    key(kOktKeyN, 'n', kOktCmdKey);
    if (!run_until([] { return front_document() != nullptr; }))
        return "no new document";
    DocumentRecord* document = front_document();
    set_tool(kToolBrush);
    if (std::string error = use_brush(brush); !error.empty())
        return error;
    // As the recording's start left them.
    g_randomState = recorded.random_state;
    g_randomSeeded = 1;
    brush_random_set_seed(recorded.brush_seed);
    engine_random_set_seed(recorded.brush_seed);
    // As the brush tool's click and drag hand the points on.
    select_paint_procs();
    if (!stroke_start(recorded.points.front()))
        return "the stroke does not start";
    for (size_t i = 1; i < recorded.points.size(); ++i)
        stroke_add_point(recorded.points[i]);
    stroke_end();
    out->points = int(recorded.points.size());
    out->canvas.resize(size_t(width) * size_t(height));
    for (int16_t y = 0; y < height; ++y)
        tile_grid_get_row(&document->color_plane, y, 0, width,
                          out->canvas.data() + size_t(y) * size_t(width));
    for (uint32_t& pixel : out->canvas)
        pixel &= 0xFFFFFF;
    return {};
}

} // namespace

Painting paint_recorded_stroke(const std::string& scripts, const std::string& script, const Brush& brush,
                               int16_t width, int16_t height, uint32_t paper)
{
    Painting painting;
    RecordingProgram program(scripts);
    program.open_program();
    if (testing::Test::HasFatalFailure()) {
        painting.error = "the program's folder could not be laid out";
    } else {
        painting.error = paint(script, brush, width, height, paper, &painting);
        if (!painting.error.empty())
            painting.canvas.clear();
    }
    program.close_program();
    return painting;
}

} // namespace direct_stroke

// fuzz/shape_edit_tokens_fuzz.cpp: the shape editing commands (tokens 173,
// 174, 189, 191 to 194, 196 to 206) from a damaged or hostile script: every
// operation on their tokens (a token of any other length refused, nothing
// read past it), their text lines and control_point_wing_change's
// string_data lines imported and printed back the same, and the replays run
// on a small picture holding a curved and a straight shape, which must keep
// their closing copies equal to their first points and leave no busy bit.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shapes/vector/shape_edit_commands.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/front_document.h"

namespace {

bool ours(int16_t id)
{
    return id == kTokenMakeCompoundPath || id == kTokenReleaseCompoundPaths || id == kTokenPenPoint ||
           (id >= kTokenControlPointWingChange && id <= kTokenCornerClick) ||
           (id >= kTokenControlPointMove && id <= kTokenAveragePoints);
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, ours,
        [op](Session* session, ScriptToken* header) {
            const ScriptTokenEntry* entry = script_token_entry(header->id);
            return entry->handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_text(fuzz_lines_starting(
        text,
        {"curve_move", "control_point_move", "join", "make_compound_path", "release_compound_paths",
         "delete_control_points", "duplicate_shapes", "average_points", "pen_point",
         "control_point_wing_change", "string_data", "delete_back", "adjust_shape_handles", "rotate_shapes",
         "skew_shapes", "scissors_click", "control_point_add", "control_point_sub", "corner_click"}));
}

const FuzzTokenForms kForms{run_tokens, imported};

ShapeRecord* add_shape(DocumentRecord* document, const FixedPoint (&at)[4], bool curved)
{
    ShapeRecord* shape = alloc_shape_record();
    fuzz_check(shape != nullptr && alloc_shape_points(shape, 4) == 0, "a shape is made");
    ShapePoint* p = shape_points(shape);
    for (int i = 0; i < 4; ++i) {
        p[i].flags = kShapePointCubic | (curved ? 0 : kShapePointCornerBit) | kShapePointSelected;
        p[i].anchor = at[i];
        p[i].first_control = curved ? FixedPoint{at[i].x + 0x30000, at[i].y - 0x50000} : at[i];
        p[i].second_control =
            curved ? FixedPoint{at[(i + 1) % 4].x - 0x20000, at[(i + 1) % 4].y + 0x40000} : at[(i + 1) % 4];
    }
    p[4] = p[0];
    shape->point_count = 4;
    shape->flags = kFloaterFillOn;
    compute_shape_bounds(shape);
    list_insert_after(document->floaters.previous, shape);
    return shape;
}

DocumentRecord* small_front_picture()
{
    DocumentRecord* document = picture_new_default(32, 32, nullptr, 0x00FFFFFF, 0);
    fuzz_check(document != nullptr, "a small picture is made");
    document->zoom = kFixedOne;
    static constexpr int32_t kIdentity[4] = {kFixedOne, 0, 0, kFixedOne};
    view_transform_set(&document->transforms, FixedPoint{}, FixedPoint{}, kFixedOne, kIdentity);
    const int32_t k = kFixedOne;
    add_shape(document, {{2 * k, 2 * k}, {14 * k, 2 * k}, {14 * k, 14 * k}, {2 * k, 14 * k}}, false);
    add_shape(document, {{16 * k, 16 * k}, {30 * k, 17 * k}, {29 * k, 30 * k}, {17 * k, 29 * k}}, true);
    g_front_document = document;
    return document;
}

void check_shapes(DocumentRecord* document)
{
    for_each_shape_in(&document->floaters, false, [](ShapeRecord* shape) {
        int32_t n = 0;
        const ShapePoint* p = outline_points(shape, &n);
        fuzz_check(p != nullptr, "a shape keeps its points");
        fuzz_check(std::memcmp(&p[n], &p[0], sizeof(ShapePoint)) == 0, "the closing copy is the first point");
        fuzz_check((shape->flags & kShapeBusy) == 0, "no busy bit is left behind");
        return true;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading();
    static const bool undo_ready = undo_pool_init();
    (void)undo_ready;
    fuzz_check(init_bezier_buffer(), "the flattening blocks are there");
    DocumentRecord* document = small_front_picture();
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed shape edit imports as what prints the same");
    (void)run_tokens(tokens, kScriptOpExecute);
    check_shapes(document);
    g_front_document = nullptr;
    picture_release(document);
    return 0;
}

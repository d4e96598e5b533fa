// fuzz/quick_curve_tokens_fuzz.cpp: quick_curve_data (187) and
// quick_curve_close (188) from a damaged or hostile script. Every operation
// reads a token whole and never past it (a size word other than the length
// less 12, an odd or oversized size, or damaged shape data refused); text
// lines import, print and import again the same; played on a small picture,
// every shape a replay leaves has its closing entry equal to its first.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <string>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "script/script_registry.h"
#include "shapes/vector/freehand_curve.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

bool is_ours(int16_t id)
{
    return id == kTokenQuickCurveData || id == kTokenQuickCurveClose;
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, is_ours,
        [op](Session* session, ScriptToken* header) {
            const ScriptHandler handler =
                header->id == kTokenQuickCurveData ? quick_curve_data_command : quick_curve_close_command;
            return handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_text(
        fuzz_lines_starting(text, {"quick_curve_data", "hex_data", "quick_curve_close"}));
}

const FuzzTokenForms kForms{run_tokens, imported};

void check_shapes(DocumentRecord* document)
{
    for (CircularList* node = document->floaters.next; node != &document->floaters; node = node->next) {
        auto* layer = static_cast<FloaterRecord*>(node);
        if (layer->type != kFloaterShape)
            continue;
        auto* shape = static_cast<ShapeRecord*>(layer);
        const ShapePoint* points = shape_points(shape);
        fuzz_check(shape->point_count >= 0, "a point count is not negative");
        if (points != nullptr)
            fuzz_check(points[shape->point_count].anchor == points[0].anchor, "entry n is entry 0");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading();
    init_default_shape_attributes();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    DocumentRecord* document = picture_new_default(64, 64, nullptr, 0x00FFFFFF, 0);
    fuzz_check(document != nullptr, "a small picture is made");
    g_front_document = document;
    if ((data[0] & 1) != 0) {
        const std::string tokens = imported(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check_text_round_trip(kForms, tokens, "a printed quick curve imports as what prints the same");
        (void)run_tokens(tokens, kScriptOpExecute);
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            (void)run_tokens(rest, op);
    }
    check_shapes(document);
    g_front_document = nullptr;
    g_front_current_floater = nullptr;
    picture_release(document);
    return 0;
}

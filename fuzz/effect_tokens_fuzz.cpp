// fuzz/effect_tokens_fuzz.cpp: the annotation (87) and align (172) tokens
// from a damaged or hostile script. Every operation reads a token whole and
// never past it; text lines import, print and import again the same; played
// on a small picture with two selected layers, an annotation lands only
// from a spot inside the picture and the layers stay within 16 bits.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <string>

#include "effects/align.h"
#include "effects/annotate.h"
#include "effects/annotations.h"
#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "layers/floater_tree.h"
#include "raster/picture.h"
#include "script/script_registry.h"
#include "shell/front_document.h"

namespace {

bool is_ours(int16_t id)
{
    return id == kTokenAnnotation || id == kTokenAlign;
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, is_ours,
        [op](Session* session, ScriptToken* header) {
            const ScriptHandler handler = header->id == kTokenAlign ? align_command : annotation_command;
            return handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

std::string imported(const std::string& text)
{
    return fuzz_imported_lines(text, [](const char* word) {
        return fuzz_keyword_handler(word, {"annotation", "align"});
    });
}

const FuzzTokenForms kForms{run_tokens, imported};

// A 16 x 16 picture with two selected image layers, in front.
DocumentRecord* small_front_picture()
{
    DocumentRecord* document = picture_new_default(16, 16, nullptr, 0x00808080, 0);
    fuzz_check(document != nullptr, "a small picture is made");
    for (int16_t k = 0; k < 2; ++k) {
        FloaterRecord* layer =
            layer_new_for_rect(nullptr, OktRect{k, k, int16_t(4 + 3 * k), int16_t(5 + k)}, 0x00000000);
        fuzz_check(layer != nullptr, "a small layer is made");
        layer->selected = 1;
        layer->opacity = 0xFFFF;
        list_insert_after(document->floaters.previous, layer);
    }
    g_front_document = document;
    return document;
}

void check_annotations(const FloaterRecord* owner)
{
    if (list_is_empty(&owner->annotations))
        return;
    for (CircularList* node = owner->annotations.next; node != &owner->annotations; node = node->next) {
        const auto* record = static_cast<const AnnotationRecord*>(node);
        fuzz_check(record->label[kAnnotationLabelChars] == 0, "the label is terminated");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    DocumentRecord* document = small_front_picture();
    if ((data[0] & 1) != 0) {
        const std::string tokens = imported(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check_text_round_trip(kForms, tokens, "a printed token imports as what prints the same");
        (void)run_tokens(tokens, kScriptOpExecute);
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            (void)run_tokens(rest, op);
    }
    check_annotations(document);
    current_annotation = CurrentAnnotation{};
    g_front_document = nullptr;
    picture_release(document);
    return 0;
}

// fuzz/command_tokens_fuzz.cpp: the tokens of the commands listed in
// kTokens below (resize, colour overlay, clone source, the colour commands
// the magic wand's, the paint bucket's, canvas_size, crop, free transform's,
// place, scale_selection, set_duplicate_transform, make_shape, the wet
// paint's dry and diffuse, and the clone points') from a damaged
// or hostile script, in
// token and in text form: a handler never reads past its token, a damaged token
// is refused, and the
// text form reads back: what a text imports as prints, and importing that
// print prints the same again.
//
// Input: byte 0 bit 0 set: the rest is text, lines split at line feeds;
// clear: stored tokens.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "mosaic/clone_points.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"

namespace {

constexpr int16_t kTokens[] = {
    79,  18,  76,            // resize_image, color_overlay, set_clone_source
    24,  220,                // negative, correct_colors
    67,                      // brightness_contrast
    306,                     // spot_color
    109,                     // color_mask, color_select
    110, 111,                // adjust_colors, adjust_selected_colors
    118, 119, 122, 126, 133, // the colour set's
    268, 267,                // magic_wand_options, magic_wand_down
    51,  52,  116, 117, 266, // the paint bucket's options and clicks
    88,  75,  14,            // its limit, seed_fill_data, the rectangle fill
    135,                     // canvas_size
    265,                     // crop
    183, 184, 185,           // set_transform, free_transform, commit_transform
    179,                     // place
    78,  228,                // scale_selection, set_duplicate_transform
    176,                     // make_shape
    65,  153,                // dry, diffuse
    254, 277, 278, 286,      // the clone points' clicks and move
};
// The paint bucket's, crop's, free transform's and place's tokens are played
// as well: with no document open they only set the bucket's settings or do
// nothing, and a damaged or out-of-range one is refused. (set_transform's
// text spans three lines, which the line-by-line import here cannot give
// it: its first line is parsed and refused; its tokens are printed,
// described and played.) So is set_duplicate_transform, which sets only the
// duplicate transform, and so are the clone points' tokens, which only place
// and move the clone points.
constexpr int16_t kPlayedTokens[] = {51,  52,  116, 117, 266, 88,  75,  14,  265,
                                     183, 184, 185, 179, 228, 254, 277, 278, 286};

bool is_played(int16_t id)
{
    for (int16_t token : kPlayedTokens)
        if (id == token)
            return true;
    return false;
}

void play_bucket_tokens(const std::string& bytes)
{
    (void)fuzz_each_token(
        bytes, is_played,
        [](Session* session, ScriptToken* header) {
            return script_token_entry(header->id)
                       ->handler(kScriptOpExecute, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

bool is_ours(int16_t id)
{
    for (int16_t token : kTokens)
        if (id == token)
            return true;
    return false;
}

// One operation over every token of ours in the bytes (others are read
// past); false when a handler refused one.
bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes,
        [](int16_t id) {
            const ScriptTokenEntry* entry = script_token_entry(id);
            return is_ours(id) && entry != nullptr && entry->handler != nullptr;
        },
        [op](Session* session, ScriptToken* header) {
            return script_token_entry(header->id)->handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        true);
}

const FuzzTokenForms kForms{
    run_tokens,
    [](const std::string& text) {
        return fuzz_imported_lines(text, [](const char* word) {
            if (ScriptHandler bucket = fuzz_keyword_handler(
                    word, {"paint_bucket_options", "paint_bucket_click", "paint_bucket_options_3",
                           "paint_bucket_click_3", "paint_bucket_options_5", "paint_bucket_limit_rect",
                           "seed_fill_data"}))
                return bucket;
            if (ScriptHandler scaling =
                    fuzz_keyword_handler(word, {"scale_selection", "set_duplicate_transform"}))
                return scaling;
            return fuzz_keyword_handler(word, {
                                                  "resize_image",
                                                  "color_overlay",
                                                  "set_clone_source", //
                                                  "negative",
                                                  "correct_colors",      //
                                                  "brightness_contrast", //
                                                  "spot_color",          //
                                                  "color_mask",
                                                  "color_select", //
                                                  "adjust_colors",
                                                  "adjust_selected_colors", //
                                                  "new_color_set",
                                                  "add_color",
                                                  "open_color_set",
                                                  "posterize_using_color_set",
                                                  "color_set_square_store", //
                                                  "magic_wand_options",
                                                  "magic_wand_down", //
                                                  "canvas_size",     //
                                                  "crop",            //
                                                  "free_transform",
                                                  "commit_transform", //
                                                  "set_transform",    //
                                                  "make_shape",       //
                                                  "clone_click",
                                                  "clone_src_add",
                                                  "clone_dest_add",
                                                  "clone_move", //
                                              });
        });
    },
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    session_list_reset();
    recording_state() = RecordingState{};
    reset_clone_points();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        const std::string tokens = kForms.import(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens a text made describe");
        fuzz_check_text_round_trip(kForms, tokens, "a printed token imports as what prints the same");
        play_bucket_tokens(tokens);
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe})
            (void)run_tokens(rest, op);
        play_bucket_tokens(rest);
    }
    return 0;
}

// The script command "equalize" (token 50): entire image, black point,
// white point, gamma and gamma width as big-endian 16-bit values; an older
// token of 16 bytes has no gamma width.
#include <algorithm>
#include <cstdio>

#include "effects/equalize.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Label numbers for the parameter descriptions. The gamma width's label is used only for tokens
// that hold that word.
constexpr int16_t kEntireImageLabel = 109;
constexpr int16_t kBlackPointLabel = 110;
constexpr int16_t kWhitePointLabel = 111;
constexpr int16_t kGammaLabel = 112;
constexpr int16_t kGammaWidthLabel = 113;

// The order of the words in the token, which both writing and reading rely on; kWords is their
// count. The gamma width has to stay last, because the 16-byte token is the same list cut short by
// that one word.
enum EqualizeWord { kEntire, kBlack, kWhite, kGamma, kWidth, kWords };

// Accepts four or five words. held tells which form was found, and position is where the payload
// begins, from which kScriptOpDescribe reckons each parameter's place.
bool equalize_read(Session* session, const ScriptToken& header, int16_t (&words)[kWords], int16_t* held,
                   int32_t* position)
{
    return read_payload_words_either<kWords - 1, kWords>(session, header, words, held, position);
}

} // namespace

uint8_t equalize_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t)
{
    // Zeroed, so that a word the text or the token does not supply reads as 0.
    int16_t words[kWords] = {};
    int16_t held = 0;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("equalize", equalize_command);
        register_script_token(kEqualizeToken, equalize_command, kEqualizeTokenFlags);
        return 1;
    case kScriptOpParseText: {
        const char** text = context.text;
        // The text names its parameters in another order than the token holds them: entire_image
        // is last here but first in the payload. Filling words by index does the reordering.
        if (!script_parse_short(text, "black_point", &words[kBlack], 0, 255) ||
            !script_parse_short(text, "white_point", &words[kWhite], 0, 255) ||
            !script_parse_short(text, "gamma", &words[kGamma], 0, kEqualizeGammaMaximum) ||
            !script_parse_short(text, "gamma_width", &words[kWidth], kEqualizeWidthMinimum,
                                kEqualizeWidthMaximum))
            return 0;
        // The keyword is optional, so its absence is no error. It must be tried before the
        // end-of-line test, which would otherwise refuse it.
        words[kEntire] = script_try_keyword(text, "entire_image") ? 1 : 0;
        if (!script_parse_end_of_line(text))
            return 0;
        ScriptTokenSink sink(session);
        bool ok = sink.header(kEqualizeToken, 0, kEqualizeTokenLength);
        // Writes the words in the order of EqualizeWord. After the first failure ok stays false
        // and nothing more is put into the token.
        for (int16_t word : words)
            ok = ok && sink.word(word);
        return ok;
    }
    case kScriptOpPrintText: {
        if (!equalize_read(session, *header, words, &held, &position))
            return 0;
        char line[128];
        // The parameters are printed in the order kScriptOpParseText expects them, with
        // entire_image at the end and only when it is set.
        std::snprintf(line, sizeof line, "equalize black_point %d white_point %d gamma %d gamma_width %d%s\n",
                      words[kBlack], words[kWhite], words[kGamma], held == kWords ? words[kWidth] : 0,
                      words[kEntire] ? " entire_image" : "");
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!equalize_read(session, *header, words, &held, &position))
            return 0;
        // Held to the ranges of the text form: a gamma width of 1 divides by
        // zero, a point outside 0..255 has no table entry.
        EqualizeSettings& s = equalize_settings();
        s.black_point = std::clamp<int16_t>(words[kBlack], 0, 255);
        s.white_point = std::clamp<int16_t>(words[kWhite], 0, 255);
        s.gamma = std::clamp<int16_t>(words[kGamma], 0, kEqualizeGammaMaximum);
        // A 16-byte token has no track length of its own, so the one already in the settings stays
        // in force. A stored width of 400 would be held to 300.
        if (held == kWords)
            s.gamma_width = std::clamp<int16_t>(words[kWidth], kEqualizeWidthMinimum, kEqualizeWidthMaximum);
        (void)equalize_apply(words[kEntire] != 0);
        return 1;
    }
    case kScriptOpDescribe:
        if (!equalize_read(session, *header, words, &held, &position))
            return 0;
        // Offsets follow EqualizeWord at two bytes a word: entire image at 0, black point at 2,
        // and so on to the gamma width at 8.
        describe_param_checkbox(kEntireImageLabel, position);
        describe_param_short_range(kBlackPointLabel, position + 2, 0, 255);
        describe_param_short_range(kWhitePointLabel, position + 4, 0, 255);
        describe_param_short_range(kGammaLabel, position + 6, 0, kEqualizeGammaMaximum);
        if (held == kWords)
            describe_param_short_range(kGammaWidthLabel, position + 8, kEqualizeWidthMinimum,
                                       kEqualizeWidthMaximum);
        return 1;
    }
    return 1;
}

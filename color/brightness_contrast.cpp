// The brightness and contrast curve, the tables it fills, and the command
// that applies them (with or without dialog 2).
#include "color/brightness_contrast.h"

#include <algorithm>
#include <cstring>

#include "color/brightness_contrast_internal.h"
#include "color/color_tables.h"
#include "color/mask_view_for_command.h"
#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "layers/operation_scope.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"
#include "toolkit/user_abort.h"

namespace {

// Shared with the dialog, whose sliders are bound to the brightness and contrast members.
BrightnessContrastState g_brightness_contrast;

// Below this (about 0.0305) x^g has lost most of its bits, so the lower half
// of the S-curve is taken as 2^(k-1) x^(gk) instead of (2 x^g)^k / 2.
constexpr OktFixed kDarkLevel = 2000;

} // namespace

BrightnessContrastState& brightness_contrast_state()
{
    return g_brightness_contrast;
}

OktFixed brightness_contrast_level(OktFixed x)
{
    const BrightnessContrastState& s = g_brightness_contrast;
    const OktFixed b = fixed_pow(x, s.g);
    // The exponents are multiplied first, so x is raised once by gk and the rounded b is not
    // raised again.
    if (x > 0 && b < kDarkLevel && s.g > 0x10000)
        return OktFixMul(fixed_pow(0x20000, s.k - 0x10000), fixed_pow(x, s.gk));
    if (b < 0x8000)
        return fixed_pow(2 * b, s.k) / 2;
    return 0x10000 - fixed_pow(2 * (0x10000 - b), s.k) / 2;
}

void brightness_contrast_fill_tables(ColorCorrectionTables& tables)
{
    BrightnessContrastState& s = g_brightness_contrast;
    // The exponents must be set before the loop, since brightness_contrast_level reads them. A
    // brightness of 45426 (ln 2) gives g = 0.5, which lifts a level of 0.25 to 0.5.
    s.g = fixed_exp(-s.brightness);
    s.k = fixed_exp(s.contrast);
    s.gk = OktFixMul(s.g, s.k);
    // The ends are set by hand: 255 * 257 is 65535, one short of full level.
    tables.alpha[0] = 0;
    tables.alpha[255] = 255;
    for (int32_t i = 1; i < 255; ++i) {
        // i * 257 spreads a byte over 16.16, and adding 0x8000 rounds. On a straight curve 128
        // becomes 32896, times 255 is about 127.998, and the result is 128 again.
        const int32_t level = (OktFixMul(255 << 16, brightness_contrast_level(i * 257)) + 0x8000) >> 16;
        tables.alpha[i] = uint8_t(std::clamp(level, 0, 255));
    }
    std::memcpy(tables.red, tables.alpha, sizeof tables.alpha);
    std::memcpy(tables.green, tables.alpha, sizeof tables.alpha);
    std::memcpy(tables.blue, tables.alpha, sizeof tables.alpha);
}

void build_brightness_contrast_tables()
{
    BrightnessContrastState& s = g_brightness_contrast;
    ColorCorrectionTables* tables = color_correction_tables();
    if (s.brightness == 0 && s.contrast == 0) {
        s.g = s.k = s.gk = 0x10000;
        identity_color_tables();
    } else if (tables != nullptr) {
        // Filling the tables does not touch the identity mark, so it has to be cleared here.
        clear_color_tables_identity();
        brightness_contrast_fill_tables(*tables);
    }
    // The tables are already rebuilt at this point; without a document only the redraw is left
    // out.
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 1);
    draw_front_picture_now();
}

void reset_color_adjust_sliders()
{
    BrightnessContrastState& s = g_brightness_contrast;
    // With the dialog open the zeros go through the sliders, so their display and the values stay
    // in step.
    if (!brightness_contrast_sliders_reset()) {
        s.brightness = 0;
        s.contrast = 0;
    }
    build_brightness_contrast_tables();
}

void brightness_contrast_dialog(uint8_t from_script, OktFixed* brightness, OktFixed* contrast)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    MaskViewForCommand mask_view(document);
    EffectFrame frame;
    if (!effect_frame_scope(document, from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk,
                            &frame))
        return;
    BrightnessContrastState& s = g_brightness_contrast;
    // The two pointers are read only on this path; the dialog path takes its values from the
    // shared state.
    if (from_script) {
        s.brightness = std::clamp(*brightness, -kBrightnessContrastLimit, kBrightnessContrastLimit);
        s.contrast = std::clamp(*contrast, -kBrightnessContrastLimit, kBrightnessContrastLimit);
        build_brightness_contrast_tables();
    } else if (!brightness_contrast_run_dialog()) {
        return;
    }
    mask_view.restore();
    // Cleared just before the work, so that the test below sees only a cancel made while the
    // tables are being applied.
    user_cancelled = 0;
    const bool applied = apply_color_tables(kBrightnessContrastUndoLabel);
    // The tables go back to the identity on every way out, or the view would
    // go on showing a curve the pixels never got.
    const OktFixed applied_brightness = s.brightness, applied_contrast = s.contrast;
    if (!applied || user_cancelled != 0) {
        user_cancelled = 0;
        reset_color_adjust_sliders();
        return;
    }
    // Reached only when the change was applied and not cancelled. The reset that follows sets the
    // shared values to 0.
    record_brightness_contrast(applied_brightness, applied_contrast);
    reset_color_adjust_sliders();
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
}

void bind_brightness_contrast_commands()
{
    // The zeros only fill the parameters, as from_script 0 never reads them. The routine returns
    // true even when the dialog is cancelled.
    bind_command_routine("brightness_contrast_dialog", [](const CommandCall&) {
        OktFixed brightness = 0, contrast = 0;
        brightness_contrast_dialog(0, &brightness, &contrast);
        return true;
    });
}

// color/color_set_commands_posterize.cpp: Posterize Using Color Set, every
// pixel of the operation area moved to its nearest swatch colour, in the
// colour commands' frame.
#include "color/color_set_commands.h"

#include <vector>

#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "effects/effect_frame.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

struct PosterizeRun {
    std::vector<uint32_t> colors;
    PosterizeCache cache;
};

void posterize_operation(void* context, uint32_t* pixels, int32_t count, int32_t, int32_t,
                         EffectFrameTarget target)
{
    // The swatches are colours: a mask or transparency row has none to take.
    if (target != EffectFrameTarget::kColor)
        return;
    auto* run = static_cast<PosterizeRun*>(context);
    posterize_row(run->cache, run->colors.data(), int32_t(run->colors.size()), pixels, count);
}

} // namespace

bool posterize_using_color_set()
{
    if (front_document() == nullptr)
        return false;
    ColorSetEntries entries;
    if (color_set().entries == nullptr)
        return false;
    if (!current_color_set(&entries) || entries.count <= 0) {
        (void)alert_message(kAlertColorSetEmpty);
        return false;
    }
    PosterizeRun run;
    run.colors.reserve(size_t(entries.count));
    for (int32_t i = 0; i < entries.count; ++i)
        run.colors.push_back(entries.entries[i].rgb & 0x00FFFFFF);
    const EffectFrameCommit commit =
        recording_state().playback_running != 0 ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk;
    bool ran = false;
    const EffectFrameResult result = run_effect_frame(kPosterizeUsingColorSetToken, kPosterizeProgressString,
                                                      posterize_operation, &run, commit, &ran);
    if (result != EffectFrameResult::kDone)
        return false;
    record_token(kPosterizeUsingColorSetToken);
    return true;
}

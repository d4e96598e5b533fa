// color/kromble_apply.cpp: the Kromble formula applied to a layer, the
// canvas or every frame of a movie, after the editor closed with OK.
#include "color/kromble_apply.h"

#include <algorithm>

#include "color/kromble_compiler.h"
#include "color/kromble_editor.h"
#include "color/kromble_engine.h"
#include "effects/effect_frame.h"
#include "materials/paper_grain.h"
#include "mosaic/clone_movie.h"
#include "mosaic/clone_source.h"
#include "mosaic/movie_services.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/frontview_services.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "shell/view_render.h"
#include "toolkit/counted_string.h"
#include "toolkit/random.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kKrombleNoMemory = 11; // message of string list 1

void show_cursor(int16_t id)
{
    if (id == kOktArrowCursor) {
        OktInitCursor();
        return;
    }
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

KrombleArea area_of(FloaterRecord* record, const OktRect& rect)
{
    KrombleArea area;
    area.layer = record;
    area.top = rect.top;
    area.left = rect.left;
    area.bottom = rect.bottom;
    area.right = rect.right;
    area.height = int16_t(rect.bottom - rect.top);
    area.width = int16_t(rect.right - rect.left);
    return area;
}

// The colour plane of the canvas or of the current image layer, whatever
// channel is current: formulas read and write pixels, not masks.
bool application_scope(DocumentRecord* document, EffectFrame* frame)
{
    return document != nullptr &&
           effect_frame_scope(document, EffectFrameCommit::kAsk, frame, EffectFrameClip::kLayer);
}

// A is the scope's record; on a layer, B is the canvas under the same place.
void take_areas(const EffectFrame& frame, KrombleArea* a, KrombleArea* b, bool* has_b)
{
    *a = area_of(frame.layer, frame.rect);
    *has_b = frame.on_floater;
    if (frame.on_floater) {
        OktRect under = frame.rect;
        OktOffsetRect(&under, frame.layer->h, frame.layer->v);
        *b = area_of(frame.document, under);
    }
}

// The formula the editor closed with, compiled, pushed into the history and
// emptied: the editor is closed now, so messages come as alerts.
bool compile_edited_formula(KrombleInstruction** code, int32_t* count)
{
    show_cursor(kOktWatchCursor);
    if (!kromble_compile(&g_kromble_formula, code, count)) {
        show_cursor(kOktArrowCursor);
        return false;
    }
    kromble_history_push();
    kromble_free_tokens(&g_kromble_formula);
    return true;
}

int16_t instruction_count(int32_t count)
{
    return int16_t(std::clamp<int32_t>(count, 0, INT16_MAX));
}

// The whole picture of a document as an area.
KrombleArea whole_picture(DocumentRecord* document)
{
    return area_of(document, OktRect{0, 0, document->height, document->width});
}

// The clone-source document whose movie goes in step with the open one, or
// null when the frame-stack option is off or the source has no movie.
DocumentRecord* paired_movie_document(DocumentRecord* document)
{
    DocumentRecord* source = clone_source_document();
    if (clone_movie_pairing.in_step == 0 || source == nullptr || source == document ||
        !document_has_frame_stack(source))
        return nullptr;
    return source;
}

void set_grain_position(KrombleGrainPosition at)
{
    CurrentPaper& paper = current_paper();
    paper.offset_row = at.v;
    paper.offset_column = at.h;
}

// The frames of the open movie, each run through the formula. False only when
// the user cancelled in a frame's run; the frames done stay changed.
bool run_movie_frames(DocumentRecord* document, FrameStack* movie, DocumentRecord* paired, int32_t offset,
                      const KrombleInstruction* code, int16_t count)
{
    KrombleGrainPosition grain;
    const int32_t frames = movie->frame_count;
    for (int32_t i = 0; i < frames; ++i) {
        goto_movie_frame(movie, i, 0);
        if (paired != nullptr &&
            !kromble_goto_paired_frame(paired, frame_stack_current_frame(movie) + offset))
            break;
        show_frame_counter();
        const KrombleArea a = whole_picture(document);
        KrombleArea b;
        if (paired != nullptr)
            b = whole_picture(paired);
        // The run's own progress report stays silent inside the movie's.
        app_starting = 1;
        (void)kromble_run(&a, paired != nullptr ? &b : nullptr, code, count);
        if (user_cancelled != 0) {
            app_starting = 0;
            user_cancelled = 0;
            return false;
        }
        (void)set_picture_changed(&document->changed, &kPictureChanged);
        app_starting = 0;
        (void)render_document_view(document, nullptr, nullptr);
        if (!frame_stack_frame_valid(movie))
            break;
        const CurrentPaper& paper = current_paper();
        grain = kromble_next_grain_position(grain, movie_grain_movement.mode, movie_grain_movement.step_v,
                                            movie_grain_movement.step_h, paper.rows, paper.width,
                                            uint16_t(random_word()), uint16_t(random_word()));
        set_grain_position(grain);
        if (progress_update(uint16_t(int64_t(i) * 0xFFFF / frames), 1))
            break;
    }
    return true;
}

} // namespace

bool kromble_target_areas(DocumentRecord* document, KrombleArea* a, KrombleArea* b, bool* has_b)
{
    EffectFrame frame;
    if (!application_scope(document, &frame))
        return false;
    take_areas(frame, a, b, has_b);
    return true;
}

bool kromble_begin_application(DocumentRecord* document, KrombleArea* a, KrombleArea* b, bool* has_b)
{
    EffectFrame frame;
    if (!application_scope(document, &frame))
        return false;
    if (!effect_frame_begin_undo(frame, kKrombleUndoLabel)) {
        (void)alert_message(kKrombleNoMemory);
        return false;
    }
    take_areas(frame, a, b, has_b);
    return true;
}

void kromble_finish_application(DocumentRecord* document)
{
    undo_close_step();
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    update_menus();
}

void kromble_abandon_application(DocumentRecord* document)
{
    // Taken back and dropped at once: left open, the step would take the
    // next operation's change into it.
    (void)undo_perform(1);
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    update_menus();
}

bool apply_kromble_to_layer()
{
    if (g_front_document == nullptr || !kromble_editor())
        return false;
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    if (!compile_edited_formula(&code, &count))
        return false;
    DocumentRecord* document = g_front_document;
    KrombleArea a, b;
    bool has_b = false;
    if (!kromble_begin_application(document, &a, &b, &has_b)) {
        show_cursor(kOktArrowCursor);
        return false;
    }
    user_cancelled = 0;
    const bool done = kromble_run(&a, has_b ? &b : nullptr, code, instruction_count(count));
    show_cursor(kOktArrowCursor);
    if (user_cancelled != 0) {
        user_cancelled = 0;
        kromble_abandon_application(document);
        return true;
    }
    if (!done) {
        kromble_abandon_application(document);
        return false;
    }
    kromble_finish_application(document);
    return true;
}

bool apply_kromble_to_movie()
{
    DocumentRecord* document = g_front_document;
    FrameStack* movie = open_movie();
    if (document == nullptr || movie == nullptr)
        return false;
    DocumentRecord* paired = paired_movie_document(document);
    if (!kromble_editor())
        return false;
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    if (!compile_edited_formula(&code, &count))
        return false;
    if (g_front_document == nullptr || !frame_stack_frame_valid(movie)) {
        show_cursor(kOktArrowCursor);
        return false;
    }
    const int32_t remembered = frame_stack_current_frame(movie);
    set_grain_position(KrombleGrainPosition{});
    const int32_t offset = paired != nullptr ? clone_movie_frame_offset(remembered) : 0;
    uint8_t title[256];
    cstr_to_pstr(kKrombleMovieProgressTitle, title);
    progress_begin(title);
    const bool finished = run_movie_frames(document, movie, paired, offset, code, instruction_count(count));
    if (!finished) {
        // A cancel inside a frame's run stays on the frame reached.
        progress_end();
        show_cursor(kOktArrowCursor);
        return true;
    }
    progress_end();
    goto_movie_frame(movie, remembered, 0);
    if (paired != nullptr)
        (void)kromble_goto_paired_frame(paired, remembered + offset);
    show_cursor(kOktArrowCursor);
    return true;
}

bool kromble_paired_frame_exists(int32_t frame, int32_t frame_count)
{
    return frame >= 0 && frame < frame_count;
}

bool kromble_goto_paired_frame(DocumentRecord* paired, int32_t frame)
{
    FrameStack* stack = paired != nullptr ? paired->frame_stack : nullptr;
    if (stack == nullptr)
        return false;
    if (!kromble_paired_frame_exists(frame, stack->frame_count)) {
        (void)alert_message(kKrombleNoPartnerAlert);
        return false;
    }
    goto_movie_frame(stack, frame, 0);
    return true;
}

KrombleGrainPosition kromble_next_grain_position(KrombleGrainPosition at, int16_t mode, int16_t step_v,
                                                 int16_t step_h, int16_t paper_rows, int16_t paper_width,
                                                 uint16_t random_v, uint16_t random_h)
{
    switch (mode) {
    case kMovieGrainRandom:
        return KrombleGrainPosition{int16_t((int32_t(random_v) * paper_rows) >> 16),
                                    int16_t((int32_t(random_h) * paper_width) >> 16)};
    case kMovieGrainStep:
        return KrombleGrainPosition{int16_t(at.v + step_v), int16_t(at.h + step_h)};
    default:
        return at;
    }
}

void bind_kromble_commands()
{
    bind_command_routine("apply_kromble_to_layer",
                         [](const CommandCall&) { return apply_kromble_to_layer(); });
    bind_command_routine("apply_kromble_to_movie", [](const CommandCall&) {
        if (open_movie() == nullptr)
            report_movies_not_available();
        return apply_kromble_to_movie();
    });
}

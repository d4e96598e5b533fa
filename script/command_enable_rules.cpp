// script/command_enable_rules.cpp: the enable rules that read the front
// document, its selection, floaters, channels and undo lists.
#include "script/command_enable_rules.h"

#include "effects/annotations.h"

#include "layers/channel_list.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"
#include "materials/pattern_library.h"
#include "media/digital_wet.h"
#include "media/impasto_settings.h"
#include "media/watercolor_layer.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/command_enable_rules_internal.h"
#include "script/enable_rule_selection.h"
#include "script/enable_rule_services.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "toolkit/circular_list.h"

namespace {

// Works out the value of one enable index from the front document: 1, 0, or kRuleUnchanged, mostly
// where the thing a rule asks about is absent. command_enable_rule asks the global rules first,
// then gathers the document, its current floater and, for listed indexes, the selection summary
// into EnableRuleInputs. It hands these to the helper for that index; the selection and floater
// helpers answer kNotGlobalRule to pass an index on. A value belongs to its index, not to a
// command: some rules give 1 when something is missing, as 148 does for a layer mask.
constexpr int32_t kPluginOptionNoExpand = 0x8;
constexpr int32_t kPluginOptionRevert = 0x2;
constexpr int32_t kPluginEntryUsesTarget = 0x1;

// The indexes whose rules read the selection summary.
bool enable_needs_selection_summary(int index)
{
    // An index whose rule reads in.sel has to be listed here, or that rule sees a default-made
    // state instead of the real selection. The ranges also take in indexes that do not use it,
    // such as 19 and 22, which only costs the gathering.
    return index == 4 || index == 5 || (index >= 16 && index <= 23) || (index >= 27 && index <= 34) ||
           (index >= 36 && index <= 54) || index == 106 || index == 117 || index == 118 || index == 142;
}

// Built afresh for each index asked. The floater comes out of the document, so a non-null floater
// implies a non-null document; rules that have tested the floater rely on this.
struct EnableRuleInputs {
    DocumentRecord* document = nullptr;
    FloaterRecord* floater = nullptr; // the current floater, null for the canvas
    EnableSelectionState sel;
};

int16_t rule_floater_kind(const FloaterRecord* floater)
{
    // The canvas gets -1, so callers can compare kinds without a null test of their own.
    return floater ? floater->type : int16_t(-1);
}

bool rule_has_layer_mask(const FloaterRecord* floater)
{
    return floater && floater->layer_mask;
}

bool rule_pending_transform(const FloaterRecord* floater)
{
    return floater_has_pending_transform(floater);
}

// The document's own masks: every document's channel list holds its
// composite, which is no mask to load.
bool rule_has_saved_masks(const DocumentRecord* document)
{
    return !list_is_empty(&document->user_masks);
}

bool rule_has_guides(const DocumentRecord* document)
{
    // A document may have no guide settings at all, so the pointer is tested before its lists; one
    // guide in either direction is enough.
    const GuideSettings* guides = document->guides;
    return guides && (!list_is_empty(&guides->horizontal) || !list_is_empty(&guides->vertical));
}

// 1 while the newest step of the front document can be faded toward the
// picture it changed.
int16_t enable_fade_rule(const EnableRuleInputs& in)
{
    // The emptiness test must come before the record is taken from the list's next link, since an
    // empty list has no step there. No document and no steps both leave the value unchanged, not
    // 0.
    if (!in.document || list_is_empty(&in.document->undo_list))
        return kRuleUnchanged;
    const UndoRecord* step = undo_record_of(in.document->undo_list.next);
    // Only a step of kind 1 that changed neither the selection nor a mask goes on to the tests
    // below.
    if (step->kind != 1 || step->selection_step || step->mask_record)
        return 0;
    if (rule_floater_kind(in.floater) == kFloaterPlugin)
        return 0;
    // The size test below concerns whole-layer steps only; a step outside a layer, or one that
    // holds cells only, passes here.
    if (!step->is_layer || step->cells_only)
        return 1;
    const FloaterRecord* layer = step->target;
    // The saved picture must still match the layer's size: a step saved at 200 by 300 for a layer
    // now 200 by 320 gives 0. A step with no target layer gives 0 too, and the null test guards
    // the reads after it.
    return rule_of(layer && step->saved_height == layer->height && step->saved_width == layer->width);
}

// Indexes 23 and 28 share the one-image test and differ with a selection and
// without a floater. Index 23 lights what acts on a selection ("Float",
// "Stroke Selection"), so a selection turns it on; index 28 holds back
// Clear and Cut only while no selection gives them something to act on.
int16_t enable_one_image_rule(const EnableRuleInputs& in, int16_t with_selection, int16_t without_floater)
{
    // The selection is asked first, so with_selection wins even when a floater is current. Index
    // 23 passes 1 and 1; index 28 passes 0 and kRuleUnchanged, so for 28 a selection over a single
    // image gives 0, and the same image without a selection gives 1.
    if (in.sel.has_selection)
        return with_selection;
    if (!in.sel.has_floater)
        return without_floater;
    return rule_of(in.sel.one_image_alone());
}

int16_t enable_channel_rule(const EnableRuleInputs& in, bool (*accept)(int16_t kind))
{
    // A missing document counts as kind -1, and any negative kind leaves the value unchanged, so
    // accept is called only with kinds from 0 up.
    const int16_t kind = in.document ? document_current_channel_kind(in.document) : int16_t(-1);
    if (kind < 0)
        return kRuleUnchanged;
    return rule_of(accept(kind));
}

// Called for 36, 38, 41, 42 and 43 only; the last is the default branch, so another index sent
// here would be answered as 43.
int16_t enable_plugin_floater_rule(const EnableRuleInputs& in, int index)
{
    const FloaterRecord* f = in.floater;
    switch (index) {
    case 36:
        if (!f)
            return 0;
        // Other kinds of floater give 1 without their options being read; a plugin floater gives 1
        // only with the no-expand bit clear. Options of 0xA hold both bits, so this index gives 0
        // while 41 gives 1.
        return rule_of(f->type != kFloaterPlugin || !(plugin_floater_options(f) & kPluginOptionNoExpand));
    case 38:
        return (in.document && f) ? rule_of(f->type == kFloaterPlugin) : kRuleUnchanged;
    case 41:
        if (!in.document || !f || f->type != kFloaterPlugin)
            return kRuleUnchanged;
        return rule_of((plugin_floater_options(f) & kPluginOptionRevert) != 0);
    case 42:
        // The flags come from the current plugin entry, not from the floater in the inputs, so
        // this case makes no floater test. Only an entry that uses a target makes the rule look
        // for a selection or a floater.
        if (!(current_plugin_floater_entry_flags() & kPluginEntryUsesTarget))
            return kRuleUnchanged;
        return rule_of(in.sel.has_selection || in.sel.has_floater);
    default: // 43
        if (!in.document || !f)
            return kRuleUnchanged;
        // These are the three kinds dispatch_floater_options has a dialog for, with the further
        // condition that a plugin floater passes floater_plugin_current(); keep the two in step.
        return rule_of(f->type == kFloaterLiquidInk || f->type == kFloaterShape ||
                       (f->type == kFloaterPlugin && floater_plugin_current()));
    }
}

int16_t enable_shape_rule(const EnableRuleInputs& in, int index)
{
    const FloaterSelectionSummary& s = in.sel.floaters;
    if (index == 46)
        return in.document ? rule_of(s.any_shape) : kRuleUnchanged;
    if (index == 52)
        return rule_of(s.shapes >= 2);
    // 47
    if (!in.sel.has_floater || in.sel.one_image_alone())
        return kRuleUnchanged;
    if (s.shapes > 0 || s.groups > 0)
        return rule_of(s.all_shapes);
    return s.any_plugin ? kRuleUnchanged : 0;
}

// Answers kNotGlobalRule for indexes it does not know, which sends command_enable_rule on to the
// document rules. Whether a missing floater means 0 or kRuleUnchanged is chosen case by case, so
// keep it when editing a case.
int16_t enable_floater_rule(const EnableRuleInputs& in, int index)
{
    const FloaterRecord* f = in.floater;
    const FloaterSelectionSummary& s = in.sel.floaters;
    switch (index) {
    case 4:
        return in.sel.has_floater ? rule_of(s.none_locked) : kRuleUnchanged;
    case 5:
        return in.sel.has_floater ? selected_floaters_drop_rule() : kRuleUnchanged;
    case 29: {
        if (!f || f->type != kFloaterImage)
            return 0;
        FloaterRecord* parent = find_floater_parent(in.document, in.floater);
        // The document is itself a floater record and is the parent of top-level floaters, so it
        // is ruled out by name: an image directly on the canvas gives 0, one nested in another
        // image gives 1.
        return rule_of(parent && parent != in.document && parent->type == kFloaterImage);
    }
    case 30:
        return rule_of(f && f->type == kFloaterImage && !list_is_empty(&f->floaters));
    case 31:
        return in.document ? rule_of(!list_is_empty(&in.document->floaters)) : kRuleUnchanged;
    case 32:
        return rule_of(in.sel.has_floater);
    case 33:
        return in.sel.has_floater ? rule_of(s.groups > 0) : kRuleUnchanged;
    case 34:
        // A selection that mixes the kinds gives 0, since each flag needs every selected floater
        // to be of its kind.
        return in.sel.has_floater ? rule_of(s.all_shapes || s.all_images || s.all_plugins) : kRuleUnchanged;
    case 37:
        return rule_of(f && rule_pending_transform(f));
    case 39:
        return in.document ? rule_of(rule_floater_kind(f) == kFloaterText) : kRuleUnchanged;
    case 40:
        if (!in.document)
            return kRuleUnchanged;
        // A floater of any kind but image gives 1 at once; an image gives 1 only with a transform
        // pending. Index 37 asks for the pending transform whatever the kind.
        return rule_of(f && (f->type != kFloaterImage || rule_pending_transform(f)));
    case 78:
        return in.document ? rule_of(rule_floater_kind(f) == kFloaterWaterColor) : kRuleUnchanged;
    case 80:
        return rule_floater_kind(f) == kFloaterWaterColor ? rule_of(watercolor_layer_is_wet(f))
                                                          : kRuleUnchanged;
    case 106:
        return rule_floater_kind(f) == kFloaterText ? rule_of(text_floater_blur_active(f)) : kRuleUnchanged;
    case 116:
        return current_floater_drop_rule();
    case 118:
        return rule_of(!s.any_expanded);
    default:
        break;
    }
    return kNotGlobalRule;
}

int16_t enable_layer_mask_rule(const EnableRuleInputs& in, int index)
{
    const FloaterRecord* f = in.floater;
    switch (index) {
    case 142:
        if (!in.document)
            return kRuleUnchanged;
        // One source is enough: the floater's own mask, an image-like floater, or a mask saved in
        // the document. The last lets the canvas, with no floater, give 1 as well.
        return rule_of(rule_has_layer_mask(f) || (f && floater_is_image_like(f)) ||
                       rule_has_saved_masks(in.document));
    case 146:
        // For 146 and 147, 1 is the answer for the canvas and for a floater that already has a
        // mask. They part on the others: a shape without a mask gives 0 for 146 but 1 for 147.
        if (!f || rule_has_layer_mask(f))
            return 1;
        return rule_of(!(floater_is_image_like(f) || f->type == kFloaterShape || f->type == kFloaterText));
    case 147:
        if (!f || rule_has_layer_mask(f))
            return 1;
        return rule_of(f->type != kFloaterImage);
    case 148:
        return rule_of(!rule_has_layer_mask(f));
    default:
        return rule_has_layer_mask(f) ? 1 : kRuleUnchanged; // 149
    }
}

// Rules that need a document and give `without` when there is none.
int16_t enable_document_flag_rule(const EnableRuleInputs& in, int index)
{
    // May be null, so each case that reads the document tests it first. Two indexes can share a
    // test and still differ without a document: 8 gives 0 where 105 gives kRuleUnchanged, though
    // both ask document_is_pattern.
    DocumentRecord* d = in.document;
    switch (index) {
    case 2:
    case 3:
        return rule_of(d != nullptr);
    case 6:
        return d ? rule_of(d->changed != 0) : 0;
    case 7:
        return d ? rule_of(document_is_movie(d)) : kRuleUnchanged;
    case 8:
        return d ? rule_of(document_is_pattern(d)) : 0;
    case 9:
        return d ? rule_of(d->file_name[0] != 0) : 0;
    case 10:
        return d ? rule_of(document_shows_impasto(d)) : 0;
    case 11:
        // Asks about tracing paper without looking at the document here; 84 makes the same test
        // but leaves the value unchanged when no document is open.
        return rule_of(tracing_paper_usable());
    case 19:
        return d ? rule_of(document_shows_selection_marquee(d)) : 0;
    case 22:
        return d ? rule_of(document_can_reselect(d)) : kRuleUnchanged;
    case 24:
        return d ? rule_of(rule_has_saved_masks(d)) : kRuleUnchanged;
    case 79:
        return d ? rule_of(painting_target_wet_layer_not_dry(d)) : kRuleUnchanged;
    case 81:
        return d ? rule_of(d->third_plane.valid != 0) : kRuleUnchanged;
    case 84:
        return d ? rule_of(tracing_paper_usable()) : kRuleUnchanged;
    case 85:
        return rule_of(d && d->ruler_settings);
    case 86:
        // The settings pointer is tested before the snap question, so a document without ruler
        // settings gives 0.
        return rule_of(d && d->ruler_settings && document_snaps_to_rulers(d));
    case 87:
        return rule_of(d && document_rulers_shown(d));
    case 88:
        return rule_of(d && rule_has_guides(d));
    case 89:
        return rule_of(d && rule_has_guides(d) && document_snaps_to_guides(d));
    case 90:
        return rule_of(d && d->guides && d->guides->shown);
    case 91:
    case 92:
        // The grid switches are globals, not part of the document, so a document is required
        // separately: a grid left on gives 0 once none is open.
        return rule_of(d && (grid_shown != 0));
    case 93:
        return rule_of(d && (grid_snap != 0));
    case 94:
        return rule_of(d && document_full_screen(d));
    case 95:
        return d ? rule_of(annotations_shown != 0) : kRuleUnchanged;
    case 99:
        return d ? rule_of(!list_is_empty(&d->undo_list)) : kRuleUnchanged;
    case 101:
        return d ? rule_of(!list_is_empty(&d->redo_list)) : kRuleUnchanged;
    case 105:
        return d ? rule_of(document_is_pattern(d)) : kRuleUnchanged;
    case 107:
        return d ? rule_of(document_is_brush_creator_canvas(d)) : kRuleUnchanged;
    case 115:
        // Only a movie is asked about its new frames; other documents leave the value unchanged.
        return (d && document_is_movie(d)) ? rule_of(movie_clears_new_frames(d)) : kRuleUnchanged;
    default:
        return kNotGlobalRule;
    }
}

int16_t enable_selection_rule(const EnableRuleInputs& in, int index)
{
    const EnableSelectionState& sel = in.sel;
    switch (index) {
    case 16:
        return rule_of(sel.has_selection);
    case 17:
        return rule_of(sel.more_than_one());
    case 18:
        // 18 and 21 are opposites while there is a selection, and both stay unchanged without one.
        return sel.has_selection ? rule_of(sel.rectangular) : kRuleUnchanged;
    case 20:
        if (!in.document)
            return kRuleUnchanged;
        return rule_of(sel.has_selection && doc_has_active_selection_path(in.document));
    case 21:
        return sel.has_selection ? rule_of(!sel.rectangular) : kRuleUnchanged;
    case 23:
        return enable_one_image_rule(in, 1, 1);
    case 27:
        return rule_of(sel.has_selection || sel.has_floater);
    case 28:
        return enable_one_image_rule(in, 0, kRuleUnchanged);
    case 117:
        if (!in.document)
            return kRuleUnchanged;
        // With a document open this is the exact opposite of index 20: no selection gives 1 here
        // and 0 there, an active selection path gives 0 here and 1 there.
        return sel.has_selection ? rule_of(!doc_has_active_selection_path(in.document)) : 1;
    default:
        return kNotGlobalRule;
    }
}

} // namespace

int16_t command_enable_rule(int index)
{
    if (index < 0 || index >= kCommandIndexCount)
        return kRuleUnchanged;
    // A global rule's answer is final, so an index with one never reaches the document rules
    // below.
    if (const int16_t global = global_enable_rule(index); global != kNotGlobalRule)
        return global;
    EnableRuleInputs in;
    in.document = g_front_document;
    in.floater = in.document ? in.document->current_floater : nullptr;
    // Must run before any helper is called, because the helpers read in.sel without knowing
    // whether it was filled.
    if (enable_needs_selection_summary(index))
        in.sel = enable_selection_state(in.document);
    if (index == 25)
        return enable_channel_rule(in, [](int16_t kind) { return kind >= 1 && kind <= 4; });
    if (index == 26)
        return enable_channel_rule(in, [](int16_t kind) { return kind == 1; });
    if (index == 150)
        return enable_channel_rule(in, [](int16_t kind) { return kind == 4; });
    if (index == 100)
        return enable_fade_rule(in);
    // 37, 39 and 40 lie inside the range but belong to enable_floater_rule. They have to be left
    // out, since the plugin helper would take them for 43.
    if (index >= 36 && index <= 43 && index != 37 && index != 39 && index != 40)
        return enable_plugin_floater_rule(in, index);
    if (index == 46 || index == 47 || index == 52)
        return enable_shape_rule(in, index);
    // This helper and the two before it answer whatever index they get, so these conditions alone
    // keep foreign indexes out.
    if (index >= 142 && index <= 149)
        return enable_layer_mask_rule(in, index);
    // The three remaining helpers share no index, so their order does not affect the result; an
    // index added to two of them would be answered by the earlier one.
    if (const int16_t value = enable_selection_rule(in, index); value != kNotGlobalRule)
        return value;
    if (const int16_t value = enable_floater_rule(in, index); value != kNotGlobalRule)
        return value;
    return enable_document_flag_rule(in, index);
}

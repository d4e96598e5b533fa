// layers/channel_list_view.cpp: the channels' eyes and the three mask-view
// bytes of documents and floaters that decide how shown masks are drawn:
// alone in grey while the picture is hidden, else as coloured overlays.
#include "layers/channel_list.h"

#include "layers/channel_list_internal.h"
#include "layers/layers_list_internal.h"
#include "platform/okt_sound.h"
#include "raster/picture.h"
#include "shell/front_document.h"

using namespace channel_list;

namespace {

// The picture's eye while show_masked_composite_temporarily has it closed.
uint8_t g_saved_composite_hidden = 0;

bool is_shown(const MaskRecord* mask)
{
    return mask->mask_visible != 0;
}

bool is_floater_channel(uint32_t kind)
{
    return kind == kChannelKindFloaterMask || kind == kChannelKindLayerMask;
}

// Showing one mask of the current floater hides its others.
void hide_other_floater_masks(DocumentRecord* document, const ChannelNode* shown)
{
    // Only this document's node list is walked. The document's own user masks have another kind,
    // so they stay as they are.
    for (ChannelNode* each : nodes_of(document))
        if (each != shown && is_floater_channel(each->kind))
            if (MaskRecord* mask = mask_of(each))
                mask->mask_visible = 0;
}

// The picture's eye; true when it changed.
bool set_composite_visibility(DocumentRecord* document, bool visible)
{
    const uint8_t hidden = visible ? 0 : 1;
    if (document->composite_hidden == hidden)
        return false;
    // With no mask showing there would be nothing left to draw, and with two or more the masks are
    // drawn as overlays on the picture.
    if (!visible && shown_mask_count(document) != 1) {
        // The picture can be hidden only while exactly one mask shows in its place.
        OktSysBeep(1);
        return false;
    }
    document->composite_hidden = hidden;
    return true;
}

} // namespace

namespace channel_list {

// Counts the document's user masks plus the current floater's layer mask. The floater's own user
// masks are not counted.
int shown_mask_count(const DocumentRecord* document)
{
    int shown = 0;
    (void)find_mask(document->user_masks, [&shown](const MaskRecord* mask) {
        // The predicate returns false for each mask, so the search runs through the whole list and
        // serves as a loop.
        shown += is_shown(mask) ? 1 : 0;
        return false;
    });
    return shown + (layer_mask_shown(document->current_floater) ? 1 : 0);
}

// Derives the document's view bytes from the number of shown masks, so it has to run after an eye
// has changed. Only with exactly one mask does composite_hidden survive; with none or several the
// picture is opened again. For example, a second mask shown while one stands alone in grey turns
// both into overlays.
void set_mask_view_flags_of(DocumentRecord* document)
{
    const int shown = shown_mask_count(document);
    if (shown == 0) {
        document->mask_view_shown = 0;
        document->composite_hidden = 0;
        document->mask_overlay = 0;
    } else if (shown == 1) {
        document->mask_view_shown = 1;
        document->mask_overlay = document->composite_hidden == 0 ? 1 : 0;
    } else {
        document->mask_view_shown = 1;
        document->composite_hidden = 0;
        document->mask_overlay = 1;
    }
}

} // namespace channel_list

// A composite node without an owner counts as visible, and a node without a mask as hidden.
bool channel_is_visible(const ChannelNode* node)
{
    if (node == nullptr)
        return false;
    if (node->kind == kChannelKindComposite)
        return node->owner == nullptr || node->owner->composite_hidden == 0;
    const MaskRecord* mask = mask_of(node);
    return mask != nullptr && mask->mask_visible != 0;
}

void set_channel_visibility(DocumentRecord* document, ChannelNode* node, bool visible)
{
    if (document == nullptr || node == nullptr)
        return;
    bool changed = false;
    if (node->kind == kChannelKindComposite) {
        // A refused or needless change of the picture's eye ends here, with the view bytes
        // untouched and nothing redrawn.
        changed = set_composite_visibility(document, visible);
        if (!changed)
            return;
    } else if (MaskRecord* mask = mask_of(node)) {
        // Compared before the byte is overwritten, since the old state decides whether the window
        // is redrawn.
        changed = (mask->mask_visible != 0) != visible;
        mask->mask_visible = visible ? 1 : 0;
        if (is_floater_channel(node->kind)) {
            if (visible)
                hide_other_floater_masks(document, node);
            update_floater_channel_state(node->owner);
        }
    }
    // Must follow the writes above, because the count reads the masks' visible bytes, including
    // those just hidden on the floater.
    set_mask_view_flags_of(document);
    // The whole view: a shown or hidden mask changes how every pixel is drawn.
    if (changed)
        invalidate_document_window(document);
}

void click_channel(ChannelNode* node, bool on_eye)
{
    click_channel_in(front_document(), node, on_eye);
}

void channel_list::click_channel_in(DocumentRecord* document, ChannelNode* node, bool on_eye)
{
    if (document == nullptr || node == nullptr)
        return;
    // A click on the eye toggles and records visibility but leaves the current channel alone.
    if (on_eye) {
        set_channel_visibility(document, node, !channel_is_visible(node));
        record_mask_attributes(node);
        return;
    }
    if (node == document->current_channel)
        return;
    // A hidden channel is brought into view before it is selected. The picture needs no explicit
    // opening: once no mask is left showing, set_mask_view_flags_of clears composite_hidden.
    if (!channel_is_visible(node)) {
        if (node->kind == kChannelKindComposite || node->kind == kChannelKindDocumentMask)
            for (ChannelNode* each : nodes_of(document))
                if (each->kind == kChannelKindDocumentMask)
                    set_channel_visibility(document, each, false);
        if (node->kind != kChannelKindComposite)
            set_channel_visibility(document, node, true);
        // Comes last because set_composite_visibility refuses to hide the picture unless exactly
        // one mask shows, so the others must be off and the clicked one on by now.
        if (node->kind == kChannelKindDocumentMask)
            set_channel_visibility(document, get_channel_by_row(document, 0), false);
    }
    select_channel(document, node);
    record_select_mask(node);
}

void set_mask_view_flags()
{
    if (DocumentRecord* document = front_document())
        set_mask_view_flags_of(document);
}

// Sets the floater's own three bytes afresh. Unlike a document, a floater hides its composite as
// soon as a mask shows, and its overlay byte stays 0. The argument is returned for chaining, null
// included.
FloaterRecord* update_floater_channel_state(FloaterRecord* floater)
{
    if (floater == nullptr)
        return nullptr;
    floater->mask_view_shown = 0;
    floater->composite_hidden = 0;
    floater->mask_overlay = 0;
    if (layer_mask_shown(floater) ||
        (floater->type == kFloaterImage && find_mask(floater->user_masks, is_shown) != nullptr)) {
        floater->mask_view_shown = 1;
        floater->composite_hidden = 1;
    }
    return floater;
}

void show_masked_composite_temporarily(bool on)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    if (on) {
        // Only this byte needs saving, as the other two are derived again on the way back. There
        // is one slot, so an "on" must be matched by its "off" before the next "on".
        g_saved_composite_hidden = document->composite_hidden;
        document->mask_view_shown = 1;
        document->composite_hidden = 1;
        document->mask_overlay = 0;
        return;
    }
    // Restored before the flags are derived, because with one shown mask the overlay byte depends
    // on composite_hidden.
    document->composite_hidden = g_saved_composite_hidden;
    set_mask_view_flags_of(document);
}

bool doc_shows_mask_overlay(const FloaterRecord* record)
{
    if (record == nullptr)
        return false;
    if (layer_mask_shown(record))
        return true;
    // The is_document test must come first, since the downcast is valid only for a document
    // record.
    return record->is_document != 0 &&
           layer_mask_shown(static_cast<const DocumentRecord*>(record)->current_floater);
}

// Searches in a fixed order: the record's own layer mask, then the layer mask of a document's
// current floater, then the first shown user mask. User masks are considered only for records of
// type kFloaterImage.
void* get_displayed_mask(const FloaterRecord* record)
{
    if (record == nullptr)
        return nullptr;
    if (layer_mask_shown(record))
        return record->layer_mask;
    if (record->is_document != 0) {
        const FloaterRecord* current = static_cast<const DocumentRecord*>(record)->current_floater;
        if (layer_mask_shown(current))
            return current->layer_mask;
    }
    if (record->type != kFloaterImage)
        return nullptr;
    return find_mask(record->user_masks, is_shown);
}

void clear_channel_rect(ChannelNode* node, const OktRect& rect)
{
    if (node == nullptr)
        return;
    if (MaskRecord* mask = mask_of(node))
        fill_mask_rect_full(mask, rect);
}

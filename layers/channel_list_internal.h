// layers/channel_list_internal.h: what the channel list's files share: the
// walk over a document's nodes, a node's mask as a record, and the
// document-taking forms of the front-document routines.
#pragma once
#include <cstdint>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "raster/picture.h"

namespace channel_list {

// Characters of a name the Channels palette shows.
constexpr int kRowNameChars = 31;

// The nodes of a list head in order, for range-for; the next node is read
// before a body runs, so a body may remove the node it is given.
class NodeRange {
  public:
    class Iterator {
      public:
        Iterator(CircularList* at, const CircularList* head) : at_(at), next_(at->next), head_(head) {}
        ChannelNode* operator*() const { return static_cast<ChannelNode*>(at_); }
        Iterator& operator++()
        {
            at_ = next_;
            next_ = at_ != head_ ? at_->next : at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

      private:
        CircularList* at_;
        CircularList* next_;
        const CircularList* head_;
    };
    explicit NodeRange(const DocumentRecord* document) : head_(const_cast<CircularList*>(&document->channels))
    {
    }
    // A head never linked (a zeroed record) holds no nodes.
    Iterator begin() const { return list_is_empty(head_) ? end() : Iterator(head_->next, head_); }
    Iterator end() const { return Iterator(head_, head_); }

  private:
    CircularList* head_;
};

inline NodeRange nodes_of(const DocumentRecord* document)
{
    return NodeRange(document);
}

// Calls visit(mask) for each mask of a user-mask list head in order, until
// it answers true; a head never initialised holds none. The mask found, or null.
template <class Visit> MaskRecord* find_mask(const CircularList& masks, Visit&& visit)
{
    if (list_is_empty(&masks))
        return nullptr;
    for (CircularList* at = masks.next; at != &masks; at = at->next)
        if (visit(static_cast<MaskRecord*>(at)))
            return static_cast<MaskRecord*>(at);
    return nullptr;
}

// The node's mask as a user-mask record (kinds 2 and 3, and the user-mask
// part of a kind-4 layer mask); null for the composite.
inline MaskRecord* mask_of(const ChannelNode* node)
{
    switch (node->kind) {
    case kChannelKindDocumentMask:
    case kChannelKindFloaterMask:
        return static_cast<MaskRecord*>(node->mask);
    case kChannelKindLayerMask:
        return static_cast<LayerMaskRecord*>(node->mask);
    default:
        return nullptr;
    }
}

inline LayerMaskRecord* layer_mask_of(const FloaterRecord* floater)
{
    return floater != nullptr ? static_cast<LayerMaskRecord*>(floater->layer_mask) : nullptr;
}

// The floater's layer mask is shown (its eye is open).
inline bool layer_mask_shown(const FloaterRecord* floater)
{
    const LayerMaskRecord* mask = layer_mask_of(floater);
    return mask != nullptr && mask->mask_visible != 0;
}

// An image or water-colour floater: the kinds that keep user masks of their own.
inline bool keeps_own_masks(const FloaterRecord* floater)
{
    return floater != nullptr && (floater->type == kFloaterImage || floater->type == kFloaterWaterColor);
}

// The mask-view bytes of the document from its shown masks.
void set_mask_view_flags_of(DocumentRecord* document);
// The number of shown masks the picture's eye counts: the document's user
// masks and the current floater's layer mask.
int shown_mask_count(const DocumentRecord* document);
// The node's place among the nodes of its kind in the document's list (from 1); -1 when absent.
int16_t kind_index_in(const DocumentRecord* document, const ChannelNode* node);
// The node of the document that is the index-th of its kind; index 0 is the composite.
ChannelNode* find_by_kind_index_in(const DocumentRecord* document, uint32_t kind, int16_t index);
// The document's list has the node.
bool list_holds(const DocumentRecord* document, const ChannelNode* node);

// Clicks on a node of the document's list (click_channel's document form).
void click_channel_in(DocumentRecord* document, ChannelNode* node, bool on_eye);

// Rebuilds the document's list (rebuild_channel_list's document form).
void rebuild_list_of(DocumentRecord* document);

// Copies a counted string into a counted-string buffer of `capacity` bytes,
// cut to capacity - 1 characters.
void copy_counted_cut(const uint8_t* from, uint8_t* to, int capacity);

// Redraws the channel list's controls.
void redraw_channel_list();

} // namespace channel_list

namespace channel_list {

// What dialog 523 and mask_attributes set on a user mask.
struct MaskAttributes {
    uint32_t color = 0;      // 0x00RRGGBB
    uint16_t opacity = 0;    // of the overlay
    uint8_t view_masked = 0; // 0 or 1
    uint8_t name[kMaskNameBytes] = {};
};
// The user mask's attributes as they are.
MaskAttributes attributes_of(const MaskRecord* mask);
// Stores the attributes in the mask as one undo step (kind 35) that keeps
// the previous ones; a changed polarity redraws the mask's tiles.
void apply_mask_attributes(DocumentRecord* document, MaskRecord* mask, const MaskAttributes& attributes);
// Stores a layer mask's colour and opacity as one undo step (kind 35) that
// keeps the previous ones and its enabled byte.
void apply_layer_mask_attributes(DocumentRecord* document, LayerMaskRecord* mask, uint32_t color,
                                 uint16_t opacity);

} // namespace channel_list

// layers/channel_list.cpp: the nodes of a document's channel list: making,
// placing, naming and freeing them, the current channel, and finding a node
// by row, by index or by kind and index.
#include "layers/channel_list.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "color/color_controls.h"
#include "layers/channel_list_control.h"
#include "layers/channel_list_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/state_binding.h"
#include "shell/front_document.h"
#include "toolkit/counted_string.h"

namespace channel_list {

// Copies a counted string, whose byte 0 is the length. `capacity` includes that byte: with 32, a
// name of 40 characters keeps 31 and its count becomes 31. No terminator is written.
void copy_counted_cut(const uint8_t* from, uint8_t* to, int capacity)
{
    const int n = std::min<int>(from[0], capacity - 1);
    to[0] = uint8_t(n);
    std::copy(from + 1, from + 1 + n, to + 1);
}

void redraw_channel_list()
{
    redraw_state_objects(kChannelListState, true);
}

// The node is only compared, not read, so the question can be asked of a pointer whose node may
// already be freed.
bool list_holds(const DocumentRecord* document, const ChannelNode* node)
{
    if (document == nullptr || node == nullptr)
        return false;
    for (ChannelNode* each : nodes_of(document))
        if (each == node)
            return true;
    return false;
}

// Counts from 1 among nodes of the same kind, in list order. With a composite, a layer mask and
// two document masks, the last node gives 2. A node outside the list gives -1.
int16_t kind_index_in(const DocumentRecord* document, const ChannelNode* node)
{
    if (document == nullptr || node == nullptr)
        return -1;
    int16_t seen = 0;
    for (ChannelNode* each : nodes_of(document)) {
        if (each->kind == node->kind)
            ++seen;
        if (each == node)
            return seen;
    }
    return -1;
}

// The reverse of kind_index_in for indexes from 1 up. Index 0 ignores `kind` and gives the first
// row.
ChannelNode* find_by_kind_index_in(const DocumentRecord* document, uint32_t kind, int16_t index)
{
    if (document == nullptr || index < 0)
        return nullptr;
    if (index == 0)
        return get_channel_by_row(document, 0);
    int16_t seen = 0;
    for (ChannelNode* each : nodes_of(document))
        if (each->kind == kind && ++seen == index)
            return each;
    return nullptr;
}

} // namespace channel_list

using namespace channel_list;

namespace {

// The node was built by placement new in a block from OktNewPtrClear, so it is destroyed by hand
// and the block goes back to the same allocator; `delete` would not match.
void free_node(ChannelNode* node)
{
    node->~ChannelNode();
    OktDisposePtr(node);
}

CircularList* head_of(DocumentRecord* document)
{
    return &document->channels;
}

// Where a node of `kind` goes: the node it follows.
CircularList* place_for(DocumentRecord* document, uint32_t kind)
{
    CircularList* head = head_of(document);
    // These places keep the list order: the composite first, a layer mask straight after it,
    // floater masks ahead of the first document mask, and other kinds at the end. Row 0 is taken
    // to be the composite throughout, so nothing else may be put before it.
    switch (kind) {
    case kChannelKindComposite:
        return head;
    case kChannelKindLayerMask:
        return list_is_empty(head) ? head : head->next;
    case kChannelKindFloaterMask:
        for (ChannelNode* each : nodes_of(document))
            if (each->kind == kChannelKindDocumentMask)
                return each->previous;
        return head->previous;
    default:
        return head->previous;
    }
}

// The floater's name and string `suffix` of list 400.
void floater_channel_name(const FloaterRecord* floater, int16_t suffix, uint8_t* name, int capacity)
{
    // Starts empty, so without a floater the name is the suffix alone.
    CountedString text{};
    if (floater != nullptr)
        pstr_copy(text, floater->name);
    CountedString tail;
    OktGetIndString(tail, kChannelStrings, suffix);
    pstr_append(text, tail);
    copy_counted_cut(text, name, capacity);
}

} // namespace

// Makes a node and links it at the place its kind calls for; it neither selects the node nor
// redraws the list. For a layer mask `name` and `mask` are ignored: both come from the owner. Null
// when the document is null, the kind is out of range or memory runs out.
ChannelNode* add_channel_node(DocumentRecord* document, FloaterRecord* owner, uint32_t kind,
                              const uint8_t* name, void* mask)
{
    if (document == nullptr || kind == kChannelKindUnused || kind > kChannelKindLayerMask)
        return nullptr;
    void* block = OktNewPtrClear(int32_t(sizeof(ChannelNode)));
    if (block == nullptr)
        return nullptr;
    auto* node = new (block) ChannelNode{};
    node->kind = kind;
    node->owner = owner != nullptr ? owner : document;
    node->mask = mask;
    if (kind == kChannelKindLayerMask) {
        node->mask = owner != nullptr ? owner->layer_mask : nullptr;
        floater_channel_name(owner, kLayerMaskSuffix, node->name, int(sizeof node->name));
    } else if (name != nullptr) {
        copy_counted_cut(name, node->name, int(sizeof node->name));
    } else {
        // Only this branch uses up a number of the document's channel counter.
        make_mask_name(document, owner, node->name, int(sizeof node->name), kind == kChannelKindFloaterMask);
    }
    list_insert_after(place_for(document, kind), node);
    return node;
}

void remove_channel_node(DocumentRecord* document, ChannelNode* node)
{
    if (document == nullptr || node == nullptr)
        return;
    CircularList* head = head_of(document);
    if (document->current_channel == node) {
        // A replacement is chosen while the node is still linked, since its neighbours are needed:
        // the next node, or the previous one when this is the last. Removing the last of
        // composite, mask 1, mask 2 makes mask 1 current; removing the only node leaves none.
        CircularList* other = node->next != head ? node->next : node->previous;
        document->current_channel = other != head ? static_cast<ChannelNode*>(other) : nullptr;
        if (document->current_channel != nullptr)
            document->current_channel->selected = 1;
    }
    list_unlink(node);
    free_node(node);
}

// Joins the optional floater name, a base string and the counter. A counter of 3 adds " 3" and
// becomes 4, so later names get new numbers even after a mask is removed. The cut to `capacity`
// comes last and takes from the end.
void make_mask_name(DocumentRecord* document, const FloaterRecord* owner, uint8_t* name, int capacity,
                    bool floater_style)
{
    CountedString text{};
    if (floater_style && owner != nullptr)
        pstr_copy(text, owner->name);
    CountedString base;
    OktGetIndString(base, kChannelStrings, floater_style ? kFloaterMaskSuffix : kMaskBaseName);
    pstr_append(text, base);
    char number[16];
    std::snprintf(number, sizeof number, " %d", document->channel_counter);
    CountedString tail;
    cstr_to_pstr(number, tail);
    pstr_append(text, tail);
    ++document->channel_counter;
    copy_counted_cut(text, name, capacity);
}

void select_channel(DocumentRecord* document, ChannelNode* node)
{
    if (document == nullptr)
        return;
    // Clearing every flag first leaves at most one node selected. A null node leaves none selected
    // and no current channel, and skips the list redraw.
    for (ChannelNode* each : nodes_of(document))
        each->selected = 0;
    if (node != nullptr) {
        node->selected = 1;
        redraw_channel_list();
    }
    refresh_color_controls(true, 0);
    document->current_channel = node;
}

ChannelNode* get_current_channel(const DocumentRecord* document)
{
    return document != nullptr ? document->current_channel : nullptr;
}

int16_t document_current_channel_kind(const DocumentRecord* document)
{
    const ChannelNode* node = get_current_channel(document);
    return node != nullptr ? int16_t(node->kind) : int16_t(-1);
}

int16_t channel_count()
{
    const DocumentRecord* document = front_document();
    return document != nullptr ? int16_t(list_count(&document->channels)) : int16_t(0);
}

ChannelNode* get_channel_by_row(const DocumentRecord* document, int16_t row)
{
    if (document == nullptr || row < 0)
        return nullptr;
    int16_t at = 0;
    for (ChannelNode* each : nodes_of(document))
        if (at++ == row)
            return each;
    return nullptr;
}

// Numbers the channels from 1, leaving out the composite, and counts on past the match so that
// `count` is the total. With composite, layer mask, A and B, n = 1 and skip_floater set, the node
// is A and the count 2. An n of 0 only counts.
ChannelByIndex get_channel_by_index(int16_t n, bool skip_floater)
{
    ChannelByIndex found;
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return found;
    bool first = true;
    int16_t row = 0;
    for (ChannelNode* each : nodes_of(document)) {
        if (row++ == 0)
            continue;
        // Only a layer mask directly after the composite is skipped, which is where place_for puts
        // it.
        const bool skipped = first && skip_floater && each->kind == kChannelKindLayerMask;
        first = false;
        if (skipped)
            continue;
        if (++found.count == n)
            found.node = each;
    }
    return found;
}

ChannelNode* find_channel_by_kind_index(uint32_t kind, int16_t index)
{
    return find_by_kind_index_in(front_document(), kind, index);
}

int16_t channel_kind_index(const ChannelNode* node)
{
    return kind_index_in(front_document(), node);
}

// Returns the current channel's place among the items added here, from 1, not its menu item
// number. In a menu of 5 items the separator is item 6 and the second channel is item 8, yet the
// result is 2. It is 0 when the composite is current or nothing was added.
int16_t append_channel_menu_items(OktMenuHandle menu)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || menu == nullptr || list_count(&document->channels) < 2)
        return 0;
    // Counted strings with the length first; "(-" is the menu manager's notation for a disabled
    // dividing line.
    static const uint8_t kSeparator[] = {2, '(', '-'};
    static const uint8_t kPlaceholder[] = {1, ' '};
    if (OktCountMenuItems(menu) > 0)
        OktAppendMenu(menu, kSeparator);
    int16_t current = 0;
    int16_t appended = 0;
    int16_t row = 0;
    for (ChannelNode* each : nodes_of(document)) {
        if (row++ == 0)
            continue;
        // The name is set as it is: a mask name may hold menu metacharacters.
        OktAppendMenu(menu, kPlaceholder);
        OktSetMenuItemText(menu, OktCountMenuItems(menu), each->name);
        ++appended;
        if (each == document->current_channel)
            current = appended;
    }
    return current;
}

/*
 * Makes empty group records, manages the link-text buffer of a record, and takes a floater apart
 * when its last holder lets go. free_floater is the centre: a shared record only loses a count,
 * while an unshared one gives up its link text and rendered copy before a release chosen by type.
 * Groups come back to it through free_children, so a tree is freed from the leaves up. Link text
 * is a length byte followed by the characters, in a buffer allocated on first need.
 */
#include "layers/floater_lifecycle.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "layers/floater_transform.h"
#include "layers/group_collapse.h"
#include "layers/image_pyramid.h"
#include "layers/shape_floater.h"
#include "platform/okt_cursors.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "text/text_services.h"

namespace {

void show_cursor(int16_t id)
{
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

void free_children(FloaterRecord* floater)
{
    CircularList* head = &floater->floaters;
    // Each child is unlinked before it is freed, since free_floater does not unlink. A child that
    // merely loses a count there is off the list too, so the loop still ends.
    while (!list_is_empty(head)) {
        CircularList* child = head->next;
        list_unlink(child);
        free_floater(static_cast<FloaterRecord*>(child));
    }
}

} // namespace

FloaterRecord* new_group_floater()
{
    show_cursor(kOktWatchCursor);
    void* memory = OktNewPtrClear(int32_t(sizeof(FloaterRecord)));
    // The arrow comes back before the null test, so a failed allocation does not leave the watch
    // showing.
    show_cursor(kOktArrowCursor);
    if (memory == nullptr)
        return nullptr;
    auto* group = new (memory) FloaterRecord{};
    group->type = kFloaterGroup;
    // Walks over a list stop on returning to its head, so the heads must be initialised before the
    // group is handed out.
    for (CircularList* list : {&group->floaters, &group->paths, &group->annotations, &group->user_masks})
        list_init(list);
    return group;
}

void ensure_floater_link_text(FloaterRecord* floater)
{
    if (floater == nullptr || floater->link_text != nullptr)
        return;
    // Cleared memory already reads as an empty text: the length byte is 0.
    floater->link_text = reinterpret_cast<uint8_t*>(OktNewPtrClear(kFloaterTextBytes));
    if (floater->link_text == nullptr)
        alert_message(kAlertOutOfMemory);
}

void free_floater_link_text(FloaterRecord* floater)
{
    if (floater == nullptr || floater->link_text == nullptr)
        return;
    OktDisposePtr(reinterpret_cast<char*>(floater->link_text));
    floater->link_text = nullptr;
}

bool set_floater_link_text(FloaterRecord* floater, const uint8_t* text, std::size_t length)
{
    ensure_floater_link_text(floater);
    if (floater == nullptr || floater->link_text == nullptr)
        return false;
    // The length has to fit in the one leading byte: 300 characters are kept as 255, stored from
    // byte 1 on.
    const std::size_t kept = std::min<std::size_t>(length, kFloaterTextBytes - 1);
    floater->link_text[0] = uint8_t(kept);
    if (kept > 0)
        std::memcpy(floater->link_text + 1, text, kept);
    return true;
}

int16_t free_floater(FloaterRecord* floater)
{
    if (floater == nullptr)
        return 0;
    // A transform source still held by another holder only loses this one.
    if (floater->use_count > 1) {
        --floater->use_count;
        return 1;
    }
    // A record still held elsewhere only loses that holder's reference.
    if (floater->ref_count > 1) {
        picture_release(floater);
        return 1;
    }
    // Text and rendering go first because the type branches below may end the record itself.
    free_floater_link_text(floater);
    if (floater->rendered_copy != nullptr)
        discard_floater_rendering(floater);
    switch (floater->type) {
    case kFloaterImage:
    case kFloaterWaterColor:
    case kFloaterLiquidInk:
        release_transform_source(floater);
        picture_release(floater);
        break;
    case kFloaterGroup:
        free_children(floater);
        picture_release(floater);
        break;
    case kFloaterShape:
        free_shape_floater(static_cast<ShapeRecord*>(floater));
        break;
    case kFloaterPlugin:
        free_plugin_floater(floater);
        break;
    case kFloaterText:
        free_text_layer(floater);
        break;
    default:
        picture_release(floater);
        break;
    }
    return 1;
}

int16_t fsspec_to_path(const OktFileSpec* file, char* out, std::size_t size)
{
    return OktGetFullPath(file->volume, file->parID, file->name, out, size);
}

int16_t floater_callback_nothing()
{
    return 0;
}

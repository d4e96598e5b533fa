/*
 * Answers questions about what a group holds by walking its circular child list, without changing
 * it. The tests for a single type go through holds_only, which calls itself for nested groups and
 * stops at the first member that does not fit. The other tests hand search a condition to try on
 * members that are not groups. Null, or a floater that is not a group, gives false throughout.
 */
#include "layers/floater_groups.h"

#include "raster/picture.h"

namespace {

bool is_group(const FloaterRecord* floater)
{
    return floater != nullptr && floater->type == kFloaterGroup;
}

const FloaterRecord* child(const CircularList* node)
{
    return static_cast<const FloaterRecord*>(node);
}

// Every child is of `type` or a group for which this holds (an empty group holds).
bool holds_only(const FloaterRecord* group, int16_t type)
{
    if (!is_group(group))
        return false;
    const CircularList* head = &group->floaters;
    for (const CircularList* node = head->next; node != head; node = node->next) {
        const FloaterRecord* member = child(node);
        // A plain member of another type fails both halves, as holds_only is false for what is not
        // a group.
        if (member->type != type && !holds_only(member, type))
            return false;
    }
    return true;
}

// Looks through the children in order for one that `matches`; a child group
// is entered and the search goes on inside it alone.
template <class Match> bool search(const FloaterRecord* group, Match matches)
{
    if (!is_group(group))
        return false;
    const CircularList* head = &group->floaters;
    for (const CircularList* node = head->next; node != head; node = node->next) {
        const FloaterRecord* member = child(node);
        if (member->type == kFloaterGroup)
            return search(member, matches);
        if (matches(member))
            return true;
    }
    return false;
}

bool search_type(const FloaterRecord* group, int16_t type)
{
    return search(group, [type](const FloaterRecord* member) { return member->type == type; });
}

} // namespace

bool group_contains_only_image_floaters(const FloaterRecord* floater)
{
    return holds_only(floater, kFloaterImage);
}

bool group_contains_only_shapes(const FloaterRecord* floater)
{
    return holds_only(floater, kFloaterShape);
}

bool group_contains_only_plugin_floaters(const FloaterRecord* floater)
{
    return holds_only(floater, kFloaterPlugin);
}

bool group_contains_image_floater(const FloaterRecord* floater)
{
    return search_type(floater, kFloaterImage);
}

bool group_contains_shape(const FloaterRecord* floater)
{
    return search_type(floater, kFloaterShape);
}

bool group_contains_plugin_floater(const FloaterRecord* floater)
{
    return search_type(floater, kFloaterPlugin);
}

bool group_contains_locked_floater(const FloaterRecord* floater)
{
    // Groups are entered and not tested, so the locked flag of the group asked about, or of one
    // nested in it, does not count.
    return search(floater, [](const FloaterRecord* member) { return (member->flags & kFloaterLocked) != 0; });
}

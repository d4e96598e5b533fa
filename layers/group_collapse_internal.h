// layers/group_collapse_internal.h: the image layer a merge draws into,
// shared by the collapse, the group render and the rendered copies, and the
// collapse as one undo step. Private to layers/group_collapse*.cpp and
// layers/rendered_copies*.cpp.
#pragma once

struct DocumentRecord;
struct FloaterRecord;

namespace group_collapse {

// A clear image layer of the document over `source`'s bounds, item masking
// on, with a depth plane (depth method add) when the document has one; null
// when memory is short.
FloaterRecord* new_merge_target(DocumentRecord* document, const FloaterRecord* source);
// What a merged layer keeps of its source once drawn: the selected, depth
// and expanded flags, full opacity, no link, feather or paths, item masking
// on and not inverted, the kept rectangle over its bounds.
void finish_merge_target(FloaterRecord* target, const FloaterRecord* source);

// Collapses the front document's current floater (when it is a group) as
// one undo step labelled 136, asking nothing; the new floater or null.
FloaterRecord* collapse_current_in_step();

} // namespace group_collapse

// materials/library_seed.cpp: the shipped items copied into an empty library.
#include "materials/library_seed.h"

#include "materials/library_kinds.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/res_file_scope.h"

bool seed_library_resources(int16_t target, int16_t source, uint32_t type)
{
    if (target == -1 || source == -1 || target == source)
        return false;
    ResFileScope kept;
    OktUseResFile(target);
    // A single resource of the type is enough to stop the seeding, so a library already in use
    // gets nothing added.
    if (OktCount1Resources(type) > 0)
        return false;
    OktUseResFile(source);
    const int16_t count = OktCount1Resources(type);
    bool added = false;
    for (int16_t index = 1; index <= count; ++index) {
        // Needed on each pass, because storing the previous item left the target current.
        OktUseResFile(source);
        int16_t id = 0;
        uint8_t name[256] = {};
        OktHandle stored = library_resource_at(type, index, true, &id, name);
        if (stored == nullptr)
            continue;
        OktHandle copy = stored;
        // The call replaces `copy` with a new handle, so the source file's own resource can be
        // released and is never added to a second file.
        const bool copied = OktHandToHand(&copy) == 0 && copy != nullptr;
        OktReleaseResource(stored);
        if (!copied)
            continue;
        OktUseResFile(target);
        OktAddResource(copy, type, id, name);
        // A failed add leaves the handle with us, so it is disposed of and the next item is tried.
        if (OktResError() != 0) {
            OktDisposeHandle(copy);
            continue;
        }
        OktWriteResource(copy);
        OktDetachResource(copy);
        OktDisposeHandle(copy);
        added = true;
    }
    OktUseResFile(target);
    OktUpdateResFile(target);
    return added;
}

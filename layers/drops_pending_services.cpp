// layers/drops_pending_services.cpp: temporary stand-ins, until their owners
// land, for three layer functions the drops call: the locked-floater rule,
// group collapse and the refresh after a conversion. Each owner's real
// definition replaces its stand-in here, and this file goes when it empties.
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/group_collapse.h"
#include "layers/layer_rows.h"
#include "raster/picture.h"
#include "shell/front_document.h"

bool check_selected_floaters_rule()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    bool none_locked = true;
    for_each_floater(
        document,
        [](FloaterRecord* floater, void* context) {
            if ((floater->flags & kFloaterLocked) != 0)
                *static_cast<bool*>(context) = false;
        },
        &none_locked);
    return none_locked;
}

// No group can be collapsed yet: the group stays as it is (null).
FloaterRecord* collapse_group(FloaterRecord*)
{
    return nullptr;
}

void finish_floater_conversion() {}

// layers/drops_pending_services.cpp: temporary stand-ins, until their owners
// land, for two layer functions the drops call: the locked-floater rule and
// the refresh after a conversion. Each owner's real
// definition replaces its stand-in here, and this file goes when it empties.
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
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

void finish_floater_conversion() {}

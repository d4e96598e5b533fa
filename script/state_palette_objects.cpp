#include "script/state_palette_objects.h"

#include "script/state_binding.h"

palette_obj::~palette_obj()
{
    forget_state_object(this);
}

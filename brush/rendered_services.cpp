// brush/rendered_services.cpp: stand-ins for the cloning core.
#include "brush/rendered_services.h"

#include "brush/stroke_state.h"

bool sample_clone_source(FixedPoint, FixedPoint*)
{
    assert_stroke_thread();
    return false;
}

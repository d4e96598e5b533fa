/*
 * Keeps the handles in one array and finds them by id with a linear search, on which moving,
 * setting and removing all rely. Array order doubles as stacking order for hit tests, so removal
 * has to preserve it. Moving a handle changes nothing here: the request goes to HandleMoved, and
 * the owner updates the positions.
 */
#include "text/glyphs/edit_handles.h"

#include <cstring>

DTEditHandle::DTEditHandle()
{
    handles_.SetGrowthLimit(10922);
}

int32_t DTEditHandle::HitTest(const OktPoint& q) const
{
    // Truncates: 10 at scale 0.05 gives 0, raised to 1 so that a 3 by 3 pixel target remains.
    int32_t a = int32_t(float(handle_half_size_) * handle_scale_);
    if (a == 0)
        a = 1;
    for (uint32_t i = handles_.Count(); i-- > 0;) {
        const OktPoint& p = handles_[i].position;
        if (p.h - a <= q.h && q.h <= p.h + a && p.v - a <= q.v && q.v <= p.v + a)
            return handles_[i].id;
    }
    return -1;
}

bool DTEditHandle::MoveHandle(int32_t id, const OktPoint& position, bool symmetric, bool toggle_kind)
{
    const int32_t index = FindHandle(id);
    if (index < 0 || handles_[uint32_t(index)].position == position)
        return false;
    return HandleMoved(id, position, symmetric, toggle_kind);
}

void DTEditHandle::RemoveAllHandles()
{
    (void)handles_.SetCount(0);
}

bool DTEditHandle::AddHandle(int32_t id, const OktPoint& position, int32_t value)
{
    return handles_.Append(EditHandle{position, id, value});
}

void DTEditHandle::SetHandle(int32_t id, const OktPoint& position, int32_t value)
{
    const int32_t index = FindHandle(id);
    if (index >= 0) {
        handles_[uint32_t(index)].position = position;
        handles_[uint32_t(index)].value = value;
    }
}

void DTEditHandle::RemoveHandle(int32_t id)
{
    const int32_t index = FindHandle(id);
    if (index < 0)
        return;
    EditHandle* data = handles_.Data();
    // Closes the gap in order; removing index 1 of 5 shifts three handles down.
    std::memmove(data + index, data + index + 1,
                 (handles_.Count() - uint32_t(index) - 1) * sizeof(EditHandle));
    (void)handles_.SetCount(handles_.Count() - 1);
}

int32_t DTEditHandle::FindHandle(int32_t id) const
{
    for (uint32_t i = 0; i < handles_.Count(); ++i)
        if (handles_[i].id == id)
            return int32_t(i);
    return -1;
}

// text/glyphs/edit_handles.h: small square handles in layer pixels that a drag moves.
//
// The handles are kept in the order they were added; the one under the mouse is searched from
// the last added back, so handles added later win where they overlap. A drag becomes one call
// of HandleMoved, which the concrete owner implements.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/growable_array.h"

struct EditHandle {
    OktPoint position;
    int32_t id = 0;    // the owner's numbering
    int32_t value = 0; // stored and copied only
};

class DTEditHandle {
  public:
    DTEditHandle();
    virtual ~DTEditHandle() = default;
    DTEditHandle(const DTEditHandle&) = delete;
    DTEditHandle& operator=(const DTEditHandle&) = delete;

    // The id of the handle containing the point (edges included), -1 for none.
    int32_t HitTest(const OktPoint& point) const;
    // False when there is no handle with the id or it already sits at the position; otherwise
    // HandleMoved's answer.
    bool MoveHandle(int32_t id, const OktPoint& position, bool symmetric, bool toggle_kind);
    void RemoveAllHandles();
    bool AddHandle(int32_t id, const OktPoint& position, int32_t value);
    void SetHandle(int32_t id, const OktPoint& position, int32_t value);
    void RemoveHandle(int32_t id);
    int32_t FindHandle(int32_t id) const;

    uint32_t HandleCount() const { return handles_.Count(); }
    const EditHandle& Handle(uint32_t index) const { return handles_[index]; }

    virtual bool HandleMoved(int32_t id, const OktPoint& position, bool symmetric, bool toggle_kind) = 0;

  protected:
    float handle_scale_ = 1.0f;
    bool move_whole_ = false; // dragging handle 0 moves the whole curve
    GrowableArray<EditHandle> handles_;
    int32_t handle_half_size_ = 10;
};

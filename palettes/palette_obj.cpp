/*
 * Supplies the behaviour that palette controls share and the defaults they override. An object is
 * built from a stored stream, a layer, explicit values or another object, and Write puts the
 * header back in the order the stream constructor reads it. Many of the virtual operations do
 * nothing here or report no value, so a host can call them on an object of whatever class. The
 * real work lies in geometry and visibility: AnchorRect follows the host's growth, HitTest answers
 * for the pointer, and InCurrentState decides whether Redraw has an effect.
 */
#include "palettes/palette_obj.h"

#include <cstring>

#include "palettes/palette_content_port.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_records.h"
#include "palettes/score_card_object.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/state_binding.h"

namespace {

constexpr uint32_t kHorizontalAnchors = kObjAnchorRightFollows | kObjAnchorLeftStays;
constexpr uint32_t kVerticalAnchors = kObjAnchorBottomFollows | kObjAnchorTopStays;

// By default an object keeps its place when its host grows.
uint32_t with_anchor_defaults(uint32_t flags)
{
    // Each axis is defaulted separately. Flags of 0 become 0xA00, both Stays bits. Flags of 0x100
    // (bottom follows) gain only 0x800, and the missing top bit still means that the top edge
    // moves too.
    if ((flags & kHorizontalAnchors) == 0)
        flags |= kObjAnchorLeftStays;
    if ((flags & kVerticalAnchors) == 0)
        flags |= kObjAnchorTopStays;
    return flags;
}

void move_rect(OktRect& r, int16_t dh, int16_t dv)
{
    r.left = int16_t(r.left + dh);
    r.right = int16_t(r.right + dh);
    r.top = int16_t(r.top + dv);
    r.bottom = int16_t(r.bottom + dv);
}

} // namespace

// The reads must keep the stored order: 12 bytes of numbers, 32 of rectangles and a 32-byte name
// make the 76-byte header. The state number comes from the stream, but the state record pointer
// comes from the cursor.
palette_obj::palette_obj(PaletteReadCursor& cursor) : owner(cursor.owner), state_record(cursor.state_record)
{
    id = cursor.s16();
    type = cursor.s16();
    flags = with_anchor_defaults(cursor.u32());
    state = cursor.s16();
    link_key = cursor.s16();
    bounds = cursor.rect();
    draw_rect = cursor.rect();
    extra_hit_rect = cursor.rect();
    aux_rect = cursor.rect();
    cursor.counted(name, sizeof name);
    // A name of one carriage return is how the stored form says "no name".
    if (name[0] == 1 && name[1] == 13)
        name[0] = 0;
}

// The flags are taken as given, without the anchor defaults. A caller who wants the object to stay
// put during Resize passes both Stays bits.
palette_obj::palette_obj(int16_t object_id, int16_t object_type, uint32_t object_flags,
                         PaletteRecord* palette, PaletteStateRecord* palette_state, const OktRect* rect,
                         const uint8_t* label)
    : id(object_id), type(object_type), flags(object_flags), owner(palette), state_record(palette_state),
      state(palette_state == nullptr ? 0 : palette_state->number)
{
    if (rect != nullptr)
        bounds = draw_rect = *rect;
    if (label != nullptr)
        pstr_copy_to_str31(name, label);
}

// A source without a layer leaves the rectangles and the name empty. As with the constructor
// above, the flags get no anchor defaults.
palette_obj::palette_obj(const PaletteLayerSource& source)
    : id(source.id), type(source.type), flags(source.flags), owner(source.owner),
      state_record(source.state_record),
      state(source.state_record == nullptr ? 0 : source.state_record->number)
{
    if (source.layer != nullptr) {
        bounds = draw_rect = source.layer->bounds;
        pstr_copy_to_str31(name, source.layer->name);
    }
}

// The base classes start fresh, so the copy is in no list until someone links it. It borrows the
// attached object, and shares_attached keeps its destructor from deleting what it does not own.
palette_obj::palette_obj(const palette_obj& other)
    : TQueue(), CommandSourceControl(), id(other.id), type(other.type), flags(other.flags),
      owner(other.owner), state_record(other.state_record), container(other.container), state(other.state),
      link_key(other.link_key), bounds(other.bounds), draw_rect(other.draw_rect),
      extra_hit_rect(other.extra_hit_rect), aux_rect(other.aux_rect), attached_object(other.attached_object),
      shares_attached(true)
{
    std::memcpy(name, other.name, sizeof name);
}

palette_obj::~palette_obj()
{
    // Containers unbind and unlink before deleting; this keeps a broadcast,
    // the hover idle or a key from ever reaching a deleted object.
    forget_state_object(this);
    forget_palette_object(this);
    unlink();
    if (!shares_attached)
        delete attached_object;
}

bool palette_obj::Draw(PixelMapHandle, const OktRect&, int16_t)
{
    return false;
}

bool palette_obj::TrackClick(const OktEventRecord&)
{
    return false;
}

void palette_obj::WritePayload(PaletteWriteCursor&) const {}

bool palette_obj::HandleKey(const OktEventRecord&)
{
    return false;
}

// Goes with WritePayload, which writes nothing here. A class that overrides one must keep the
// other in step, byte for byte.
size_t palette_obj::PayloadSize() const
{
    return 0;
}

void palette_obj::MoveContentBy(int16_t, int16_t) {}

bool palette_obj::HasExtraHitArea() const
{
    return false;
}

palette_obj* palette_obj::FindObjectAt(OktPoint point)
{
    return HitTest(point) ? this : nullptr;
}

void palette_obj::SetVisible(bool) {}

void palette_obj::FitToContent() {}

// Only the bounds and the draw rectangle follow the host's growth; the extra hit and auxiliary
// rectangles stay, unlike in MoveRectsBy.
void palette_obj::Resize(int16_t dh, int16_t dv)
{
    AnchorRect(bounds, dh, dv);
    AnchorRect(draw_rect, dh, dv);
}

bool palette_obj::HasFixedValue()
{
    return false;
}

bool palette_obj::HasIndexValue()
{
    return false;
}

bool palette_obj::HasOnOffValue()
{
    return false;
}

bool palette_obj::HasTextValue()
{
    return false;
}

// In 16.16 form this is -1.0, the counterpart of the -1 that GetIndexValue returns.
OktFixed palette_obj::GetFixedValue()
{
    return static_cast<OktFixed>(0xFFFF0000u);
}

int16_t palette_obj::GetIndexValue()
{
    return -1;
}

bool palette_obj::GetOnOffValue()
{
    return false;
}

void palette_obj::GetText(uint8_t* out)
{
    if (out != nullptr)
        out[0] = 0;
}

void palette_obj::BindState(bool) {}

// An object outside the current state is skipped, since drawing it would put it over the state now
// showing. Otherwise just its draw rectangle is drawn or invalidated.
void palette_obj::Redraw(bool mode)
{
    if (owner == nullptr || !InCurrentState())
        return;
    if (mode) {
        draw_palette_objects(owner, &draw_rect, 0);
        return;
    }
    palette_invalidate_rect(OwnerWindow(), draw_rect);
}

void palette_obj::SetEnabled(bool, bool) {}
void palette_obj::SetOnOff(bool, bool) {}
void palette_obj::SetIndexValue(int16_t, bool) {}
void palette_obj::SetFixedValue(OktFixed, bool) {}
void palette_obj::SetColorValue(uint32_t, bool) {}
void palette_obj::SetText(const uint8_t*, bool) {}
void palette_obj::SetPicture(int16_t, bool) {}

const OktCursor* palette_obj::GetCursor(const OktEventRecord&)
{
    return nullptr;
}

// Changes the owner alone. InCurrentState compares the new owner's current state with the old
// state_record, so an object that belongs to a state needs that pointer to match as well.
void palette_obj::SetOwner(PaletteRecord* new_owner)
{
    owner = new_owner;
}

void palette_obj::Write(PaletteWriteCursor& out) const
{
    out.s16(id);
    out.s16(type);
    out.u32(flags);
    out.s16(state);
    out.s16(link_key);
    out.rect(bounds);
    out.rect(draw_rect);
    out.rect(extra_hit_rect);
    out.rect(aux_rect);
    out.counted(name, sizeof name);
    WritePayload(out);
}

void palette_obj::MoveRectsBy(int16_t dh, int16_t dv)
{
    for (OktRect* r : {&bounds, &draw_rect, &extra_hit_rect, &aux_rect})
        move_rect(*r, dh, dv);
    MoveContentBy(dh, dv);
}

bool palette_obj::HitTest(OktPoint point)
{
    return OktPtInRect(point, &bounds) || (HasExtraHitArea() && OktPtInRect(point, &extra_hit_rect));
}

// Each edge moves by itself. Take left 10, right 50 and a host 20 wider: right follows with left
// stays gives 10 to 70, a stretch; right follows alone gives 30 to 70, a move; left stays alone
// changes nothing.
void palette_obj::AnchorRect(OktRect& rect, int16_t dh, int16_t dv) const
{
    if (flags & kObjAnchorRightFollows)
        rect.right = int16_t(rect.right + dh);
    if (!(flags & kObjAnchorLeftStays))
        rect.left = int16_t(rect.left + dh);
    if (flags & kObjAnchorBottomFollows)
        rect.bottom = int16_t(rect.bottom + dv);
    if (!(flags & kObjAnchorTopStays))
        rect.top = int16_t(rect.top + dv);
}

bool palette_obj::InCurrentState() const
{
    // Inside a container the object's own state record is not consulted: it must have state 0, and
    // the container decides the rest, through its own container if it has one.
    if (container != nullptr)
        return state == 0 && container->InCurrentState();
    if (state_record == nullptr)
        return true;
    // Compares record pointers, not state numbers, so an equal number in another palette does not
    // match.
    return owner != nullptr && owner->current_state_record == state_record;
}

OktWindowRecord* palette_obj::OwnerWindow() const
{
    return owner == nullptr ? nullptr : owner->window;
}

// materials/library_mover_resource.cpp: the mover's operations on resource
// libraries: an item is one typed resource with its companions (a named
// preview or icon, a chain of nameless continuation resources after its id).
#include "materials/library_mover.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/res_file_scope.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr OktResType kTypeSESP = OktFourCC("SESP");
constexpr OktResType kTypePICT = OktFourCC("PICT");

// Makes `reference` current for the life of the object, then restores the
// file that was current, and resource loading on.
class MoverResFileScope {
  public:
    explicit MoverResFileScope(int16_t reference) : file_(reference) {}
    ~MoverResFileScope() { OktSetResLoad(true); }
    MoverResFileScope(const MoverResFileScope&) = delete;
    MoverResFileScope& operator=(const MoverResFileScope&) = delete;

  private:
    ResFileScope file_;
};

// The resource of the current file without loading it.
OktHandle mover_find_named(OktResType type, const uint8_t* name)
{
    OktSetResLoad(false);
    OktHandle h = OktGet1NamedResource(type, name);
    OktSetResLoad(true);
    return h;
}

OktHandle mover_find_id(OktResType type, int16_t id)
{
    OktSetResLoad(false);
    OktHandle h = OktGet1Resource(type, id);
    OktSetResLoad(true);
    return h;
}

int16_t mover_resource_id(OktHandle h)
{
    int16_t id = 0;
    OktGetResInfo(h, &id, nullptr, nullptr);
    return id;
}

// Gives a resource found with loading off back, unless someone had it loaded.
void mover_release_unloaded(OktHandle h, bool was_loaded)
{
    if (h && !was_loaded)
        OktReleaseResource(h);
}

// A copy of a resource's data the caller owns: the file's own handle may be
// held by a selector, so it is never detached. Null when it cannot be read.
OktHandle mover_copy_resource_data(OktHandle resource)
{
    if (!resource)
        return nullptr;
    const bool was_loaded = *resource != nullptr;
    if (!was_loaded)
        OktLoadResource(resource);
    OktHandle copy = nullptr;
    if (*resource) {
        const int32_t size = OktGetHandleSize(resource);
        copy = OktNewHandle(size);
        if (copy && size > 0)
            std::memcpy(*copy, *resource, size_t(size));
    }
    mover_release_unloaded(resource, was_loaded);
    return copy;
}

// The ids after `item_id` that hold a continuation resource, up to the first
// missing one (bounded by the id range).
std::vector<int16_t> mover_chain_ids(OktResType chain_type, int16_t item_id)
{
    std::vector<int16_t> ids;
    if (chain_type == 0)
        return ids;
    for (int32_t id = int32_t(item_id) + 1; id <= 32767; ++id) {
        OktHandle h = mover_find_id(chain_type, int16_t(id));
        if (!h)
            break;
        ids.push_back(int16_t(id));
    }
    return ids;
}

// One resource read from the source and its place in the target.
struct MoverPiece {
    OktResType type = 0;
    OktHandle data = nullptr;
    bool named = false;
    int16_t id = 0; // in the target
};

// The old item of a name in the target and its companions, found by handle
// so that the new item of the same name can be stored beside them first.
struct MoverOldItem {
    std::vector<OktHandle> handles;
    int16_t id = -1;
    int chain_length = 0;
};

MoverOldItem mover_collect_old(LibraryKind kind, const uint8_t* name)
{
    MoverOldItem old;
    OktHandle item = mover_find_named(mover_item_type(kind), name);
    if (!item)
        return old;
    old.id = mover_resource_id(item);
    old.handles.push_back(item);
    if (const OktResType companion = mover_named_companion_type(kind))
        if (OktHandle h = mover_find_named(companion, name))
            old.handles.push_back(h);
    if (kind == 4)
        if (OktHandle h = mover_find_id(kTypeSESP, old.id))
            old.handles.push_back(h);
    const OktResType chain = mover_chain_type(kind);
    for (int16_t id : mover_chain_ids(chain, old.id)) {
        old.handles.push_back(mover_find_id(chain, id));
        ++old.chain_length;
    }
    return old;
}

// Removes the pieces stored at their target ids again (a failed copy).
void mover_remove_stored(const std::vector<MoverPiece>& pieces, size_t stored)
{
    for (size_t i = 0; i < stored; ++i)
        if (OktHandle h = mover_find_id(pieces[i].type, pieces[i].id))
            (void)remove_and_dispose_resource(h);
}

void mover_free_pieces(std::vector<MoverPiece>& pieces)
{
    for (MoverPiece& piece : pieces)
        if (piece.data)
            OktDisposeHandle(piece.data);
    pieces.clear();
}

// Whether no resource of the types has an id in [first, first + count].
bool mover_ids_free(const std::vector<MoverPiece>& pieces, int16_t first, int count)
{
    for (const MoverPiece& piece : pieces) {
        if (piece.type == kTypePICT)
            continue;
        for (int32_t id = first; id <= int32_t(first) + count; ++id) {
            if (id > 32767)
                return false;
            if (mover_find_id(piece.type, int16_t(id)))
                return false;
        }
    }
    return true;
}

// Moves the stored pieces to the ids of the old item (item id `to`, chain
// after it) once the old one is gone, so a replaced item keeps its id.
void mover_take_old_ids(std::vector<MoverPiece>& pieces, int16_t to)
{
    const int16_t from = pieces[0].id;
    for (MoverPiece& piece : pieces) {
        if (piece.type == kTypePICT)
            continue; // a look's preview keeps its own unique id
        OktHandle h = mover_find_id(piece.type, piece.id);
        if (!h)
            continue;
        piece.id = int16_t(to + (piece.id - from));
        OktSetResInfo(h, piece.id, nullptr);
    }
}

} // namespace

int16_t next_chain_item_id(int16_t reference, OktResType item_type, OktResType chain_type, int16_t none)
{
    if (reference == -1)
        return none;
    MoverResFileScope scope(reference);
    int32_t highest = -1;
    bool any = false;
    for (OktResType type : {item_type, chain_type}) {
        if (type == 0)
            continue;
        const int16_t count = OktCount1Resources(type);
        OktSetResLoad(false);
        for (int16_t index = 1; index <= count; ++index) {
            OktHandle h = OktGet1IndResource(type, index);
            if (!h)
                continue;
            const int16_t id = mover_resource_id(h);
            if (!any || id > highest)
                highest = id;
            any = true;
        }
        OktSetResLoad(true);
    }
    if (!any)
        return none;
    return highest >= 32767 ? int16_t(-1) : int16_t(highest + 1);
}

bool is_kept_preferences_gradation(LibraryKind kind, int16_t reference, const uint8_t* name)
{
    if (kind != 6 || reference == -1 || reference != prefs_file_refnum)
        return false;
    CountedString kept;
    OktGetIndString(kept, 1, kMoverKeptGradationEntry);
    return kept[0] != 0 && pstr_equal(kept, name);
}

bool delete_resource_library_item(LibraryKind kind, int16_t reference, const uint8_t* name)
{
    if (reference == -1 || !mover_item_name_usable(name) ||
        is_kept_preferences_gradation(kind, reference, name))
        return false;
    MoverResFileScope scope(reference);
    MoverOldItem old = mover_collect_old(kind, name);
    // A paper's thumbnail goes with it even when the paper itself is gone.
    if (old.handles.empty() && kind == 1)
        if (OktHandle h = mover_find_named(mover_named_companion_type(kind), name))
            old.handles.push_back(h);
    for (OktHandle h : old.handles)
        (void)remove_and_dispose_resource(h);
    OktUpdateResFile(reference);
    return true;
}

bool copy_resource_library_item(LibraryKind kind, int16_t source, int16_t target, const uint8_t* name)
{
    if (target == -1 || source == -1 || target == source || mover_kind_settings(kind, false) == nullptr ||
        !mover_item_name_usable(name))
        return false;
    if (is_kept_preferences_gradation(kind, target, name))
        return false;
    const OktResType item_type = mover_item_type(kind);
    const OktResType chain = mover_chain_type(kind);

    // The pieces, read from the source.
    std::vector<MoverPiece> pieces;
    {
        MoverResFileScope from(source);
        OktHandle item = mover_find_named(item_type, name);
        if (!item)
            return false;
        const int16_t source_id = mover_resource_id(item);
        pieces.push_back({item_type, mover_copy_resource_data(item), true, 0});
        for (int16_t id : mover_chain_ids(chain, source_id))
            pieces.push_back({chain, mover_copy_resource_data(mover_find_id(chain, id)), false, 0});
        const OktResType companion = mover_named_companion_type(kind);
        if (companion != 0 && kind != 1)
            if (OktHandle h = mover_find_named(companion, name))
                pieces.push_back({companion, mover_copy_resource_data(h), true, 0});
        if (kind == 4)
            if (OktHandle h = mover_find_id(kTypeSESP, source_id))
                pieces.push_back({kTypeSESP, mover_copy_resource_data(h), true, 0});
    }
    for (const MoverPiece& piece : pieces)
        if (!piece.data) {
            mover_free_pieces(pieces);
            (void)alert_message(kMoverAlertNoMemory);
            return false;
        }

    MoverResFileScope into(target);
    MoverOldItem old = mover_collect_old(kind, name);
    int16_t item_id = 0;
    if (kind == 3 || kind == 4)
        item_id = next_chain_item_id(target, item_type, chain, kind == 3 ? 1 : 0);
    else
        item_id = OktUnique1ID(item_type);
    OktUseResFile(target);
    const int chain_count = int(std::count_if(
        pieces.begin(), pieces.end(), [chain](const MoverPiece& piece) { return piece.type == chain; }));
    if (item_id < 0 || int32_t(item_id) + chain_count > 32767) {
        mover_free_pieces(pieces); // no ids left above the file's highest
        return false;
    }
    int16_t next_chain_id = item_id;
    for (MoverPiece& piece : pieces) {
        if (piece.type == item_type || piece.type == kTypeSESP)
            piece.id = item_id;
        else if (piece.type == chain)
            piece.id = ++next_chain_id;
        else if (piece.type == kTypePICT)
            piece.id = OktUniqueID(kTypePICT);
        else
            piece.id = item_id;
    }
    // Store the new item beside the old one; the old goes only once the new
    // one is whole in the file.
    size_t stored = 0;
    for (; stored < pieces.size(); ++stored) {
        MoverPiece& piece = pieces[stored];
        OktAddResource(piece.data, piece.type, piece.id, piece.named ? name : nullptr);
        if (OktResError() != kOktNoErr)
            break; // the handle is still ours
        OktHandle h = piece.data;
        piece.data = nullptr; // the file's now
        OktWriteResource(h);
        if (OktResError() != kOktNoErr) {
            (void)remove_and_dispose_resource(h);
            break;
        }
        OktDetachResource(h);
        OktDisposeHandle(h);
    }
    if (stored < pieces.size()) {
        mover_remove_stored(pieces, stored);
        mover_free_pieces(pieces);
        OktUpdateResFile(target);
        return false;
    }
    for (OktHandle h : old.handles)
        (void)remove_and_dispose_resource(h);
    if (old.id >= 0 && old.id != item_id) {
        const int chain_length = int(pieces.size()) - 1;
        if (mover_ids_free(pieces, old.id, chain_length))
            mover_take_old_ids(pieces, old.id);
    }
    mover_free_pieces(pieces);
    OktUpdateResFile(target);
    return OktResError() == kOktNoErr;
}

bool rename_resource_library_item(LibraryKind kind, int16_t reference, const uint8_t* old_name,
                                  const uint8_t* new_name)
{
    if (reference == -1 || mover_kind_settings(kind, false) == nullptr || !mover_item_name_usable(old_name) ||
        !mover_item_name_usable(new_name))
        return false;
    MoverResFileScope scope(reference);
    OktHandle item = mover_find_named(mover_item_type(kind), old_name);
    if (!item)
        return false;
    const int16_t id = mover_resource_id(item);
    std::vector<OktHandle> renamed{item};
    const OktResType companion = mover_named_companion_type(kind);
    if (companion != 0 && kind != 1)
        if (OktHandle h = mover_find_named(companion, old_name))
            renamed.push_back(h);
    if (kind == 4)
        if (OktHandle h = mover_find_id(kTypeSESP, id))
            renamed.push_back(h);
    for (OktHandle h : renamed)
        OktSetResInfo(h, mover_resource_id(h), new_name);
    OktUpdateResFile(reference);
    return OktResError() == kOktNoErr;
}

int16_t open_mover_resource_file(const OktFileSpec& file, int16_t other_reference)
{
    const int16_t saved = OktCurResFile();
    const int16_t reference = OktFSpOpenResFile(&file, kOktResReadWrite);
    OktUseResFile(saved);
    if (reference == -1) {
        (void)alert_message(kMoverAlertCannotOpen);
        return -1;
    }
    if (reference == other_reference) {
        (void)alert_message(kMoverAlertSameFile);
        return -1;
    }
    return reference;
}

/*
 * Creates, resizes and releases the counted records behind layers and documents, a document being
 * a layer record with further fields. Creation takes a zeroed block, initialises its lists and
 * then makes its tile planes, and a later failure hands the partly built record to free_floater.
 * Release counts down ref_count and takes the record apart only for the last user. Resizing works
 * on the front document and makes the new planes before it drops old content. A separate routine
 * looks through the event queue for waiting clicks and keys.
 */
#include "raster/picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "brush/stroke_state.h"
#include "effects/blur_engine.h"
#include "layers/crop_tool.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/image_pyramid.h"
#include "layers/layer_services.h"
#include "layers/magic_wand.h"
#include "layers/mask_records.h"
#include "layers/selection_commands.h"
#include "layers/selection_marquee.h"
#include "media/digital_wet.h"
#include "media/impasto_settings.h"
#include "media/nozzle.h"
#include "mosaic/mosaic_tiles.h"
#include "palettes/thumbnail.h"
#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/undo/undo_record.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/toolbox.h"
#include "shell/view_navigation.h"
#include "shell/view_scale.h"

namespace {

constexpr int16_t kChannelNamesList = 400;
constexpr int16_t kCompositeChannelName = 22;
constexpr int16_t kTextTool = 13;
constexpr uint8_t kSpace = ' ';

// Records are zeroed framework blocks holding a value-initialised record.
template <class Record> Record* new_block()
{
    void* memory = OktNewPtrClear(int32_t(sizeof(Record)));
    // The record lives in a framework block, so it goes back through OktDisposePtr and no
    // destructor runs. That is why picture_release deletes the members made with new one by one.
    return memory != nullptr ? new (memory) Record{} : nullptr;
}

void init_record_lists(FloaterRecord* record)
{
    // The release loops depend on initialised heads, so this must come before any step whose
    // failure releases the record.
    list_init(&record->paths);
    list_init(&record->annotations);
    list_init(&record->floaters);
    list_init(&record->user_masks);
}

void init_document_lists(DocumentRecord* document)
{
    init_record_lists(document);
    list_init(&document->undo_list);
    list_init(&document->redo_list);
    list_init(&document->mosaic_tile_nodes);
    list_init(&document->mosaic_tiles);
    list_init(&document->channels);
}

// Empties a list by handing each first node to `release`, which unlinks it.
template <class Release> void release_each(CircularList* head, Release release)
{
    // The first node is read afresh each round, so release may free it. A release that left the
    // node linked would keep this loop running forever.
    while (!list_is_empty(head))
        release(head->next);
}

void release_guide_node(CircularList* node)
{
    // Unlinked while its memory is still valid; the block holding the node is disposed of after
    // that.
    list_unlink(node);
    OktDisposePtr(guide_of(node));
}

void free_undo_history(DocumentRecord* document)
{
    release_each(&document->undo_list, undo_record_free);
    release_each(&document->redo_list, undo_record_free);
}

void free_child_layers(FloaterRecord* record)
{
    release_each(&record->floaters, [](CircularList* node) {
        // Taken out first, so the parent's list never leads to a released layer.
        list_unlink(node);
        free_floater(static_cast<FloaterRecord*>(node));
    });
}

void add_composite_channel(DocumentRecord* document)
{
    uint8_t name[256];
    OktGetIndString(name, kChannelNamesList, kCompositeChannelName);
    select_channel(document, add_channel_node(document, document, 0, name, nullptr));
}

void reset_channels(DocumentRecord* document)
{
    document->channel_counter = 1;
    // The heads are reset without walking the lists, so old channels and masks must be freed
    // before this, as clear_document_content does.
    list_init(&document->user_masks);
    list_init(&document->channels);
    document->current_channel = nullptr;
    add_composite_channel(document);
}

void set_view_defaults(DocumentRecord* document)
{
    document->window_rect = {100, 100, 300, 300};
    // The centre of the window rectangle above in 16.16: halfway between 100 and 300.
    document->window_origin = {200 * 65536, 200 * 65536};
    // The halving is done in whole pixels before scaling, so a width of 101 gives 50.0, not 50.5.
    document->picture_origin = {(document->width / 2) * 65536, (document->height / 2) * 65536};
    document->rotation_angle = 0;
    // A 2 x 2 identity matrix in 16.16, where 0x10000 is 1.0.
    const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
    std::copy(identity, identity + 4, document->rotation);
    document->zoom = 0x10000;
    // Comes last, once the rectangle, origins, rotation and zoom it follows are set.
    recompute_view(document, 0);
}

void store_file(DocumentRecord* document, const OktFileSpec* file)
{
    if (file == nullptr)
        return;
    std::memcpy(document->file_name, file->name, sizeof document->file_name);
    // Names start with a length byte. The display name keeps at most 31 characters, so a
    // 40-character file name is cut to 31 there while file_name takes the bytes as they are.
    const uint8_t length = std::min<uint8_t>(file->name[0], 31);
    document->name[0] = length;
    std::memcpy(document->name + 1, file->name + 1, length);
    document->file_volume = file->volume;
    document->file_parent = file->parID;
}

bool alloc_ruler_blocks(DocumentRecord* document)
{
    document->ruler_settings = new_block<RulerSettings>();
    document->guides = new_block<GuideSettings>();
    // The guide lists are made ready even if the ruler block failed, because free_document_side
    // walks them whenever guides is not null.
    if (document->guides != nullptr) {
        list_init(&document->guides->horizontal);
        list_init(&document->guides->vertical);
    }
    // On failure one block may still hang on the document; the caller releases the document, not
    // the block.
    return document->ruler_settings != nullptr && document->guides != nullptr;
}

void free_document_side(DocumentRecord* document)
{
    dispose_thumbnail_cache(document->thumbnail_cache);
    document->thumbnail_cache = nullptr;
    impasto_settings_destroy(document);
    picture_free_aux_record(document);
    wand_release_document(document);
    free_undo_history(document);
    release_each(&document->mosaic_tile_nodes, free_mosaic_tile_node);
    release_each(&document->mosaic_tiles, free_mosaic_tile);
    free_marquee_pools(document);
    free_saved_selection(document);
    free_crop_state(document);
    // The rulers' and guides' blocks belong to the document too, and so do the guides.
    if (document->guides != nullptr) {
        // The list heads lie inside the guides block, so the guides go before the block itself.
        release_each(&document->guides->vertical, release_guide_node);
        release_each(&document->guides->horizontal, release_guide_node);
    }
    OktDisposePtr(document->ruler_settings);
    OktDisposePtr(document->guides);
    document->ruler_settings = nullptr;
    document->guides = nullptr;
}

void release_source(FloaterRecord* record)
{
    // The source floater or pyramid of a pending transform, by its use count.
    release_transform_source(record);
}

bool valid_document_size(int16_t height, int16_t width)
{
    return height >= 1 && height <= kPictureMaxSide && width >= 1 && width <= kPictureMaxSide;
}

// Both the making and the swapping of planes index this table, so entry i of a new plane array
// belongs to the same member in each loop.
TileGrid FloaterRecord::*const kPlanes[] = {&FloaterRecord::color_plane, &FloaterRecord::second_plane,
                                            &FloaterRecord::third_plane, &FloaterRecord::fourth_plane};

// Makes a new plane like each valid plane of the document at the new size, all
// or none, so that a failure changes nothing.
bool make_planes_like(DocumentRecord* document, int16_t height, int16_t width, TileGrid (&planes)[4])
{
    for (size_t i = 0; i < std::size(kPlanes); ++i) {
        const TileGrid& old = document->*kPlanes[i];
        // A plane the document does not use is skipped and its slot stays as it was. The width
        // comes before the height in this call.
        if (old.valid != 0 && !tile_grid_init_like(&planes[i], document, width, height, &old)) {
            // Goes over the whole array, including slots the loop has not reached, so the caller
            // has nothing left to free.
            for (TileGrid& made : planes)
                tile_grid_free(&made);
            return false;
        }
    }
    return true;
}

void clear_document_content(DocumentRecord* document)
{
    // Every thumbnail was built from the content and size being replaced.
    if (document->thumbnail_cache != nullptr)
        document->thumbnail_cache->Clear();
    document->selection_outline_rebuild = 0;
    if (!list_is_empty(&document->paths))
        free_path_list(&document->paths);
    layer_free_pointer_list(document);
    // Cleared before the child layers are freed, so the document does not keep a current floater
    // that is gone.
    set_current_floater(document, nullptr);
    free_child_layers(document);
    free_channels_and_masks(document);
    free_marquee_pools(document);
    deselect(document);
    free_marquee_pools(document);
}

} // namespace

// ---- creation ----------------------------------------------------------------

DocumentRecord* picture_new(int16_t height, int16_t width, const OktFileSpec* file, const TileGrid* source,
                            uint32_t fill, uint8_t)
{
    // Checked before anything is allocated, so a refused size leaves nothing to free.
    if (!valid_document_size(height, width))
        return nullptr;
    DocumentRecord* document = new_block<DocumentRecord>();
    if (document == nullptr)
        return nullptr;
    document->height = height;
    document->width = width;
    document->bounds = {0, 0, height, width};
    init_document_lists(document);
    document->channel_counter = 1;
    if (source != nullptr) {
        // The given grid becomes the document's colour plane and is then told its new owner; fill
        // plays no part in this case. The height and width are stored as passed, so they must
        // match the grid.
        document->color_plane = *source;
        tile_grid_set_owner(&document->color_plane, document);
    } else if (!tile_grid_init(&document->color_plane, document, width, height, fill, kElementPacked, 1, 0.0,
                               0.0)) {
        free_floater(document);
        return nullptr;
    }
    set_view_defaults(document);
    // Set before the ruler blocks are made, because picture_release frees the document's side only
    // for records with this flag.
    document->is_document = 1;
    document->selected = 1;
    document->current_floater = nullptr;
    store_file(document, file);
    document->resolution = 72.0f;
    document->display_units[0] = document->display_units[1] = general_prefs_unit_setting();
    if (!alloc_ruler_blocks(document)) {
        free_floater(document);
        return nullptr;
    }
    list_init(&document->channels);
    document->current_channel = nullptr;
    add_composite_channel(document);
    // A null cache is not a failure; clear_document_content tests for it before use.
    document->thumbnail_cache = new_thumbnail_cache();
    return document;
}

DocumentRecord* picture_new_default(int16_t height, int16_t width, const OktFileSpec* file, uint32_t fill,
                                    uint8_t show_busy)
{
    return picture_new(height, width, file, nullptr, fill, show_busy);
}

FloaterRecord* layer_new_image(int16_t height, int16_t width, uint32_t fill)
{
    if (height <= 0 || width <= 0)
        return nullptr;
    FloaterRecord* record = new_block<FloaterRecord>();
    if (record == nullptr)
        return nullptr;
    return layer_init_image(record, height, width, fill);
}

// On failure the record itself is released and null returned, so the caller must drop its pointer.
// The record must therefore be a block that free_floater can take.
FloaterRecord* layer_init_image(FloaterRecord* record, int16_t height, int16_t width, uint32_t fill)
{
    record->height = height;
    record->width = width;
    // Done before the size test, since the failure path releases the record and its lists.
    init_record_lists(record);
    record->is_document = 0;
    if (height <= 0 || width <= 0 ||
        !tile_grid_init(&record->color_plane, record, width, height, fill, kElementPacked, 1, 0.0, 0.0)) {
        free_floater(record);
        return nullptr;
    }
    record->unit_codes[0] = 2;
    record->unit_codes[1] = 2;
    record->unit_codes[2] = 1;
    record->resolution = 72.0f;
    return record;
}

FloaterRecord* layer_new_for_rect(const FloaterRecord* source, OktRect rect, uint32_t fill)
{
    // Without a source the layer is just the size of the rectangle and gets no margin.
    if (source == nullptr)
        return layer_new_image(int16_t(rect.bottom - rect.top), int16_t(rect.right - rect.left), fill);
    OktRect grown = rect;
    // A negative inset grows the rectangle on all four sides, so a width of 100 becomes 100 plus
    // two margins.
    OktInsetRect(&grown, -kLayerMargin, -kLayerMargin);
    OktRect source_grown = source->bounds;
    OktInsetRect(&source_grown, -kLayerMargin, -kLayerMargin);
    OktRect both;
    OktUnionRect(&grown, &source_grown, &both);
    FloaterRecord* layer =
        layer_new_image(int16_t(both.bottom - both.top), int16_t(both.right - both.left), fill);
    if (layer == nullptr)
        return nullptr;
    // A left edge of 30 puts the content at 30 plus the margin, while a negative edge counts as 0
    // and puts it at the margin alone.
    layer->content_h = int16_t(std::max<int16_t>(rect.left, 0) + kLayerMargin);
    layer->content_v = int16_t(std::max<int16_t>(rect.top, 0) + kLayerMargin);
    // This flag also makes picture_release let go of a transform source.
    layer->has_margin = 1;
    // The size becomes that of the whole tiles in the grid, so it may exceed the size asked for.
    // It can be read only after the grid has been made.
    layer->height = int16_t(layer->color_plane.rows * kTileSide);
    layer->width = int16_t(layer->color_plane.columns * kTileSide);
    return layer;
}

// ---- release -----------------------------------------------------------------

void layer_free_pointer_list(FloaterRecord* record)
{
    release_each(&record->annotations, [](CircularList* block) {
        // The list node is the start of the block, so unlinking has to come before the block is
        // disposed of.
        list_unlink(block);
        OktDisposePtr(block);
    });
}

void picture_release(FloaterRecord* record)
{
    if (record == nullptr)
        return;
    // A count of 0 or 1 means the last user. A count of 3 becomes 2 and the record stays whole for
    // the others.
    if (record->ref_count > 1) {
        --record->ref_count;
        return;
    }
    // A record made later at the same address must not find these.
    forget_thumbnails_of(record);
    stroke_forget_picture(record);
    // The mask itself is freed further down, so its thumbnails are dropped while the pointer still
    // names a live mask.
    forget_thumbnails_of(record->layer_mask);
    delete record->nozzle_grid;
    record->nozzle_grid = nullptr;
    delete record->wet_paint;
    record->wet_paint = nullptr;
    layer_free_pointer_list(record);
    // The note or link text (a document's canvas note too) goes with its record.
    OktDisposePtr(record->link_text);
    record->link_text = nullptr;
    // The flag is what makes the cast valid; a plain layer has none of the document's fields.
    if (record->is_document)
        free_document_side(static_cast<DocumentRecord*>(record));
    tile_grid_free(&record->second_plane);
    tile_grid_free(&record->fourth_plane);
    tile_grid_free(&record->third_plane);
    tile_grid_free(&record->color_plane);
    free_channels_and_masks(record);
    if (!list_is_empty(&record->paths))
        free_path_list(&record->paths);
    // The list of children is headed inside this record, so it must be emptied before the block
    // goes.
    free_child_layers(record);
    if (record->has_margin)
        release_source(record);
    free_layer_mask(record);
    delete record->attachment;
    // Last of all, since each step above still reads the record.
    OktDisposePtr(record);
}

void release_floater(FloaterRecord* record)
{
    free_floater(record);
}

// ---- rebuilding the front document -----------------------------------------------

DocumentRecord* picture_reset_size(int16_t height, int16_t width, uint8_t force)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return nullptr;
    const bool resize = height != document->height || width != document->width;
    TileGrid planes[4];
    // Everything that can fail comes first: the old content stays until the new planes exist.
    if (resize &&
        (!valid_document_size(height, width) || !make_planes_like(document, height, width, planes))) {
        alert_message(kAlertResizeFailed);
        return nullptr;
    }
    // Happens even when size and force ask for nothing more: a call with the same size and force 0
    // only empties the undo and redo lists.
    free_undo_history(document);
    if (!resize && !force)
        return document;
    clear_document_content(document);
    if (resize) {
        for (size_t i = 0; i < std::size(kPlanes); ++i) {
            TileGrid& plane = document->*kPlanes[i];
            // No new plane was made for this one, so there is nothing to swap in.
            if (plane.valid == 0)
                continue;
            // The old tiles are freed before the assignment, which would otherwise overwrite the
            // only handle to them.
            tile_grid_free(&plane);
            plane = planes[i];
            // The grid moved out of a local array into the document, so its owner is set again for
            // the new place.
            tile_grid_set_owner(&plane, document);
        }
        document->height = height;
        document->width = width;
        document->bounds = {0, 0, height, width};
        // Called with the present zoom once the new size and bounds are stored.
        set_view_scale(document->zoom, nullptr);
    }
    // Relies on clear_document_content having freed the old channels and masks, because the lists
    // are simply reset.
    reset_channels(document);
    return document;
}

// ---- the auxiliary record ------------------------------------------------------

void picture_new_aux_record(DocumentRecord* document)
{
    // Made before the old record is freed, so when memory is short the document keeps the one it
    // had.
    PictureAuxRecord* record = new_block<PictureAuxRecord>();
    if (record == nullptr)
        return;
    picture_free_aux_record(document);
    document->aux_record = record;
}

void picture_free_aux_record(DocumentRecord* document)
{
    OktDisposePtr(document->aux_record);
    document->aux_record = nullptr;
}

// ---- pending input -------------------------------------------------------------

bool input_event_pending()
{
    OktStillDown();
    const OktEventQueueHeader* queue = OktGetEvQHdr();
    const OktEventQueueElement* event = queue->head;
    // Walks from the oldest event on and leaves the queue as it is, except for spaces, which may
    // be taken out.
    while (event != nullptr) {
        if (event->what == kOktMouseDown)
            return true;
        if (event->what != kOktKeyDown) {
            event = event->next;
            continue;
        }
        // The low byte of a key-down message is the character; any but a space counts as input.
        if (uint8_t(event->message & 0xFF) != kSpace)
            return true;
        const DocumentRecord* document = front_document();
        // With the text tool on a text layer a space is typing, so it counts as input and stays in
        // the queue.
        if (current_tool == kTextTool && document != nullptr && document->current_floater != nullptr &&
            document->current_floater->type == kFloaterText)
            return true;
        // Every earlier key-down answered already, so the oldest key-down is this space.
        OktEventRecord taken;
        // Takes the space out of the queue. If no event comes back the search stops here, since
        // starting again could meet the same space without end.
        if (!OktGetNextEvent(kOktKeyDownMask, &taken))
            return false;
        // The element just looked at may have left the queue, so its next pointer is not followed.
        // With a space and then an "a" waiting, the space is removed and the second pass answers
        // true for the "a".
        event = queue->head;
    }
    return false;
}

// fileio/doc_reader_floaters.cpp: floater blocks into the layer tree, with
// their layer masks, reference layers and plug-in floaters' parts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "fileio/doc_blocks.h"
#include "fileio/doc_container.h"
#include "fileio/doc_masks.h"
#include "fileio/doc_reader.h"
#include "fileio/doc_reader_internal.h"
#include "fileio/doc_writer.h"
#include "fileio/docio_services.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_layer.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/text_services.h"
#include "raster/tile_rows.h"
#include "shapes/paths/path_resource.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace docio {

// Closes containers until `depth` of them are open, then appends the floater to the innermost one.
// With the document, A and B on the stack, depth 2 closes B and files the floater in A; depth 7
// closes nothing and files it in B.
void ReadRun::place(FloaterRecord* floater, int32_t depth)
{
    // A depth of 0 or less counts as 1, the document's own list, so the bottom entry of the stack
    // is never popped.
    depth = std::max(depth, 1);
    while (stack.size() > 1 && int32_t(stack.size()) > depth)
        stack.pop_back();
    CircularList* head = &stack.back()->floaters;
    // The list is circular, so the entry before the head is the last one; inserting after it keeps
    // the floaters in file order.
    list_insert_after(head->previous, floater);
}

// Each call replaces the previous choice, so when several blocks are marked selected the last one
// read is current.
void ReadRun::make_current(FloaterRecord* floater)
{
    // The canvas is no longer the selected row of the layers list.
    document->current_floater = floater;
    document->selected = 0;
}

// Past the limit the container is not opened, and floaters meant for its inside land in the
// deepest container that is open.
void ReadRun::push(FloaterRecord* container)
{
    // Deeper trees could not be walked whole by the writer.
    if (stack.size() < size_t(kFloaterWalkLevels) - 1)
        stack.push_back(container);
}

void ReadRun::progress(const DocBlockReader& reader)
{
    // Scales the file position to 0..0xFFFF: position 500 of 1000 gives 32767. `file_length`
    // divides here, so it must be set and non-zero before any block is read.
    const int64_t fraction = doc_file_position(reader) * 0xFFFF / file_length;
    progress_update(uint16_t(std::clamp<int64_t>(fraction, 0, 0xFFFF)), 1);
}

// Drops a plug-in floater still waiting for its image blocks. Once placed, it belongs to the layer
// tree and only the pointer is cleared; freeing it then would leave a dead entry in its
// container's list.
void free_pending(ReadRun& run)
{
    if (run.plugin != nullptr && !run.plugin_placed)
        free_floater(run.plugin);
    run.plugin = nullptr;
}

namespace {

// The chunk types each kind of block handles itself. keep_unknown_chunks is given the matching
// list, so a type newly handled by a reader below belongs in its list too.
constexpr uint32_t kImageKnown[] = {kChunkMask,  kChunkFloaterParams, kChunkLiquidInk,    kChunkAnnotations,
                                    kChunkPaths, kChunkNote,          kChunkPluginFloater};
constexpr uint32_t kGroupKnown[] = {kChunkFloaterParams, kChunkNote};
constexpr uint32_t kTextKnown[] = {kChunkText, kChunkTextDepth};
constexpr uint32_t kPluginKnown[] = {kChunkPluginFloater};

// A bare record of a floater without pixels.
template <class Record> Record* new_head(int16_t type)
{
    // The record is built in zeroed memory from the toolbox allocator; null means no memory, and
    // the callers turn that into their own alert.
    void* memory = OktNewPtrClear(int32_t(sizeof(Record)));
    if (memory == nullptr)
        return nullptr;
    auto* record = new (memory) Record{};
    record->type = type;
    // The list heads must be linked to themselves before use: place() follows `head->previous` as
    // soon as a child is filed here.
    for (CircularList* list : {&record->floaters, &record->paths, &record->annotations, &record->user_masks})
        list_init(list);
    return record;
}

// Shows the alert and gives the result in one step, so callers return it directly and must not
// alert again.
BlockResult failed(int16_t alert)
{
    alert_message(alert);
    return BlockResult::Failed;
}

void apply_masking(FloaterRecord* floater, uint16_t flags)
{
    floater->mask_in_use = (flags & kBlockMaskTransparency) != 0 ? 1 : 0;
    floater->mask_inverted = (flags & kBlockMaskInverted) != 0 ? 1 : 0;
    floater->background_masking_on = (flags & kBlockMaskCanvasFirst) != 0 ? 1 : 0;
    floater->background_masking_inverted = (flags & kBlockMaskCanvasSecond) != 0 ? 1 : 0;
}

// 'IPAR' onto a floater; false when the block has none.
bool apply_params(FloaterRecord* floater, DocioExtras* extras, const std::vector<KeptChunk>& chunks,
                  FloaterParams* out)
{
    // On false the floater keeps what the block header gave it, and the caller picks a depth
    // itself, since `out` then holds nothing usable.
    const KeptChunk* chunk = find_chunk(chunks, kChunkFloaterParams, 0);
    if (chunk == nullptr || !decode_params_chunk(chunk->data, out))
        return false;
    // Overrides the selected state taken from the block header, so this must run after the
    // header's values are set.
    floater->selected = out->selected;
    floater->expanded = 0;
    std::memcpy(floater->name, out->name, sizeof floater->name);
    // A group's flags word is written with it and read back too, so that a
    // hidden group stays hidden.
    floater->flags = out->flags_word;
    // A group takes only its name, flags and selection, but `out` is filled by now, so the caller
    // can still use its depth.
    if (floater->type == kFloaterGroup)
        return true;
    extras->attribute = out->attribute;
    // The whole record is kept because the reference block that may follow adds its position to
    // the offsets in it.
    extras->reference = *out;
    floater->depth_method = int16_t(out->depth_method);
    floater->opacity = out->opacity;
    floater->composite_method = int16_t(out->composite_method);
    return true;
}

void keep_image_chunks(FloaterRecord* floater, DocioExtras* extras, const std::vector<KeptChunk>& chunks)
{
    // The type is tested as well as the chunk, so these numbers reach liquid ink layers only.
    if (const KeptChunk* ink = find_chunk(chunks, kChunkLiquidInk, 0);
        ink != nullptr && floater->type == kFloaterLiquidInk) {
        LiquidInkParams params;
        if (decode_liquid_ink_chunk(ink->data, &params)) {
            floater->liquid_ink_threshold = params.threshold;
            floater->liquid_ink_amount = params.amount;
            std::memcpy(floater->liquid_ink_private, params.parameters, sizeof params.parameters);
            floater->liquid_ink_value = params.flag;
        }
        // A payload of another size is not this layer's: its numbers stay
        // those of a new layer.
    }
    if (const KeptChunk* notes = find_chunk(chunks, kChunkAnnotations, 0))
        read_annotation_chunk(floater, *notes);
    if (const KeptChunk* paths = find_chunk(chunks, kChunkPaths, 0);
        paths != nullptr && path_chunk_valid(paths->data))
        (void)read_path_list_file_form(&floater->paths, paths->data, false);
    read_note_chunk(floater, chunks);
    keep_unknown_chunks(extras, chunks, kImageKnown);
}

// What an image block stands for. The block does not say so itself; it follows from what the
// earlier blocks left pending in the run.
enum class ImageRole { Floater, Reference, PluginPixels, PluginSource };

// Makes the record that fits the block's role, fills it from the header, planes and chunks in that
// order, and only then hands it to its owner: the layer tree, the reference owner or the plug-in
// floater. Every failure before the hand-over goes through `discard`.
BlockResult read_image_floater(ReadRun& run, DocBlockReader& reader, const std::vector<KeptChunk>& chunks)
{
    const DocFileHeader& header = reader.header;
    // The sums are made in 32 bits and checked before they are narrowed to the rectangle's 16
    // bits: top 32000 with height 1000 gives 33000, which is over 32767 and refused.
    const int32_t bottom = header.top + int32_t(header.height), right = header.left + int32_t(header.width);
    if (header.height > kMaxBlockSide || header.width > kMaxBlockSide || bottom > INT16_MAX ||
        right > INT16_MAX)
        return failed(kAlertDocReadError);
    const OktRect rect{header.top, header.left, int16_t(bottom), int16_t(right)};
    ImageRole role = ImageRole::Floater;
    // The order of the tests is the order of the blocks: a plug-in floater's own pixels come
    // first, then its source. Only with neither pending does an image go to a layer waiting for
    // its reference.
    if (run.plugin != nullptr && run.plugin_pixels_pending)
        role = ImageRole::PluginPixels;
    else if (run.plugin != nullptr && run.plugin_source_pending)
        role = ImageRole::PluginSource;
    else if (run.reference_owner != nullptr)
        role = ImageRole::Reference;

    FloaterRecord* floater = nullptr;
    if (role == ImageRole::PluginPixels) {
        // The pending plug-in record itself is given an image here, so its type is set back to
        // plug-in afterwards. On failure the record is gone, and clearing `run.plugin` keeps
        // free_pending from freeing it again.
        floater = layer_init_image(run.plugin, int16_t(header.height), int16_t(header.width), 0xFF000000);
        if (floater == nullptr)
            run.plugin = nullptr; // freed by layer_init_image
        else
            floater->type = kFloaterPlugin;
    } else if (role == ImageRole::Floater && (header.flags & kBlockLiquidInk) != 0) {
        // Liquid ink is tested first, so a block with both media flags becomes a liquid ink layer.
        floater = liquid_ink_layer_new_for_rect(run.document, &rect);
    } else if (role == ImageRole::Floater && (header.flags & kBlockLiquidInk) == 0 &&
               (header.flags & kBlockWaterColor) != 0) {
        // A water-colour layer comes with all four of its planes, which the
        // block's sections then fill.
        floater = watercolor_layer_new_for_rect(run.document, &rect);
    } else {
        floater = layer_new_for_rect(nullptr, rect, 0xFF000000);
        if (floater != nullptr && role == ImageRole::Floater)
            floater->type = (header.flags & kBlockLiquidInk) != 0 ? kFloaterLiquidInk : kFloaterImage;
    }
    DocioExtras* extras = floater != nullptr ? docio_extras(floater) : nullptr;
    // Until it is placed the floater is this block's to free.
    auto discard = [&] {
        // A plug-in floater is left alone because `run.plugin` still points to it and free_pending
        // is the one to free it.
        if (floater != nullptr && role != ImageRole::PluginPixels)
            free_floater(floater);
    };
    // Covers both a floater that could not be made and one without extras.
    if (extras == nullptr) {
        discard();
        return failed(kAlertFloaterNotMade);
    }
    floater->bounds = rect;
    floater->h = rect.left;
    floater->v = rect.top;
    floater->selected = (header.flags & kBlockSelected) != 0 ? 1 : 0;
    // The opacity is the upper half of the header's resolution field: 0x00640000 gives 100. A
    // parameter chunk replaces it further down.
    floater->opacity = uint16_t(uint32_t(header.resolution) >> 16);
    extras->attribute = header.aux_long;
    apply_masking(floater, header.flags);

    if (const BlockResult planes = read_block_planes(run, reader, floater, false);
        planes != BlockResult::Ok) {
        discard();
        return planes;
    }
    apply_mask_chunks(floater, chunks);
    FloaterParams params;
    const bool has_params = apply_params(floater, extras, chunks, &params);
    keep_image_chunks(floater, extras, chunks);
    // Without parameters the depth is the current stack size, so place() closes nothing and the
    // floater goes into the innermost open container.
    const int32_t depth = has_params ? params.depth : int32_t(run.stack.size());

    switch (role) {
    case ImageRole::Floater:
        run.place(floater, depth);
        // From this version on an image layer can hold children too. Pushing comes after placing:
        // a layer placed at depth 2 leaves two entries, its own push makes three, and its children
        // carry depth 3.
        if (header.version >= kDocVersionSlots)
            run.push(floater);
        // The next image block will be this layer's reference rather than a layer of its own.
        if (has_params && params.has_reference)
            run.reference_owner = floater;
        if (floater->selected)
            run.make_current(floater);
        break;
    case ImageRole::Reference: {
        // The owner's offsets are stored relative to the reference layer.
        DocioExtras* owner = docio_extras(run.reference_owner);
        owner->reference_layer = floater;
        // The offsets are 16.16 fixed point, so whole pixels move up 16 bits: left 3 adds 0x30000,
        // left -2 adds -0x20000. The shift is done unsigned because shifting a negative value is
        // not portable.
        owner->reference.reference_offset_x += int32_t(uint32_t(int32_t(rect.left)) << 16);
        owner->reference.reference_offset_y += int32_t(uint32_t(int32_t(rect.top)) << 16);
        run.reference_owner = nullptr;
        break;
    }
    case ImageRole::PluginPixels:
        run.plugin_pixels_pending = false;
        run.place(floater, depth);
        // From here the tree owns the floater. The pointer stays only while a source block is
        // still to come and needs to find it.
        run.plugin_placed = true;
        if (!run.plugin_source_pending)
            run.plugin = nullptr;
        break;
    case ImageRole::PluginSource:
        // Kept with its plug-in floater even while the plug-in is absent, so
        // that a later save still holds it.
        docio_extras(run.plugin)->plugin_source = floater;
        run.plugin_source_pending = false;
        run.plugin = nullptr;
        break;
    }
    // A layer-mask block goes to `last_floater`. Reference and plug-in source layers never become
    // it, so a mask that follows one still reaches the layer they belong to.
    run.last_floater =
        role == ImageRole::Reference || role == ImageRole::PluginSource ? run.last_floater : floater;
    return BlockResult::Ok;
}

// A group has no pixels: its bounds are an empty rectangle at the header's position. It is pushed
// whatever the file version, so the blocks after it can be filed inside.
BlockResult read_group(ReadRun& run, DocBlockReader& reader, const std::vector<KeptChunk>& chunks)
{
    FloaterRecord* group = new_head<FloaterRecord>(kFloaterGroup);
    DocioExtras* extras = group != nullptr ? docio_extras(group) : nullptr;
    if (extras == nullptr) {
        if (group != nullptr)
            free_floater(group);
        return failed(kAlertFloaterNotMade);
    }
    group->bounds = OktRect{reader.header.top, reader.header.left, reader.header.top, reader.header.left};
    FloaterParams params;
    const bool has_params = apply_params(group, extras, chunks, &params);
    read_note_chunk(group, chunks);
    keep_unknown_chunks(extras, chunks, kGroupKnown);
    run.place(group, has_params ? params.depth : int32_t(run.stack.size()));
    run.push(group);
    if ((reader.header.flags & kBlockSelected) != 0)
        run.make_current(group);
    run.last_floater = group;
    return BlockResult::Ok;
}

BlockResult read_shape(ReadRun& run, DocBlockReader& reader)
{
    auto* shape = new_head<ShapeRecord>(kFloaterShape);
    if (shape == nullptr)
        return failed(kAlertShapeNotMade);
    // Reading the chunks has moved the file position, so it is set back to the shape data right
    // behind the block header.
    reader.file->Seek(reader.base + kDocHeaderSize);
    if (!read_shape_tree(reader.file, shape)) {
        // Frees the partly read tree with its children. read_shape_tree has shown its alert
        // already, so none is added here.
        free_floater(shape);
        return BlockResult::Stop;
    }
    set_shape_tree_orientation(shape, 1);
    // The depth comes from the shape data, not from a parameter chunk.
    run.place(shape, shape->depth);
    if ((reader.header.flags & kBlockSelected) != 0)
        run.make_current(shape);
    run.last_floater = shape;
    return BlockResult::Ok;
}

BlockResult read_text(ReadRun& run, DocBlockReader& reader, const std::vector<KeptChunk>& chunks)
{
    const KeptChunk* record = find_chunk(chunks, kChunkText, 0);
    if (record == nullptr || !text_record_valid(record->data))
        return BlockResult::Stop; // the text layer is not made; the reading ends here
    auto* text = new_head<TextFloaterRecord>(kFloaterText);
    DocioExtras* extras = text != nullptr ? docio_extras(text) : nullptr;
    if (extras == nullptr) {
        if (text != nullptr)
            free_floater(text);
        return failed(kAlertShapeNotMade);
    }
    // The text record is kept as raw bytes. It has to be added by hand, because its type is on the
    // known list and the next call passes over it.
    extras->kept.push_back(*record);
    keep_unknown_chunks(extras, chunks, kTextKnown);
    // Without a depth chunk the text goes to the document's own list, which closes every open
    // container.
    uint16_t depth = 1;
    if (const KeptChunk* level = find_chunk(chunks, kChunkTextDepth, 0))
        decode_text_depth(level->data, &depth);
    text->bounds = OktRect{reader.header.top, reader.header.left, reader.header.top, reader.header.left};
    text->h = reader.header.left;
    text->v = reader.header.top;
    text->selected = (reader.header.flags & kBlockSelected) != 0 ? 1 : 0;
    run.place(text, depth);
    if (text->selected)
        run.make_current(text);
    run.last_floater = text;
    return BlockResult::Ok;
}

BlockResult read_plugin(ReadRun& run, DocBlockReader& reader, const std::vector<KeptChunk>& chunks)
{
    const KeptChunk* record = find_chunk(chunks, kChunkPluginFloater, 0);
    PluginFloaterHead head;
    if (record == nullptr || !decode_plugin_head(record->data, &head))
        return failed(kAlertPluginRecordMissing);
    // An earlier plug-in floater whose pixels never came is dropped before its place in the run is
    // taken.
    free_pending(run);
    FloaterRecord* plugin = new_head<FloaterRecord>(kFloaterPlugin);
    DocioExtras* extras = plugin != nullptr ? docio_extras(plugin) : nullptr;
    if (extras == nullptr) {
        if (plugin != nullptr)
            free_floater(plugin);
        return failed(kAlertPluginRecordMissing);
    }
    extras->kept.push_back(*record);
    // The mark 1 sets the chunks of this block apart from those of the pixel block, which are kept
    // without it.
    extras->kept.back().block = 1;
    keep_unknown_chunks(extras, chunks, kPluginKnown, 1);
    plugin->selected = (reader.header.flags & kBlockSelected) != 0 ? 1 : 0;
    // A missing plug-in is only a caution: the floater is read on with its record and pixels.
    if (!plugin_floater_installed(head.identifier))
        caution_alert_message(kAlertPluginNotInstalled);
    // The floater enters the tree only with its pixel block, which also brings its depth. Until
    // then the run owns it through `run.plugin`.
    if (head.own_pixels_follow != 0) {
        run.plugin = plugin;
        run.plugin_placed = false;
        run.plugin_pixels_pending = true;
        run.plugin_source_pending = head.source_follows != 0;
        return BlockResult::Ok;
    }
    run.place(plugin, int32_t(run.stack.size()));
    run.last_floater = plugin;
    return BlockResult::Ok;
}

} // namespace

// Sorts a block by its header, and the order counts: the shape flag wins over any size, a block
// with both sides non-zero is an image, and an empty one is text or a plug-in by its flag,
// otherwise a group.
BlockResult read_floater_block(ReadRun& run, DocBlockReader& reader)
{
    std::vector<KeptChunk> chunks;
    if (!read_all_chunks(reader, &chunks))
        return failed(kAlertDocReadError);
    const DocFileHeader& header = reader.header;
    run.progress(reader);
    if ((header.flags & kBlockShape) != 0)
        return read_shape(run, reader);
    if (header.height != 0 && header.width != 0)
        return read_image_floater(run, reader, chunks);
    if ((header.flags & kBlockText) != 0)
        return read_text(run, reader, chunks);
    if ((header.flags & kBlockPlugin) != 0)
        return read_plugin(run, reader, chunks);
    return read_group(run, reader, chunks);
}

// Gives the last placed floater its layer mask. A mask with no floater before it, a second mask
// for the same floater, or a plane of the 8-bit mask kind is refused as damage.
BlockResult read_mask_block(ReadRun& run, DocBlockReader& reader)
{
    FloaterRecord* floater = run.last_floater;
    const DocFileHeader& header = reader.header;
    const int32_t bottom = header.top + int32_t(header.height), right = header.left + int32_t(header.width);
    if (floater == nullptr || floater->layer_mask != nullptr || header.height < 1 || header.width < 1 ||
        header.height > kMaxBlockSide || header.width > kMaxBlockSide || bottom > INT16_MAX ||
        right > INT16_MAX || !doc_file_select_plane(reader, 0) || reader.pixel_kind == kDocKindMask8)
        return failed(kAlertDocReadError);
    const float stored = header.aux_float;
    // The settings are a whole number stored as a float. Anything outside 0..65535, or not a
    // number, becomes 0, since converting it would be undefined. A stored 258 is 0x0102:
    // create_layer_mask gets the low byte 2, apply_layer_mask_settings the whole value.
    const uint16_t settings = stored >= 0.0f && stored <= 65535.0f ? uint16_t(stored) : 0;
    const OktRect rect{header.top, header.left, int16_t(bottom), int16_t(right)};
    if (!create_layer_mask(floater, rect, rect, uint8_t(settings)))
        return failed(kAlertDocReadError);
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    apply_layer_mask_settings(settings, mask);
    // The mask bytes are packed into the same buffer the pixels are read from. This works only
    // from left to right: byte 5 lies in pixel 1, which has been read by then.
    auto* bytes = reinterpret_cast<uint8_t*>(run.row.data());
    for (int32_t row = 0; row < header.height; ++row) {
        if (doc_file_read_row(reader, run.row.data()) != kDocRowOk)
            return failed(kAlertDocReadError);
        // The green byte of each grey pixel is the mask's value.
        for (int32_t i = 0; i < header.width; ++i)
            bytes[i] = uint8_t(run.row[size_t(i)] >> 8);
        if (!tile_grid_put_byte_row(&mask->mask_pixels, int16_t(row), 0, int16_t(header.width), bytes))
            return failed(kAlertDocReadError);
        run.progress(reader);
        // The mask already hangs on its floater, so after a cancel or a read error it stays there
        // with the rows read so far and is freed with the floater.
        if (user_cancelled)
            return BlockResult::Stop;
    }
    return BlockResult::Ok;
}

} // namespace docio

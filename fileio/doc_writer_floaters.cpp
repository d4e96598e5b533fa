// fileio/doc_writer_floaters.cpp: the blocks of one floater: its own block
// by type, then its layer mask, reference layer or plug-in parts.
#include <algorithm>
#include <cstring>

#include "fileio/doc_blocks.h"
#include "fileio/doc_container.h"
#include "fileio/doc_masks.h"
#include "fileio/doc_writer.h"
#include "fileio/doc_writer_internal.h"
#include "fileio/docio_services.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "toolkit/buffered_file.h"

namespace docio {
namespace {

// Writes one floater as a run of consecutive blocks in the open save. write_floater_blocks chooses
// by type: groups, shapes and text get a block without pixels, while image-like floaters and
// plug-ins get pixel blocks followed by their layer mask and their reference layer or source. Each
// block is closed with a mark saying whether another follows, so that answer is worked out from
// the parts still to come. The file, the raw setting and failure reporting come from g_save, which
// must be set first.
constexpr uint32_t kImageChunks[] = {kChunkMask,  kChunkFloaterParams, kChunkLiquidInk,    kChunkAnnotations,
                                     kChunkPaths, kChunkNote,          kChunkPluginFloater};
// The lists name the types a block writes itself, so that write_unknown_chunks passes over any
// kept copies. kChunkPluginFloater is also among the image types because a plug-in's pixel block
// is written with the same extras, and its record belongs in the block before.
constexpr uint32_t kGroupChunks[] = {kChunkFloaterParams, kChunkNote};
constexpr uint32_t kTextChunks[] = {kChunkText, kChunkTextDepth};
constexpr uint32_t kPluginChunks[] = {kChunkPluginFloater};

// The type is the one the block is written as, which can differ from the record's own: a plug-in's
// pixels are written as kFloaterImage and get 0 here.
uint16_t type_flags(int16_t type)
{
    switch (type) {
    case kFloaterWaterColor:
        return kBlockWaterColor;
    case kFloaterLiquidInk:
        return kBlockLiquidInk;
    case kFloaterText:
        return kBlockText;
    case kFloaterShape:
        return kBlockShape;
    case kFloaterPlugin:
        return kBlockPlugin;
    default:
        return 0;
    }
}

// A liquid-ink layer's 'LIPR': its threshold, shading amount and parameters.
bool write_liquid_ink_chunk(DocBlockWriter& writer, const FloaterRecord* layer)
{
    LiquidInkParams params;
    params.threshold = layer->liquid_ink_threshold;
    params.amount = layer->liquid_ink_amount;
    // The length is that of params.parameters, so liquid_ink_private must hold at least that many
    // bytes.
    std::memcpy(params.parameters, layer->liquid_ink_private, sizeof params.parameters);
    params.flag = uint8_t(layer->liquid_ink_value);
    uint8_t data[kLiquidInkChunkSize];
    encode_liquid_ink_chunk(params, data);
    return write_file_order_chunk(writer, kChunkLiquidInk, 0, nullptr, data);
}

// The four switches are independent bits. An inverted setting is kept even while its mask is off,
// so turning the mask on again after loading finds it as it was.
uint16_t masking_flags(const FloaterRecord* floater)
{
    uint16_t flags = 0;
    if (floater->mask_in_use)
        flags |= kBlockMaskTransparency;
    if (floater->mask_inverted)
        flags |= kBlockMaskInverted;
    if (floater->background_masking_on)
        flags |= kBlockMaskCanvasFirst;
    if (floater->background_masking_inverted)
        flags |= kBlockMaskCanvasSecond;
    return flags;
}

// Starts from the reference values and attribute in the extras and lays the floater's live fields
// over them, so values with no live field pass through. The extras must come first, since copying
// them replaces the whole structure. `depth` is a parameter because a reference layer or plug-in
// source is written with its owner's depth.
FloaterParams params_of(const FloaterRecord* floater, int16_t depth)
{
    FloaterParams params;
    const DocioExtras* extras = docio_extras_of(floater);
    if (extras != nullptr) {
        params = extras->reference;
        params.attribute = extras->attribute;
    }
    params.depth_method = uint16_t(floater->depth_method);
    params.selected = floater->selected;
    params.composite_method = uint16_t(floater->composite_method);
    params.depth = uint16_t(depth);
    params.opacity = floater->opacity;
    std::memcpy(params.name, floater->name, sizeof params.name);
    params.flags_word = floater->flags;
    const FloaterRecord* reference = extras != nullptr ? extras->reference_layer : nullptr;
    params.has_reference = reference != nullptr ? 1 : 0;
    if (reference != nullptr) {
        // Stored relative to the reference layer's top-left.
        params.reference_offset_x -= int32_t(uint32_t(int32_t(reference->bounds.left)) << 16);
        // Offsets have 16 fraction bits: 50.0 is 3276800, and a reference edge at 30 takes off
        // 1966080, leaving 1310720, or 20.0. The shift is done unsigned so that a negative edge
        // works too: -2 becomes -131072.
        params.reference_offset_y -= int32_t(uint32_t(int32_t(reference->bounds.top)) << 16);
    }
    return params;
}

// A header-and-chunks block of a floater without pixels.
std::unique_ptr<DocBlockWriter> open_plain_block(const FloaterRecord* floater, uint16_t flags)
{
    auto writer = doc_file_open_write(g_save->file, 0, 0, kDocKindColor, 0, false, -1);
    if (writer == nullptr)
        return nullptr;
    // The fields have to be filled in before doc_file_write_header. A plain block has no size of
    // its own, so the floater's bounds give it just a top and left.
    DocFileHeader& header = writer->header;
    header.version = kDocVersionPlain;
    header.flags = uint16_t(kBlockFloaterBase | flags | (floater->selected ? kBlockSelected : 0));
    header.pixel_kind = uint16_t(kDocKindColor);
    header.levels = 256;
    header.top = floater->bounds.top;
    header.left = floater->bounds.left;
    doc_file_write_header(*writer);
    return writer;
}

// Takes over the writer, which the caller must not use afterwards. The chunk list is ended before
// the block is closed, and the result is always true so that callers can return it.
bool close_block(std::unique_ptr<DocBlockWriter> writer, bool more)
{
    doc_file_end_chunks(*writer);
    doc_file_close_write(std::move(writer), more);
    return true;
}

// An image floater block of `record`'s pixels, written as floater type `type`.
bool write_image_block(FloaterRecord* record, int16_t type, int16_t depth, bool more)
{
    const OktRect bounds = record->bounds;
    // An empty rectangle is written as a single row or column, and a side longer than
    // kMaxBlockSide is cut to it. widest_block applies the same limits to the width.
    const int32_t height = std::clamp(bounds.bottom - bounds.top, 1, kMaxBlockSide);
    const int32_t width = std::clamp(bounds.right - bounds.left, 1, kMaxBlockSide);
    const int16_t slots = plane_slot_count(record);
    tile_cache_idle();
    auto writer = doc_file_open_write(g_save->file, height, width, kDocKindColor, slots,
                                      g_save->raw || block_needs_raw_rows(record, width), -1);
    if (writer == nullptr)
        return g_save->fail_no_memory();
    const DocioExtras* extras = docio_extras_of(record);
    DocFileHeader& header = writer->header;
    header.version = kDocVersionSlots;
    header.flags = uint16_t(kBlockFloaterBase | type_flags(type) | masking_flags(record) |
                            (writer->uncompressed ? kBlockRaw : 0) | (record->selected ? kBlockSelected : 0));
    header.pixel_kind = uint16_t(kDocKindColor);
    header.levels = 256;
    header.top = bounds.top;
    header.left = bounds.left;
    // In a floater's block this field carries the opacity in its upper 16 bits: an opacity of 100
    // is stored as 6553600.
    header.resolution = int32_t(uint32_t(record->opacity) << 16);
    if (type == kFloaterImage && extras != nullptr)
        header.aux_long = extras->attribute;
    doc_file_write_header(*writer);
    // The bounds are turned into the record's own tile coordinates by taking off its position: a
    // top of 40 with v at 25 starts at tile row 15.
    const std::vector<PlaneRows> planes =
        record_planes(record, int16_t(bounds.top - record->v), int16_t(bounds.left - record->h), false);
    write_block_codes(*writer, planes.front(), height, false, slots);
    doc_file_write_slot_table(*writer);
    write_block_planes(*writer, planes, height);

    uint8_t params[kParamsChunkSize];
    encode_params_chunk(params_of(record, depth), false, params);
    // From here the chunks are written in a fixed order, and the first failure stops the rest
    // through the `ok` chain. The annotation chunk is left out for an empty list, unlike in the
    // document block, where it is always written.
    bool ok = write_mask_chunks(*writer, record) &&
              write_file_order_chunk(*writer, kChunkFloaterParams, 0, nullptr, params);
    if (ok && type == kFloaterLiquidInk)
        ok = write_liquid_ink_chunk(*writer, record);
    ok = ok && (list_is_empty(&record->annotations) || write_annotation_chunk(*writer, record, nullptr)) &&
         write_paths_chunk(*writer, record) && write_note_chunk(*writer, record) &&
         write_unknown_chunks(*writer, extras, kImageChunks);
    // The unfinished block stays in the temporary file; the failed result makes
    // write_native_document discard that file.
    if (!ok)
        return g_save->fail_no_memory();
    return close_block(std::move(writer), more);
}

// Holds the group's own settings alone. Its children are not written from here; they get their
// blocks when write_native_document reaches them in its list.
bool write_group_block(FloaterRecord* group, bool more)
{
    auto writer = open_plain_block(group, 0);
    if (writer == nullptr)
        return g_save->fail_no_memory();
    uint8_t params[kParamsChunkSize];
    encode_params_chunk(params_of(group, group->depth), true, params);
    if (!write_file_order_chunk(*writer, kChunkFloaterParams, 0, nullptr, params) ||
        !write_note_chunk(*writer, group) ||
        !write_unknown_chunks(*writer, docio_extras_of(group), kGroupChunks))
        return g_save->fail_no_memory();
    return close_block(std::move(writer), more);
}

bool write_shape_block(FloaterRecord* shape, bool more)
{
    auto writer = open_plain_block(shape, kBlockShape);
    // The shape data goes straight to the file behind the header, not through the writer, and
    // child shapes are part of the same data. A floater that is not a shape fails here.
    if (writer == nullptr || !write_shape_tree(shape, g_save->file))
        return g_save->fail_no_memory();
    // Shape blocks carry no chunks.
    return close_block(std::move(writer), more);
}

bool write_text_block(FloaterRecord* text, bool more)
{
    const DocioExtras* extras = docio_extras_of(text);
    // The text itself lives in the kept chunk. Without that chunk the save fails, as the block
    // would otherwise hold a text floater with no text.
    const KeptChunk* record = extras != nullptr ? extras->find(kChunkText, 0) : nullptr;
    auto writer = open_plain_block(text, kBlockText);
    if (writer == nullptr || record == nullptr)
        return g_save->fail_no_memory();
    // The depth comes from the live floater, so kTextChunks lists this type to keep an older kept
    // value from being written beside it.
    uint8_t depth[2];
    encode_text_depth(uint16_t(text->depth), depth);
    if (!write_file_order_chunk(*writer, kChunkText, 0, nullptr, record->data) ||
        !write_file_order_chunk(*writer, kChunkTextDepth, 0, nullptr, depth) ||
        !write_unknown_chunks(*writer, extras, kTextChunks))
        return g_save->fail_no_memory();
    return close_block(std::move(writer), more);
}

bool write_plugin_block(FloaterRecord* plugin, bool source_follows, bool more)
{
    const DocioExtras* extras = docio_extras_of(plugin);
    const KeptChunk* record = extras != nullptr ? extras->find(kChunkPluginFloater, 0) : nullptr;
    auto writer = open_plain_block(plugin, kBlockPlugin);
    // The record must hold a whole head before set_plugin_follow_marks changes it.
    if (writer == nullptr || record == nullptr || record->data.size() < kPluginHeadSize)
        return g_save->fail_no_memory();
    // The marks are set in a copy, because they describe this save's block order and the kept
    // record stays as it is.
    std::vector<uint8_t> data = record->data;
    set_plugin_follow_marks(data, true, source_follows);
    // The last argument selects the kept chunks that belong to block 1; the plug-in's pixel block
    // makes its own selection.
    if (!write_file_order_chunk(*writer, kChunkPluginFloater, 0, nullptr, data) ||
        !write_unknown_chunks(*writer, extras, kPluginChunks, 1))
        return g_save->fail_no_memory();
    return close_block(std::move(writer), more);
}

} // namespace

// Each part is told whether anything comes after it. For a last floater with both a mask and a
// reference layer, the image gets true, the mask true and the reference false. Parts must be
// written in just this order for those marks to hold.
bool write_floater_blocks(FloaterRecord* floater, bool more_follow)
{
    DocioExtras* extras = docio_extras(floater);
    const bool has_mask = floater->layer_mask != nullptr;
    switch (floater->type) {
    case kFloaterGroup:
        return write_group_block(floater, more_follow);
    case kFloaterShape:
        return write_shape_block(floater, more_follow);
    case kFloaterText:
        return write_text_block(floater, more_follow);
    case kFloaterPlugin: {
        FloaterRecord* source = extras != nullptr ? extras->plugin_source : nullptr;
        // The pixel block directly follows the plug-in block in all cases, hence the fixed `true`.
        if (!write_plugin_block(floater, source != nullptr, true) ||
            !write_image_block(floater, kFloaterImage, floater->depth,
                               has_mask || source != nullptr || more_follow))
            return false;
        if (has_mask && !write_layer_mask_block(static_cast<LayerMaskRecord*>(floater->layer_mask),
                                                g_save->raw, source != nullptr || more_follow))
            return false;
        // The source is stored with the plug-in's depth, not its own.
        return source == nullptr || write_image_block(source, kFloaterImage, floater->depth, more_follow);
    }
    default: {
        FloaterRecord* reference = extras != nullptr ? extras->reference_layer : nullptr;
        // The floater keeps its own type here, so water-color and liquid-ink layers get their type
        // flag; the reference layer below is written as a plain image.
        if (!write_image_block(floater, floater->type, floater->depth,
                               has_mask || reference != nullptr || more_follow))
            return false;
        if (has_mask && !write_layer_mask_block(static_cast<LayerMaskRecord*>(floater->layer_mask),
                                                g_save->raw, reference != nullptr || more_follow))
            return false;
        return reference == nullptr ||
               write_image_block(reference, kFloaterImage, floater->depth, more_follow);
    }
    }
}

} // namespace docio

using namespace docio;

// Writes the mask as a block with one grey plane, no slots and no chunks. `raw` is passed on as
// given, and the sides have the same limits as those of an image block.
bool write_layer_mask_block(const LayerMaskRecord* mask, bool raw, bool another_block_follows)
{
    const OktRect bounds = mask->GetBounds();
    const int32_t height = std::clamp(bounds.bottom - bounds.top, 1, kMaxBlockSide);
    const int32_t width = std::clamp(bounds.right - bounds.left, 1, kMaxBlockSide);
    auto writer = doc_file_open_write(g_save->file, height, width, kDocKindColor, 0, raw, -1);
    if (writer == nullptr)
        return g_save->fail_no_memory();
    DocFileHeader& header = writer->header;
    header.version = kDocVersionPlain;
    header.flags = uint16_t(kBlockFloaterBase | kBlockLayerMask | (writer->uncompressed ? kBlockRaw : 0));
    header.pixel_kind = uint16_t(kDocKindColor);
    header.levels = 256;
    header.top = bounds.top;
    header.left = bounds.left;
    header.aux_float = float(layer_mask_settings(*mask));
    doc_file_write_header(*writer);
    // Section 0 is the mask as grey pixels: 0xFF000000 + value x 0x010101.
    PlaneRows grey;
    // The grid is read and not changed; the cast is there because PlaneRows holds a non-const
    // pointer. Marking the plane grey steers write_block_planes away from the direct tile path, so
    // that fetch_plane_row can build the pixels: a mask value of 0x80 becomes 0xFF808080.
    grey.grid = const_cast<TileGrid*>(&mask->mask_pixels);
    grey.grey = true;
    // With no slots there is no slot table to write, and the plane's rows start right behind the
    // code table.
    write_block_codes(*writer, grey, height, false, 0);
    write_block_planes(*writer, {grey}, height);
    doc_file_end_chunks(*writer);
    doc_file_close_write(std::move(writer), another_block_follows);
    return true;
}

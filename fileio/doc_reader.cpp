// fileio/doc_reader.cpp: opening a native layered document file: the
// document block, then the chain of floater blocks.
#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "fileio/doc_blocks.h"
#include "fileio/doc_container.h"
#include "fileio/doc_reader_internal.h"
#include "fileio/docio_services.h"
#include "layers/floater_tree.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/buffered_file.h"
#include "toolkit/counted_string.h"
#include "toolkit/user_abort.h"

using namespace docio;

namespace {

// String list 1 item: the progress title of opening a document.
constexpr int16_t kStringOpening = 1;
// DocumentRecord::save_format of native documents.
constexpr int16_t kFormatNative = 1;

bool g_saw_mask_bytes = false;

// Shared by the planes reader: the canvas rows' mask-byte handling.
struct CanvasRules {
    bool clear_mask_bytes = false;
};
CanvasRules g_canvas_rules;

// Caution messages of string list 1: what an open left out of a file that
// is damaged in a part the reading may pass over.
constexpr int16_t kAlertLayersLeftOut = 730;
constexpr int16_t kAlertMasksLeftOut = 731;

struct ReadOutcome {
    DocumentRecord* document = nullptr;
    bool cancelled = false;
    bool masks_left_out = false;
    bool layers_left_out = false;
};

// The layers of a tree: its floaters and those under each (a shape's
// children are its outlines, not layers).
int32_t count_layers(const FloaterRecord* container)
{
    int32_t count = 0;
    const CircularList* head = &container->floaters;
    for (const CircularList* node = head->next; node != head; node = node->next) {
        const auto* floater = static_cast<const FloaterRecord*>(node);
        count += 1 + (floater->type == kFloaterShape ? 0 : count_layers(floater));
    }
    return count;
}

// Says what the open left out (after the document is made, so that the
// person knows what a save of it would keep).
void tell_left_out(const ReadOutcome& outcome)
{
    if (outcome.layers_left_out) {
        char count[16];
        std::snprintf(count, sizeof count, "%d", int(count_layers(outcome.document)));
        uint8_t counted[16];
        cstr_to_pstr(count, counted);
        set_alert_param(1, counted);
        caution_alert_message(kAlertLayersLeftOut);
    }
    if (outcome.masks_left_out)
        caution_alert_message(kAlertMasksLeftOut);
}

// One whole read into a new document, or into the front picture with `reuse`.
ReadOutcome read_into(int16_t ref_num, const OktFileSpec* spec, bool reuse, bool read_chunks,
                      bool path_option, bool do_not_ask)
{
    ReadOutcome outcome;
    BufferedFile file;
    file.pb.refNum = ref_num;
    const int32_t length = file.BeginRead(0, 1, 0);
    // A block that cannot be opened is a file too short for its header or
    // tables, or one whose header or tables make no sense: a damaged file,
    // not a want of memory (the reader's buffers are the program's own).
    std::unique_ptr<DocBlockReader> reader = doc_file_open_read(&file, 256, 0);
    if (reader == nullptr) {
        alert_message(kAlertDocReadError);
        return outcome;
    }
    const DocFileHeader& header = reader->header;
    if (header.pixel_kind != 0 && header.pixel_kind != kDocKindColor) {
        alert_message(kAlertDocBadPixelKind);
        return outcome;
    }
    if (header.height < 1 || header.width < 1) {
        alert_message(kAlertDocReadError); // a document block always has pixels
        return outcome;
    }
    if (header.height > kMaxBlockSide || header.width > kMaxBlockSide) {
        alert_message(kAlertDocCannotMake);
        return outcome;
    }
    DocumentRecord* document =
        reuse ? picture_reset_size(int16_t(header.height), int16_t(header.width), 1)
              : picture_new_default(int16_t(header.height), int16_t(header.width), spec, 0xFFFFFFFF, 0);
    if (document == nullptr) {
        if (!reuse)
            alert_message(kAlertDocCannotMake);
        return outcome;
    }
    document->save_option = (header.flags & kBlockRaw) != 0 ? kSaveOptionRawRows : 0;
    document->resolution = readable_resolution(doc_header_resolution(header));
    document->save_format = kFormatNative;

    ReadRun run;
    run.document = document;
    run.stack.push_back(document);
    run.file_length = std::max(length, 1);
    run.row.resize(size_t(header.width) + 16);
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kStringOpening);
    progress_begin(title);

    auto fail = [&](BlockResult result) {
        (void)result;
        free_pending(run);
        if (!reuse)
            picture_release(document);
        progress_end();
        return outcome;
    };
    BlockResult result = read_block_planes(run, *reader, document, true);
    std::vector<KeptChunk> chunks;
    if (result == BlockResult::Ok && !read_all_chunks(*reader, &chunks)) {
        alert_message(kAlertDocReadError);
        result = BlockResult::Failed;
    }
    if (result != BlockResult::Ok) {
        outcome.cancelled = result == BlockResult::Stop;
        return fail(result);
    }
    apply_mask_chunks(document, chunks);
    if (read_chunks && !read_document_chunks(document, spec, reader.get(), path_option, do_not_ask)) {
        outcome.cancelled = true;
        return fail(BlockResult::Stop);
    }
    document->selection_rect = OktRect{0, 0, int16_t(header.height), int16_t(header.width)};
    document->has_selection = 0;

    for (;;) {
        int32_t next = 0;
        const DocChain chain = doc_file_next_block(*reader, &next);
        if (chain == DocChain::End)
            break;
        if (chain == DocChain::Damaged) {
            alert_message(kAlertDocReadError);
            return fail(BlockResult::Failed);
        }
        tile_cache_idle();
        doc_file_close_read(std::move(reader));
        reader = doc_file_open_read(&file, 256, next);
        if (reader == nullptr) {
            alert_message(kAlertDocReadError);
            return fail(BlockResult::Failed);
        }
        run.row.resize(std::max(run.row.size(), size_t(reader->header.width) + 16));
        const BlockResult block = (reader->header.flags & kBlockLayerMask) != 0
                                      ? read_mask_block(run, *reader)
                                      : read_floater_block(run, *reader);
        if (block == BlockResult::Failed || (block == BlockResult::Stop && user_cancelled))
            return fail(block);
        if (block == BlockResult::Stop) {
            run.layers_left_out = true;
            break;
        }
    }
    doc_file_close_read(std::move(reader));
    free_pending(run);
    progress_end();
    for (CircularList* node = document->floaters.next; node != &document->floaters; node = node->next) {
        auto* floater = static_cast<FloaterRecord*>(node);
        if (floater->type == kFloaterGroup)
            compute_group_bounds(floater);
    }
    outcome.document = document;
    outcome.masks_left_out = run.masks_left_out;
    outcome.layers_left_out = run.layers_left_out;
    return outcome;
}

} // namespace

namespace docio {

bool clear_canvas_mask_bytes()
{
    return g_canvas_rules.clear_mask_bytes;
}

void note_canvas_mask_bytes()
{
    g_saw_mask_bytes = true;
}

} // namespace docio

DocumentRecord* read_native_document(int16_t ref_num, const OktFileSpec* spec, bool reuse_front_picture,
                                     bool read_document_chunks, bool path_option, bool do_not_ask,
                                     bool clear_mask_bytes)
{
    if (!alloc_io_buffer_pool(65536)) {
        alert_message(kAlertDocNoMemory);
        return nullptr;
    }
    g_canvas_rules.clear_mask_bytes = clear_mask_bytes;
    ReadOutcome outcome;
    if (reuse_front_picture) {
        // The front picture is rebuilt only for a file that reads whole, so a
        // damaged file leaves it as it was.
        outcome = read_into(ref_num, spec, false, read_document_chunks, path_option, do_not_ask);
        if (outcome.document != nullptr) {
            picture_release(outcome.document);
            outcome = read_into(ref_num, spec, true, read_document_chunks, path_option, true);
        }
    } else {
        outcome = read_into(ref_num, spec, false, read_document_chunks, path_option, do_not_ask);
    }
    free_io_buffer_pool();
    if (outcome.document != nullptr)
        tell_left_out(outcome);
    return outcome.document;
}

bool native_read_saw_mask_bytes()
{
    return g_saw_mask_bytes;
}

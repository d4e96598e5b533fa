// fileio/preview_ctrl.cpp: the export preview controls' geometry, panning
// and drawing, and the JPEG preview written to and read back from a
// temporary file.
#include "fileio/preview_ctrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fileio/image_formats.h"
#include "fileio/jpeg_file.h"
#include "layers/row_compositor.h"
#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/app_cursors.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_pixmaps.h"

// Turns an item size, an image size and a pan into matching source and destination rectangles, and
// has the derived control draw that area into the dialog. Attach has to come before SetDocument,
// because the starting pan and the choice to allow panning are taken from the item's size.
// SetOptions then encodes the document through a temporary file, and DrawArea composites the
// decoded copy row by row. A drag changes the pan and redraws from that copy, so nothing is
// encoded while the mouse moves. One temporary file serves successive regenerations until Release
// deletes it.
PreviewSpan preview_layout_span(int32_t item, int32_t edge, int32_t image, int32_t pan)
{
    PreviewSpan span;
    // With item 100, image 300 and pan 50 the source runs from 150 - 50 = 100 to 200, the middle
    // third.
    if (item < image) {
        span.src_begin = image / 2 - pan;
        span.src_end = span.src_begin + item;
        span.dst_begin = edge;
        span.dst_end = edge + item;
    } else {
        // The pan has no effect here. An image of 60 in an item of 100 at edge 10 gets a margin of
        // 20 and lands on 30 to 90.
        span.src_begin = 0;
        span.src_end = image;
        span.dst_begin = edge + (item - image) / 2;
        span.dst_end = span.dst_begin + image;
    }
    return span;
}

// For item 100 and image 300 the range is -50 to 150: pan 150 starts the source at 0, and pan -50
// shows 200 to 300.
int32_t preview_clamp_pan(int32_t pan, int32_t item, int32_t image)
{
    // The upper limit first: for an image not wider than the item the two
    // limits cross, and the pan then rests at image / 2.
    return std::min(std::max(pan, item - image / 2), image / 2);
}

// ---- CPreviewCtrl ----------------------------------------------------------------

CPreviewCtrl::~CPreviewCtrl() = default;

void CPreviewCtrl::Attach(OktDialogRecord* dialog, int16_t item)
{
    dialog_ = dialog;
    item_ = item;
    int16_t type = 0;
    get_dialog_item(dialog, item, &type, &item_handle_, &item_rect_);
    item_width_ = item_rect_.right - item_rect_.left;
    item_height_ = item_rect_.bottom - item_rect_.top;
}

void CPreviewCtrl::SetDocument(DocumentRecord* document)
{
    document_ = document;
    // A null document leaves the earlier image size, pan and panning flag as they were.
    if (document != nullptr)
        SetImageSize(document->width, document->height);
}

void CPreviewCtrl::SetImageSize(int32_t width, int32_t height)
{
    pan_x_ = item_width_ / 2;
    pan_y_ = item_height_ / 2;
    image_width_ = width;
    image_height_ = height;
    // One direction at least as large as the item is enough to allow a drag. A smaller direction
    // stays centred all the same, because preview_layout_span ignores its pan.
    if (width < item_width_ && height < item_height_)
        DisablePanning();
    else
        EnablePanning();
}

void CPreviewCtrl::DisablePanning()
{
    can_pan_ = false;
}

void CPreviewCtrl::EnablePanning()
{
    can_pan_ = true;
}

bool CPreviewCtrl::CanPan()
{
    return can_pan_;
}

// Each direction is laid out by itself, so a wide, short image is cropped across and centred down.
// The results are narrowed to 16-bit fields, so the coordinates have to fit there.
void CPreviewCtrl::ComputeAreas(OktRect* source, OktRect* destination) const
{
    const PreviewSpan across = preview_layout_span(item_width_, item_rect_.left, image_width_, pan_x_);
    const PreviewSpan down = preview_layout_span(item_height_, item_rect_.top, image_height_, pan_y_);
    *source = OktRect{int16_t(down.src_begin), int16_t(across.src_begin), int16_t(down.src_end),
                      int16_t(across.src_end)};
    *destination = OktRect{int16_t(down.dst_begin), int16_t(across.dst_begin), int16_t(down.dst_end),
                           int16_t(across.dst_end)};
}

void CPreviewCtrl::DrawImage()
{
    // The image sizes start at -1, so a control that was given no size yet draws nothing.
    if (dialog_ == nullptr || image_width_ <= 0 || image_height_ <= 0)
        return;
    OktRect source{}, destination{};
    ComputeAreas(&source, &destination);
    DrawArea(OktGetDialogPort(dialog_), source, destination);
}

void CPreviewCtrl::Release() {}

bool CPreviewCtrl::DragTo(int16_t h, int16_t v)
{
    const int32_t old_x = pan_x_, old_y = pan_y_;
    // Moving 10 to the right raises the pan by 10 and lowers the source start by 10, so the image
    // follows the hand.
    pan_x_ = preview_clamp_pan(pan_x_ + (h - last_drag_h_), item_width_, image_width_);
    pan_y_ = preview_clamp_pan(pan_y_ + (v - last_drag_v_), item_height_, image_height_);
    // The last point advances even when the limit held the pan back, so reversing the drag at a
    // limit moves the image at once.
    last_drag_h_ = h;
    last_drag_v_ = v;
    return pan_x_ != old_x || pan_y_ != old_y;
}

void CPreviewCtrl::TrackDrag(const OktEventRecord& event)
{
    if (dialog_ == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktPort* port = OktGetDialogPort(dialog_);
    // The conversion to local coordinates uses the current port, so the dialog's port has to be
    // set before the point is compared with item_rect_.
    OktSetPort(port);
    OktPoint where = event.where;
    OktGlobalToLocal(&where);
    if (!CanPan() || !OktPtInRect(where, &item_rect_)) {
        OktSetPort(saved);
        return;
    }
    last_drag_h_ = where.h;
    last_drag_v_ = where.v;
    dragging_ = true;
    if (const OktCursor* hand = load_cursor(kPreviewDragCursor))
        OktSetCursor(hand);
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(port, &at, &kind);
        // The step is handled before the kind is tested, so the point of release still counts.
        // Pushing against a limit leaves the pan unchanged and causes no redraw.
        if ((at.h != last_drag_h_ || at.v != last_drag_v_) && DragTo(at.h, at.v)) {
            OktSetPort(port);
            DrawImage();
        }
        if (kind != kTrackMouseMoved)
            break;
    }
    dragging_ = false;
    last_drag_h_ = -1;
    last_drag_v_ = -1;
    OktInitCursor();
    OktSetPort(port);
    OktInvalRect(&item_rect_);
    OktSetPort(saved);
}

void CPreviewCtrl::FreeImage()
{
    if (document_ != nullptr)
        release_floater(document_);
    // Cleared so that a second call frees nothing and a later Regenerate stops at its null test.
    document_ = nullptr;
}

// ---- the temporary file -------------------------------------------------------

OktErr create_preview_temp_file(int16_t volume, int32_t dir_id, OktFileSpec* spec)
{
    // Names taken are skipped; a name that appears between the look-up and
    // the exclusive creation is skipped too, never opened.
    constexpr int kMaxTries = 10000;
    for (int number = 1; number <= kMaxTries; ++number) {
        char text[64];
        const int length = std::snprintf(text, sizeof text, kPreviewTempNameFormat, number);
        // The name is stored with its length first: PreviewTmpFile7.tmp has 19 characters, so
        // name[0] is 19 and the text starts at name[1].
        uint8_t name[64] = {};
        name[0] = uint8_t(length);
        std::memcpy(name + 1, text, size_t(length));
        OktFileSpec candidate;
        const OktErr look = OktFSMakeFSSpec(volume, dir_id, name, &candidate);
        if (look == kOktNoErr)
            continue;
        // Not found is the answer wanted here, since it means the name is free. Other errors would
        // not go away with the next number, so they end the search.
        if (look != kOktFileNotFound)
            return look;
        const OktErr made = OktFSpCreate(&candidate, kOktUnknownType, kOktUnknownType, 0);
        if (made == kOktDuplicateName)
            continue;
        if (made != kOktNoErr)
            return made;
        *spec = candidate;
        return kOktNoErr;
    }
    return kOktDuplicateName;
}

// ---- CJPEGPreviewCtrl ------------------------------------------------------------

CJPEGPreviewCtrl::~CJPEGPreviewCtrl()
{
    CJPEGPreviewCtrl::Release();
}

void CJPEGPreviewCtrl::SetOptions(float quality, float smoothing)
{
    preview_quality_ = quality;
    preview_smoothing_ = smoothing;
    Regenerate();
}

bool CJPEGPreviewCtrl::CreateTempFile()
{
    int16_t volume = 0;
    int32_t folder = 0;
    if (OktFindFolder(kOktOnSystemDisk, kOktTemporaryFolderType, true, &volume, &folder) != kOktNoErr)
        return false;
    OktFileSpec made;
    if (create_preview_temp_file(volume, folder, &made) != kOktNoErr)
        return false;
    // Kept only after the creation succeeded, so HasTempFile is true only for a file this control
    // made and Release may delete.
    temp_file_ = made;
    return true;
}

PreviewDrawingPort::PreviewDrawingPort(OktPort* port)
{
    OktGetPort(&saved_port_);
    // The port is switched before the colours are read, because the colours to save are those of
    // the new port.
    OktSetPort(port);
    OktGetForeColor(&saved_fore_);
    OktGetBackColor(&saved_back_);
    const OktRGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    OktRGBForeColor(&black);
    OktRGBBackColor(&white);
}

PreviewDrawingPort::~PreviewDrawingPort()
{
    // The colours go back while the drawn port is still current; after OktSetPort they would land
    // on the caller's port.
    OktRGBForeColor(&saved_fore_);
    OktRGBBackColor(&saved_back_);
    OktSetPort(saved_port_);
}

namespace {

// Puts the document's own file and format back, and the user's export
// options, on every way out of a regeneration.
class JpegPreviewRestore {
  public:
    explicit JpegPreviewRestore(DocumentRecord* document)
        : document_(document), options_(jpeg_export_options()), volume_(document->file_volume),
          parent_(document->file_parent), format_(document->save_format)
    {
        std::memcpy(name_, document->file_name, sizeof name_);
    }
    ~JpegPreviewRestore()
    {
        document_->file_volume = volume_;
        document_->file_parent = parent_;
        std::memcpy(document_->file_name, name_, sizeof name_);
        document_->save_format = format_;
        jpeg_export_options() = options_;
        OktInitCursor();
    }
    JpegPreviewRestore(const JpegPreviewRestore&) = delete;
    JpegPreviewRestore& operator=(const JpegPreviewRestore&) = delete;

  private:
    DocumentRecord* document_;
    JpegExportOptions options_;
    int16_t volume_;
    int32_t parent_;
    int16_t format_;
    uint8_t name_[sizeof DocumentRecord::file_name];
};

} // namespace

void CJPEGPreviewCtrl::Regenerate()
{
    // The old preview goes first, so a failure further down leaves none rather than a picture made
    // with other options.
    if (preview_document_ != nullptr)
        picture_release(preview_document_);
    preview_document_ = nullptr;
    if (document_ == nullptr)
        return;
    // Without a temporary file of our own nothing is written: never the
    // document's own file.
    if (!HasTempFile() && !CreateTempFile())
        return;
    {
        // This scope closes before DrawImage, so the document and the options have their own
        // values again while drawing.
        JpegPreviewRestore restore(document_);
        JpegExportOptions& options = jpeg_export_options();
        options.quality = preview_quality_;
        options.smoothing = preview_smoothing_;
        options.ncsa_map = options.cern_map = options.client_side_map = 0;
        document_->file_volume = temp_file_.volume;
        document_->file_parent = temp_file_.parID;
        std::memset(document_->file_name, 0, sizeof document_->file_name);
        // The + 1 takes the length byte along with the characters. Clearing the field first leaves
        // no tail of a longer name.
        std::memcpy(document_->file_name, temp_file_.name, size_t(temp_file_.name[0]) + 1);
        document_->save_format = 9;
        if (jpeg_write_document(document_, false) == 0)
            preview_document_ = jpeg_read_document(0, &temp_file_, false, false);
    }
    DrawImage();
}

void CJPEGPreviewCtrl::DrawArea(OktPort* port, const OktRect& source, const OktRect& destination)
{
    if (preview_document_ == nullptr || port == nullptr)
        return;
    const int16_t width = int16_t(source.right - source.left);
    // The limits are those of the decoded document, not the image size the layout used, so a
    // preview of another size is never read outside its pixels.
    if (width <= 0 || source.bottom <= source.top || source.left < 0 || source.top < 0 ||
        source.right > preview_document_->width || source.bottom > preview_document_->height)
        return;
    OktPixMap* row_map = new_pixmap32(1, width);
    if (row_map == nullptr)
        return;
    composite_reset_row_cache();
    {
        const PreviewDrawingPort drawing(port);
        const OktRect one_row{0, 0, 1, width};
        auto* pixels = static_cast<uint32_t*>(row_map->baseAddr);
        for (int16_t y = source.top; y < source.bottom; ++y) {
            composite_row(preview_document_, y, source.left, width, pixels, 0);
            // Nothing is scaled: with source.top 100 and destination.top 30, row 100 goes to 30
            // and row 101 to 31.
            const int16_t to = int16_t(destination.top + (y - source.top));
            const OktRect row_rect{to, destination.left, int16_t(to + 1), destination.right};
            OktCopyBits(row_map, OktGetPortPixMap(port), &one_row, &row_rect, kOktSrcCopy, nullptr);
        }
    }
    composite_end();
    dispose_pixmap(row_map);
}

void CJPEGPreviewCtrl::Release()
{
    if (preview_document_ != nullptr)
        picture_release(preview_document_);
    preview_document_ = nullptr;
    if (HasTempFile()) {
        (void)OktFSpDelete(&temp_file_);
        // The emptied name makes HasTempFile false, so a second Release deletes nothing and the
        // next Regenerate creates a new file.
        temp_file_ = OktFileSpec{};
    }
}

CJPEGPreviewCtrl& jpeg_preview_control()
{
    // Constructed at the first call. Its destructor runs Release at exit, which deletes a
    // temporary file still kept.
    static CJPEGPreviewCtrl control;
    return control;
}

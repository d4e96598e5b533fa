// fileio/preview_ctrl.h: export preview controls. A preview control shows,
// inside one dialog item, how a document will look once written in a lossy
// or reduced form, and pans over it with the mouse when it is larger than
// the item.
//
// IPreviewCtrl is what dialogs and plug-ins drive; CPreviewCtrl keeps the
// item geometry, the pan and the layout, and leaves the drawing of one area
// of the preview image to the derived control (DrawArea). CJPEGPreviewCtrl
// makes its preview by writing the document as a temporary JPEG file with
// the options under test and reading it back.
//
// Pan: (pan x, pan y) is the point of the image, measured from the image
// centre, shown at the item's left and top edges. It starts at half the
// item's size (a wide image shows its middle part) and a drag keeps it in
// [item width - image width / 2, image width / 2] (the same vertically), so
// the source area never leaves the image.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_files.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct OktDialogRecord;
struct OktEventRecord;
struct OktPort;

// The cursor shown while a preview is dragged.
constexpr int16_t kPreviewDragCursor = 205;

// What every preview control does, in this order.
class IPreviewCtrl {
  public:
    virtual void DisablePanning() = 0;
    virtual void EnablePanning() = 0;
    virtual bool CanPan() = 0;
    // Draws the visible part of the preview into the item.
    virtual void DrawImage() = 0;
    // Releases what the control made for its preview.
    virtual void Release() = 0;
    // Follows a drag that `event` (a mouse-down) starts inside the item.
    virtual void TrackDrag(const OktEventRecord& event) = 0;
    // Frees the document given to the control and forgets it, for controls
    // whose document is a private copy.
    virtual void FreeImage() = 0;

  protected:
    ~IPreviewCtrl() = default;
};

// One direction of a layout: source from src_begin to src_end of the image,
// drawn at dst_begin to dst_end of the item.
struct PreviewSpan {
    int32_t src_begin = 0, src_end = 0, dst_begin = 0, dst_end = 0;
};

// One direction of the layout for item size `item` at item edge `edge`,
// image size `image` and pan `pan`: the image wider than the item shows
// image / 2 - pan on; otherwise it is centred whole.
PreviewSpan preview_layout_span(int32_t item, int32_t edge, int32_t image, int32_t pan);
// The pan limited to [item - image / 2, image / 2].
int32_t preview_clamp_pan(int32_t pan, int32_t item, int32_t image);

// The base of the preview controls.
class CPreviewCtrl : public virtual IPreviewCtrl {
  public:
    CPreviewCtrl() = default;
    CPreviewCtrl(const CPreviewCtrl&) = delete;
    CPreviewCtrl& operator=(const CPreviewCtrl&) = delete;
    virtual ~CPreviewCtrl();
    // Draws the `source` area of the preview image (image coordinates) into
    // `destination` (the dialog's local coordinates) of `port`.
    virtual void DrawArea(OktPort* port, const OktRect& source, const OktRect& destination) = 0;

    // Keeps the dialog and item and takes the item's rectangle and size.
    void Attach(OktDialogRecord* dialog, int16_t item);
    // Keeps the document and sets the image size to its width and height.
    void SetDocument(DocumentRecord* document);
    // Pan to half the item's size; panning only when the image is at least
    // as large as the item in one direction.
    void SetImageSize(int32_t width, int32_t height);

    void DisablePanning() override;
    void EnablePanning() override;
    bool CanPan() override;
    void DrawImage() override;
    void Release() override;
    void TrackDrag(const OktEventRecord& event) override;
    void FreeImage() override;

    // The source and destination rectangles DrawImage passes to DrawArea.
    void ComputeAreas(OktRect* source, OktRect* destination) const;
    // One step of a drag to (h, v): moves the pan by the distance from the
    // last drag point, limits it and takes (h, v) as the last point; true
    // when the pan changed.
    bool DragTo(int16_t h, int16_t v);

    OktDialogRecord* Dialog() const { return dialog_; }
    int16_t Item() const { return item_; }
    const OktRect& ItemRect() const { return item_rect_; }
    int32_t ItemWidth() const { return item_width_; }
    int32_t ItemHeight() const { return item_height_; }
    int32_t ImageWidth() const { return image_width_; }
    int32_t ImageHeight() const { return image_height_; }
    int32_t PanX() const { return pan_x_; }
    int32_t PanY() const { return pan_y_; }
    bool Dragging() const { return dragging_; }
    DocumentRecord* Document() const { return document_; }

  protected:
    OktDialogRecord* dialog_ = nullptr;
    int16_t item_ = -1;
    OktHandle item_handle_ = nullptr;
    int32_t item_width_ = -1;
    int32_t item_height_ = -1;
    OktRect item_rect_{};
    int32_t image_width_ = -1;
    int32_t image_height_ = -1;
    int32_t pan_x_ = -1;
    int32_t pan_y_ = -1;
    bool can_pan_ = false;
    bool dragging_ = false;
    int16_t last_drag_h_ = -1;
    int16_t last_drag_v_ = -1;
    DocumentRecord* document_ = nullptr;
};

// While it lives, `port` is the current port with black as its foreground
// and white as its background colour, so that pixels copied into it keep
// their colours; the port and the colours before come back when it goes.
// The preview controls draw their areas under one.
class PreviewDrawingPort {
  public:
    explicit PreviewDrawingPort(OktPort* port);
    ~PreviewDrawingPort();
    PreviewDrawingPort(const PreviewDrawingPort&) = delete;
    PreviewDrawingPort& operator=(const PreviewDrawingPort&) = delete;

  private:
    OktPort* saved_port_ = nullptr;
    OktRGBColor saved_fore_{};
    OktRGBColor saved_back_{};
};

// The JPEG control's own operation.
class IJPEGPreviewCtrl : public virtual IPreviewCtrl {
  public:
    // Keeps the options and makes the preview again.
    virtual void SetOptions(float quality, float smoothing) = 0;

  protected:
    ~IJPEGPreviewCtrl() = default;
};

// The temporary file names tried, %d = 1, 2, 3 ...
constexpr const char* kPreviewTempNameFormat = "PreviewTmpFile%d.tmp";

// The JPEG preview: the document written as a temporary JPEG file with the
// options under test and read back.
class CJPEGPreviewCtrl final : public CPreviewCtrl, public IJPEGPreviewCtrl {
  public:
    CJPEGPreviewCtrl() = default;
    ~CJPEGPreviewCtrl() override;

    void SetOptions(float quality, float smoothing) override;
    void DrawArea(OktPort* port, const OktRect& source, const OktRect& destination) override;
    // Disposes of the preview document and deletes the temporary file.
    void Release() override;

    // Writes and reads back the preview with the kept options (SetOptions
    // calls it); a failure leaves no preview document.
    void Regenerate();
    DocumentRecord* PreviewDocument() const { return preview_document_; }
    // The temporary file; an empty name when none exists.
    const OktFileSpec& TempFile() const { return temp_file_; }
    bool HasTempFile() const { return temp_file_.name[0] != 0; }

  private:
    // Finds a free name in the temporary folder and creates the file
    // exclusively; false (no name kept) when that fails.
    bool CreateTempFile();

    DocumentRecord* preview_document_ = nullptr;
    OktFileSpec temp_file_{};
    float preview_quality_ = 0.0f;
    float preview_smoothing_ = 0.0f;
};

// Finds a name "PreviewTmpFile%d.tmp" not yet in folder (volume, dir_id),
// first %d = 1, and creates it exclusively (type and creator '????') into
// *spec. A name taken between the look-up and the creation is skipped.
// kOktNoErr, or the error that ended the search (*spec then untouched).
OktErr create_preview_temp_file(int16_t volume, int32_t dir_id, OktFileSpec* spec);

// The JPEG options dialog's control, made at start-up, gone at exit.
CJPEGPreviewCtrl& jpeg_preview_control();

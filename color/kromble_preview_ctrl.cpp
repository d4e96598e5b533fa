// color/kromble_preview_ctrl.cpp: the editor's preview, the formula run
// with its finished rows drawn into a result image instead of the pictures.
#include "color/kromble_preview_ctrl.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "shell/dialog_pixmaps.h"

namespace {

// Copies `count` pixels to row `y` of `image` from column `x`, clipped to the
// image: rows of a layer larger than the document, or of a B outside it,
// have no place there and are dropped.
void put_result_row(OktPixMap* image, const uint32_t* pixels, int32_t y, int32_t x, int32_t count)
{
    const OktRect& bounds = image->bounds;
    if (y < bounds.top || y >= bounds.bottom)
        return;
    const int32_t begin = std::max<int32_t>(x, bounds.left);
    const int32_t end = std::min<int32_t>(x + count, bounds.right);
    if (begin >= end)
        return;
    const size_t row_bytes = size_t(image->rowBytes & kOktRowBytesMask);
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(image->baseAddr) +
                                            size_t(y - bounds.top) * row_bytes);
    std::memcpy(row + (begin - bounds.left), pixels + (begin - x), size_t(end - begin) * sizeof(uint32_t));
}

// The finished rows of a preview run: A's at its own row, B's at its row
// (A's row plus B's top less A's top), both from column 0 of the image.
class PreviewRowSink final : public KrombleRowSink {
  public:
    PreviewRowSink(OktPixMap* image, int16_t a_left, int16_t b_left)
        : image_(image), a_left_(a_left), b_left_(b_left)
    {
    }
    bool put_row(const KrombleFinishedRow& row) override
    {
        if (row.a_row != nullptr)
            put_result_row(image_, row.a_row, row.y, row.a_left - a_left_, row.a_width);
        if (row.b_row != nullptr)
            put_result_row(image_, row.b_row, row.b_y, row.b_left - b_left_, row.b_count);
        return true;
    }

  private:
    OktPixMap* image_;
    int16_t a_left_, b_left_;
};

} // namespace

CKromblePreviewCtrl::~CKromblePreviewCtrl()
{
    Release();
}

void CKromblePreviewCtrl::DrawArea(OktPort* port, const OktRect& source, const OktRect& destination)
{
    if (result_ == nullptr || port == nullptr)
        return;
    const PreviewDrawingPort drawing(port);
    OktCopyBits(result_, OktGetPortPixMap(port), &source, &destination, kOktSrcCopy, nullptr);
}

void CKromblePreviewCtrl::Release()
{
    dispose_pixmap(result_);
    result_ = nullptr;
}

bool CKromblePreviewCtrl::SetProgram(const KrombleArea* a, const KrombleArea* b,
                                     const KrombleInstruction* code, int32_t count)
{
    if (const DocumentRecord* document = Document()) {
        const bool fits = result_ != nullptr && result_->bounds.bottom == document->height &&
                          result_->bounds.right == document->width;
        if (!fits) {
            Release();
            result_ = new_pixmap32(document->height, document->width);
        }
    }
    area_a_ = a != nullptr ? *a : KrombleArea{};
    has_b_ = b != nullptr;
    area_b_ = has_b_ ? *b : KrombleArea{};
    code_ = code;
    count_ = count;
    return Render();
}

bool CKromblePreviewCtrl::Render()
{
    if (result_ == nullptr || area_a_.layer == nullptr || code_ == nullptr || count_ <= 0)
        return false;
    PreviewRowSink sink(result_, area_a_.left, has_b_ ? area_b_.left : 0);
    return kromble_run_with_sink(&area_a_, has_b_ ? &area_b_ : nullptr, code_,
                                 int16_t(std::min<int32_t>(count_, INT16_MAX)), sink);
}

CKromblePreviewCtrl& kromble_preview_control()
{
    static CKromblePreviewCtrl control;
    return control;
}

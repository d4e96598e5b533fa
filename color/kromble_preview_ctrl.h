// color/kromble_preview_ctrl.h: the preview of the Kromble editor.
//
// The preview runs a compiled formula over the areas exactly as an
// application would, but writes nothing back to the pictures: the rows the
// formula changes are drawn into a result image as large as the document
// the control was given (rows of A at their own row, rows of B at their row
// relative to A's top, both from column 0). The base control pans over the
// result image. One instance lives for the whole program run.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "color/kromble_engine.h"
#include "fileio/preview_ctrl.h"
#include "platform/okt_types.h"

struct KrombleInstruction;
struct OktPixMap;
struct OktPort;

class CKromblePreviewCtrl final : public CPreviewCtrl {
  public:
    CKromblePreviewCtrl() = default;
    ~CKromblePreviewCtrl() override;

    // Copies the source rectangle of the result image to the destination in
    // `port` (black foreground, white background, copy mode); nothing before
    // the first render.
    void DrawArea(OktPort* port, const OktRect& source, const OktRect& destination) override;
    // Frees the result image (its pixels, then the map).
    void Release() override;

    // Makes the result image when there is none (the document's height and
    // width; remade when the document's size changed), keeps copies of the
    // areas (`b` may be null) and the code (which must stay valid until the
    // next SetProgram), and renders. The result of Render.
    bool SetProgram(const KrombleArea* a, const KrombleArea* b, const KrombleInstruction* code,
                    int32_t count);
    // Runs the kept code over the areas into the result image. False when
    // there is nothing to run or no result image, when the formula needs an
    // image B that is missing (message 13), when a slot is read before it is
    // written (message 14), when memory runs out, and when the user cancels
    // (the abort latch stays set for the caller).
    bool Render();

    // The result image (32-bit, the document's size), or null.
    const OktPixMap* ResultImage() const { return result_; }

  private:
    OktPixMap* result_ = nullptr; // owned: new_pixmap32, freed by Release
    KrombleArea area_a_{};
    KrombleArea area_b_{};
    bool has_b_ = false;                       // false: no image B
    const KrombleInstruction* code_ = nullptr; // the compiler's buffer, not owned
    int32_t count_ = 0;
};

// The editor's preview control, made at program start, gone at exit.
CKromblePreviewCtrl& kromble_preview_control();

// fileio/clipboard_internal.h: what the clipboard's files share. Private to
// fileio/clipboard*.cpp.
#pragma once
#include <cstdint>

#include "script/recording.h"

struct DocumentRecord;
struct FloaterRecord;

namespace clipboard_detail {

// String list 1.
constexpr int16_t kMessagesList = 1;
constexpr int16_t kStringClearingProgress = 47;
constexpr int16_t kStringExportProgress = 134;
constexpr int16_t kStringImportProgress = 135;
constexpr int16_t kStringClipboardLayer = 357;
constexpr int16_t kStringExportQuestion = 452;

constexpr uint32_t kTransparent = 0xFF000000u;
// The element type of an impasto depth plane.
constexpr int32_t kDepthElementType = 2;
// A "paste" token with its place: the header, left and top.
constexpr int32_t kPasteAtLength = 8 + 4;

// Keeps the command's inner operations out of every recording, whichever way
// it ends; restore() ends it early, before the command's own token.
class RecordingPaused {
  public:
    RecordingPaused() : saved_(suppress_recording()) {}
    ~RecordingPaused() { restore(); }
    void restore() const { set_recording_suppressed(saved_); }
    RecordingPaused(const RecordingPaused&) = delete;
    RecordingPaused& operator=(const RecordingPaused&) = delete;

  private:
    uint8_t saved_;
};

// The New command's paper colour as an opaque pixel.
uint32_t new_paper_pixel();
void show_watch_cursor();
void show_arrow_cursor();
// Redraws the whole document window and marks the picture changed.
void show_change(DocumentRecord* document);
// Image (0), water-colour (4) and liquid-ink (5) layers.
bool pixel_layer_kind(const FloaterRecord* floater);
// Blends one row of the clipboard layer over the paper colour into `out`
// (a `width`-pixel row), each result pixel keeping the layer pixel's top byte
// when `keep_top` is set, else opaque; `scratch` holds a row. The row blender
// must be selected for the layer.
void blend_over_paper(FloaterRecord* layer, int16_t y, int16_t width, uint32_t paper, uint32_t* out,
                      uint32_t* scratch, bool keep_top);

// Selects the layer's row blender with its outline flag cleared (restored on
// leaving) and, for a water-colour layer, compositing method 1.
class LayerBlender {
  public:
    explicit LayerBlender(FloaterRecord* layer);
    ~LayerBlender();
    LayerBlender(const LayerBlender&) = delete;
    LayerBlender& operator=(const LayerBlender&) = delete;

  private:
    FloaterRecord* layer_;
    uint8_t outline_;
    int16_t method_;
};

} // namespace clipboard_detail

// platform/okt_textedit_internal.h: what the edit-record calls share: the
// record's port made current, line layout and measurement, drawing.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_regions.h"
#include "platform/okt_textedit.h"

namespace okt_te {

constexpr uint8_t kReturn = 13;

// Makes the record's port current with the record's font for the scope's
// life, and restores the port that was current, that port's font, pen
// location and (when clip_to changed it) clip region.
class PortScope {
  public:
    explicit PortScope(const OktEditRecord& te);
    ~PortScope();
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

    // Narrows the port's clip to its clip as it was, the view and `r`:
    // false when nothing of it can show.
    bool clip_to(const OktEditRecord& te, const OktRect& r);

  private:
    OktPort* saved_port_ = nullptr;
    OktPort* port_ = nullptr;
    int16_t font_ = 0, size_ = 0;
    uint8_t face_ = 0;
    OktPoint pen_{};
    OktRegion clip_;
    bool clipped_ = false;
};

// The text's bytes (null for an empty text).
const uint8_t* text_of(const OktEditRecord& te);

// Measures the record's font (the port's font as the scope set it): the
// width table, the line height and the ascent.
void measure(OktEditRecord& te);
// Lays the text out into lines again (the line starts and count).
void layout(OktEditRecord& te);

// The line showing `offset`: an offset where a line wraps belongs to the
// line it starts.
int16_t line_of(const OktEditRecord& te, int32_t offset);
// Local coordinates, scrolling applied: a line's top, and the left edge of
// the character at `offset` of line `line`.
int32_t line_top(const OktEditRecord& te, int16_t line);
int32_t x_in_line(const OktEditRecord& te, int16_t line, int32_t offset);
// The offset of the character boundary nearest to `pt`.
int16_t offset_at(const OktEditRecord& te, OktPoint pt);
// The word under `pt`: [*from, *to), a run of letters and digits, a run of
// spaces, or the one other character there (empty past the text).
void word_at(const OktEditRecord& te, OktPoint pt, int16_t* from, int16_t* to);

// The end of the selection that moves when it is extended.
int16_t moving_end(const OktEditRecord& te);
// Selects from `anchor` to `to`, each cut to the text.
void select_to(OktEditRecord& te, int32_t anchor, int32_t to);
// Keeps the moving end in view (automatic scrolling only) and the scroll
// inside the text: true when the scroll changed.
bool scroll_into_view(OktEditRecord& te);

// Draws the record's part inside `r` (local): erased, the text, and the
// selection or caret of an active record. Makes its own port scope.
void draw(const OktEditRecord& te, const OktRect& r);
// Draws the whole view.
void redraw(const OktEditRecord& te);
// Inverts the caret's pixels: drawn twice, the caret is gone.
void invert_caret(const OktEditRecord& te);

} // namespace okt_te

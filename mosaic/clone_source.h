// mosaic/clone_source.h: the document cloning paints from, the state that
// says one was chosen, and what the view draws of it (the tracing-paper
// flags, the clone offsets the renderer reads, the source-point marker).
//
// There is one clone source for the whole program; it also serves as the
// pattern source. Everything that derives from it (the mapping, the marker,
// the row caches of the readers) is cleared when it closes, so no reader
// ever touches a released document. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;

// The document cloned from (and the pattern source), or null.
extern DocumentRecord* g_clone_source;
// The same global under the name the view and the menus use.
inline DocumentRecord* clone_source_document()
{
    return g_clone_source;
}

// Bits of the cloning state word.
constexpr uint16_t kCloneSourceChosen = 0x40; // a clone source has been chosen
extern uint16_t clone_state_flags;

// Set when a clone point is placed by a click (or its replayed token); a
// newly chosen source clears it. A collaboration peer's set_clone_source is
// ignored while it is set.
extern uint8_t clone_point_set;

// The clone-source point marker is on the screen (drawn with XOR).
extern uint8_t clone_marker_shown;
// The view blends the clone source over the document ("Canvas Tracing Paper").
extern uint8_t tracing_paper_on;

// Makes `document` the clone source (null: none): marks a source chosen,
// recomputes the mapping, clears clone_point_set and the movie-clone flag.
// Records nothing and refreshes no menu (set_clone_source does that).
void set_clone_source_document(DocumentRecord* document);

// `document` is closing: when it is the clone source, the source, the
// mapping, the marker and the readers' caches are cleared. True when it was
// the clone source.
bool clone_source_closing(const DocumentRecord* document);

// True when `document` (null: the front document) can paint from a clone
// source: it shows a frame stack, or a clone source other than itself is set
// whose width and height equal its own, any size for the brush-creator canvas.
bool can_clone_from_source(const DocumentRecord* document = nullptr);

// Draws (XOR) the 17 x 17 cross at the clone-source point in the clone
// source's window and flips clone_marker_shown; drawing it twice restores
// the screen. Nothing without a source window.
void draw_tracing_paper();

// effects/annotations.h: annotations, thin lines from a spot of a picture to
// a small label naming the colour found there (the open colour set's nearest
// entry, with "*" when the colour is not exactly it).
//
// A layer (an image floater) or the canvas owns its annotations in its
// `annotations` list; the points are relative to the owner's origin. They are
// saved with the document ('ANNO' chunks of 40-byte records), drawn over the
// picture and written into EPS output while `annotations_shown` is set.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/circular_list.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int kAnnotationLabelChars = 32;
// One record of an 'ANNO' chunk: four 16-bit values and 32 label bytes.
constexpr int32_t kAnnotationFileRecordBytes = 40;
// The undo label and script token of an added annotation.
constexpr int16_t kTokenAnnotation = 87;

struct AnnotationRecord : CircularList {
    int16_t source_v = 0, source_h = 0;         // the spot, relative to the owner's origin
    int16_t dest_v = 0, dest_h = 0;             // where the label sits, likewise
    char label[kAnnotationLabelChars + 2] = {}; // always zero-terminated
};

// Annotations are drawn and printed while this is set (initially 1).
extern uint8_t annotations_shown;
// The annotation selected in the Annotate command, drawn inverted; none
// outside it.
struct CurrentAnnotation {
    AnnotationRecord* record = nullptr;
    FloaterRecord* owner = nullptr;
};
extern CurrentAnnotation current_annotation;

// Adds an annotation from `source` to `destination` (canvas points) to
// `owner` (the canvas or an image layer), labelled by the composited colour
// at the source, redraws it, records token 87 and makes it current. Nothing
// for a missing owner or one of another type, without memory, or for a
// source outside the picture (whose colour cannot be read).
void add_annotation(DocumentRecord* document, FloaterRecord* owner, OktPoint source, OktPoint destination);
// The two points in window coordinates.
void annotation_window_points(const AnnotationRecord* record, const DocumentRecord* document,
                              const FloaterRecord* owner, OktPoint* source, OktPoint* destination);
// Where a label of `text_width` pixels sits for a line from `source` to
// `destination`: beside the destination when the line runs mostly
// horizontally, centred above or below it otherwise. The text's base line
// starts at (left + 2, top + 9).
void annotation_label_rect(OktPoint source, OktPoint destination, int16_t text_width, OktRect* rect);
// The window rectangle the annotation covers (line and label, 1 pixel more
// on each side), the label measured in the interface font.
void annotation_rect(const DocumentRecord* document, const FloaterRecord* owner,
                     const AnnotationRecord* record, OktRect* rect);
// Draws the owner's annotations and those of its image children into the
// document's window.
void draw_annotations(DocumentRecord* document, FloaterRecord* owner);
// Whether the floater (or one of its image children) has annotations; false
// for a type other than image or group.
bool has_annotations(const DocumentRecord* document, const FloaterRecord* floater);
// The union of the annotation rectangles of the floater and its image
// children, each clipped to the window; all zero when there is none.
void annotation_bounds(const DocumentRecord* document, const FloaterRecord* floater, OktRect* rect);
// The first annotation whose label contains the window point, in list order
// and then through the image children depth first; its owner in *owner.
AnnotationRecord* find_annotation_at(const DocumentRecord* document, FloaterRecord* floater, OktPoint point,
                                     FloaterRecord** owner);
// The floater's annotations (and its image children's) as PostScript lines,
// each ending in a carriage return, through `emit`; the document's own
// first sets the grey, line width and font.
void write_annotations_eps(DocumentRecord* document, FloaterRecord* floater, void (*emit)(const char* line),
                           double print_scale);
// The owner's records as 40-byte file records (machine order: the chunk
// writer turns the four numbers); a handle of size 0 for none, null without
// memory.
OktHandle annotations_record_handle(const FloaterRecord* owner);
// Appends one record per whole 40 bytes of `handle` to the owner's list;
// stops at the first record it cannot allocate.
void read_annotations(FloaterRecord* owner, OktHandle handle);
// Appends a copy of each of from's records to to's list; stops at the first
// allocation failure.
void copy_annotations(FloaterRecord* to, const FloaterRecord* from);
// Adds dh to both columns and dv to both rows of every record.
void offset_annotations(FloaterRecord* owner, int16_t dh, int16_t dv);
// Rows scaled by c / a and columns by d / b, rounded; nothing when a or b is 0.
void scale_annotations(FloaterRecord* owner, int16_t a, int16_t b, int16_t c, int16_t d);
// Gives the record the label of `color` (its spot's new colour) and redraws it.
void relabel_annotation(DocumentRecord* document, FloaterRecord* owner, AnnotationRecord* record,
                        uint32_t color);
// Records token 87 with the two canvas points.
void record_annotation(OktPoint source, OktPoint destination);
// The label of a colour: the nearest colour-set entry's name, cut to 31
// characters with "*" appended when not exact; empty with no set open.
void annotation_label_for(uint32_t color, char label[kAnnotationLabelChars + 2]);
// The label as a PostScript string body: "(", ")" and "\" escaped.
void annotation_eps_label(const char* label, char* out, size_t size);

// layers/layers_list_internal.h: what the layers list's click, drag and
// script commands share. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class CFloThumbList;
struct CircularList;
struct DocumentRecord;
struct FloaterRecord;
struct OktWindowRecord;

// The canvas row's name: string 123 of list 400.
constexpr int16_t kLayerListTitles = 400;
constexpr int16_t kCanvasRowName = 123;

// Asks for the document window's content to be drawn again.
void invalidate_document_window(DocumentRecord* document);
// Asks for a rectangle of the document window (window coordinates) to be drawn again.
void invalidate_window_area(DocumentRecord* document, const OktRect& area);

// Hides or shows the floater (a group or image container with all its
// members), telling the plug-in floaters above each member.
void set_row_hidden(DocumentRecord* document, FloaterRecord* floater, bool hidden);

// Moves the floater to right after `after` (a floater or a list head),
// recomputing the bounds of the top-level groups it leaves and joins, and
// marks the document changed. False, nothing moved, when `after` lies inside
// the floater itself.
bool move_floater_after(DocumentRecord* document, FloaterRecord* floater, CircularList* after);
// Follows a row drag until the button is released (from `row`, in the list
// rectangle of `window`): moves the floater as the pointer passes rows, as
// one undo step recorded as floater_move; a drag that ends where it began
// leaves neither.
void drag_layer_row(CFloThumbList* list, OktWindowRecord* window, const OktRect& rect, FloaterRecord* floater,
                    int16_t row);

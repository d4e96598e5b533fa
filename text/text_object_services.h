// text/text_object_services.h: what a text placement asks of the text object that owns it.
//
// Text objects do not exist yet, so no placement has an owner: every answer here is the one
// for a placement without an owner. User-interface thread only.
#pragma once

class TextObject;
struct FloatRect;

// The owner's document view scale (its view matrix's scale factor / 65536); 1 without one.
float text_object_view_scale(const TextObject* owner);
// Has the owner redraw a document area; nothing without one.
void text_object_redraw(TextObject* owner, const FloatRect& area);

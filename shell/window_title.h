// shell/window_title.h: the title of a document window: the document's name
// with its zoom, or a movie's name with its frame numbers. User-interface
// thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktWindowRecord;

// Title formats of string list 1; a format beginning with '~' takes its
// arguments with the name last.
constexpr int16_t kTitleFrameFormat = 368; // ^0 name, ^1 frame, ^2 frame count
constexpr int16_t kTitleZoomFormat = 369;  // ^0 name, ^1 zoom text
// String list 400's suffix of a window shown through the output preview.
constexpr int16_t kTitleOutputPreviewSuffix = 103;

// Fills ^0, ^1 and ^2 of `format` (counted) with the counted `args` in one
// pass: an argument's own text is never read as a format. A leading '~'
// rotates the arguments: (args[1], args[2], args[0]) with three, (args[1],
// args[0]) with two. The result (counted) is cut at 255 characters.
void format_title(const uint8_t* format, const uint8_t* const* args, int count, uint8_t* title);

// The title the document's window shows now (counted, 256 bytes).
void document_window_title(const DocumentRecord& document, uint8_t* title);
// Gives the window the document's title; nothing without a document.
void update_document_window_title(OktWindowRecord* window, DocumentRecord* document);
// The same for a caller that asks again and again (every dab of a stroke): the
// title is made again only when what it is made of, or the window's title,
// changed since the last refresh, and set only when it differs.
void refresh_document_window_title(OktWindowRecord* window, DocumentRecord* document);

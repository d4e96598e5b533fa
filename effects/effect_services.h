// effects/effect_services.h: what the picture record calls of the effects
// code, until it is built: the blur buffers an effect keeps with a document.
//
// No effect keeps a blur buffer yet, so there is nothing to free.
// User-interface thread only.
#pragma once

struct DocumentRecord;

// Frees the blur buffers the effects keep for `document` (none yet).
void free_blur_buffers(DocumentRecord* document);

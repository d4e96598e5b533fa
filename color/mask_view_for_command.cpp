// The mask view of a colour command that previews in the document window.
#include "color/mask_view_for_command.h"

#include "layers/channel_list.h"
#include "shell/document_window.h"
#include "shell/front_document.h"

// Shows a document mask alone while a colour command runs: the constructor tests the current
// channel once, switches the view and redraws, and restore, called early or by the destructor,
// reverses both.
void draw_front_picture_now()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || front_document_window() == nullptr)
        return;
    redraw_document_window(document);
}

MaskViewForCommand::MaskViewForCommand(DocumentRecord* document)
    : on_(document_current_channel_kind(document) == kChannelKindDocumentMask)
{
    if (!on_)
        return;
    show_masked_composite_temporarily(true);
    draw_front_picture_now();
}

void MaskViewForCommand::restore()
{
    if (!on_)
        return;
    // Cleared first, so the destructor after an early restore does nothing.
    on_ = false;
    show_masked_composite_temporarily(false);
    draw_front_picture_now();
}

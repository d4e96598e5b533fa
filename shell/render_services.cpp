// shell/render_services.cpp: the view renderer's stand-ins (see the header).
#include "shell/render_services.h"

#include "layers/floater_tree.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"

int16_t output_preview_index = 0;

void* nth_output_preview_plugin(int16_t, int16_t)
{
    return nullptr;
}

void send_plugin_selector(void*, const char*, void*) {}

void rerender_plugin_floaters(DocumentRecord*, const OktRect&, int16_t) {}

bool text_typing_pending()
{
    // Input posted to the backend reaches the queue when the layer next takes input.
    OktStillDown();
    const DocumentRecord* document = front_document();
    if (current_tool != kTextToolNumber || document == nullptr || document->current_floater == nullptr ||
        document->current_floater->type != kFloaterText)
        return false;
    for (const OktEventQueueElement* event = OktGetEvQHdr()->head; event != nullptr; event = event->next) {
        if ((event->what == kOktKeyDown || event->what == kOktAutoKey) &&
            uint8_t(event->message & 0xFF) != ' ')
            return true;
    }
    return false;
}

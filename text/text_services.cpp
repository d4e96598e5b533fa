#include "text/text_services.h"

#include "shell/alerts.h"

CFont* FontManager::FindFont(FontManager*, const uint8_t*)
{
    return nullptr;
}

bool render_text_layers(FloaterRecord*, FloaterRecord** first, FloaterRecord** second)
{
    *first = nullptr;
    *second = nullptr;
    report_not_available("Dropping text");
    return false;
}

bool text_to_layers(FloaterRecord*, int16_t)
{
    report_not_available("Converting text to layers");
    return false;
}

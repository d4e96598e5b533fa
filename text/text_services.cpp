#include "text/text_services.h"

CFont* FontManager::FindFont(FontManager*, const uint8_t*)
{
    return nullptr;
}

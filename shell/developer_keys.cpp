#include "shell/developer_keys.h"

#include "palettes/palette_compiler.h"
#include "platform/okt_input.h"

uint8_t developer_keys = 0;

bool developer_key_down(uint8_t character)
{
    if (character == kOktCharEscape) {
        developer_keys = developer_keys == 0 ? 1 : 0;
        return true;
    }
    if (character == 'I' && developer_keys != 0) {
        convert_icons_document();
        return true;
    }
    return false;
}

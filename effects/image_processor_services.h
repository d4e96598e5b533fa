// effects/image_processor_services.h: the image processor (the commands
// "Soften", "Sharpen" and "Highpass") by its final name, until it is built.
// User-interface thread only.
#pragma once
#include <cstdint>

// The command routine: operation 0 soften, 1 sharpen, 2 highpass. Says "not
// available" and changes nothing.
void image_processor(int16_t operation, uint8_t from_script);

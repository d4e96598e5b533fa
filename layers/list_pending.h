// layers/list_pending.h: the floater attribute commands the layers list
// calls, declared as their own header gives them, for as long as that
// header cannot be included beside layers/layer_services.h (which still
// holds a byte of the same name as one of its functions).
#pragma once
#include <cstdint>

struct FloaterRecord;

void set_floater_item_masking(int16_t mode);
int16_t get_current_floater_item_masking();
void apply_floater_attributes(FloaterRecord* floater, const uint8_t* name, int16_t dh, int16_t dv,
                              int16_t method);
void refresh_floater_list_rows();

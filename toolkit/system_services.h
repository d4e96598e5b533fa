// toolkit/system_services.h: small services of the host system.
#pragma once
#include <cstdint>

// The system tick count divided by 16: seeds generators and makes names unique.
uint32_t tick_count_16();

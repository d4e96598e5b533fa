// shell/artist_name.h: the application-wide artist name (counted string, 256
// bytes), recorded by token 13. User-interface thread only.
#pragma once
#include <cstdint>

uint8_t* artist_name();
// Makes it the user's login name (start-up).
void set_artist_name_from_login();

// shell/artist_name.cpp: the artist name, kept with the recording state.
#include "shell/artist_name.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "script/recording.h"

uint8_t* artist_name()
{
    return recording_state().artist_name;
}

void set_artist_name_from_login()
{
    // The login name, as far as a counted string holds it; empty when unknown.
    const char* user = std::getenv("USER");
    const size_t length = user != nullptr ? std::min<size_t>(std::strlen(user), 255) : 0;
    uint8_t* name = artist_name();
    name[0] = uint8_t(length);
    std::memcpy(name + 1, user != nullptr ? user : "", length);
}

// shell/browser_services.cpp: the stand-ins behind browser_services.h. None
// can tell a size, so the browser shows such movies as 0 x 0.
#include "shell/browser_services.h"

bool quicktime_movie_size(int16_t, int16_t*, int16_t*, int32_t*)
{
    return false;
}
bool avi_movie_size(int16_t, int16_t*, int16_t*, int32_t*)
{
    return false;
}

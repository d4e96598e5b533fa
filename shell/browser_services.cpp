// shell/browser_services.cpp: the stand-ins behind browser_services.h. None
// can tell a size, so the browser shows such pictures as 0 x 0.
#include "shell/browser_services.h"

bool psd_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool bmp_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool gif_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool jpeg_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool pcx_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool pict_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool tiff_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool targa_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool quicktime_movie_size(int16_t, int16_t*, int16_t*, int32_t*)
{
    return false;
}
bool avi_movie_size(int16_t, int16_t*, int16_t*, int32_t*)
{
    return false;
}

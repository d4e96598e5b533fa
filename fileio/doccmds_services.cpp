/*
 * Refuses both movie commands with a notice and reports no shared folder, silently and with its
 * outputs left unwritten.
 */
#include "fileio/doccmds_services.h"

#include "shell/alerts.h"

bool open_movie_file(const OktFileSpec*, uint32_t)
{
    report_not_available("Movies");
    return false;
}

bool open_numbered_files_as_movie(const OktFileSpec*, const OktFileSpec*)
{
    report_not_available("Movies");
    return false;
}

bool collaboration_shared_folder(int16_t*, int32_t*)
{
    return false;
}

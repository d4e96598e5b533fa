/*
 * Reads one decimal index and turns it into a child position.
 */
#include "toolkit/floater_index_path.h"

bool read_floater_path_index(const char*& at, int32_t* index)
{
    if (*at < '0' || *at > '9')
        return false;
    int64_t value = 0;
    // Digits past the limit are still consumed, so the caller resumes after the whole number.
    for (; *at >= '0' && *at <= '9'; ++at)
        if (value < INT32_MAX)
            value = value * 10 + (*at - '0');
    *index = value < INT32_MAX ? int32_t(value) : INT32_MAX;
    return true;
}

int32_t floater_path_position(int32_t index, int32_t count)
{
    if (index < 0 || count <= 0 || index > count)
        return -1;
    // With 5 children, index 1 gives 4 and index 5 gives 0.
    return index == 0 ? 0 : count - index;
}

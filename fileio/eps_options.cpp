/*
 * Keeps one options object for the whole run and packs its flags into a word; the defaults, flags
 * 4 and 5 set, give 16 + 32 = 48.
 */
#include "fileio/eps_options.h"

EpsOptions& eps_options()
{
    static EpsOptions options;
    return options;
}

int16_t eps_option_word(const EpsOptions& options)
{
    int16_t word = 0;
    for (int16_t i = 0; i < kEpsOptionFlagCount; ++i)
        if (options.on(i))
            word = int16_t(word | (1 << i));
    return word;
}

void set_eps_option_word(EpsOptions& options, int16_t word)
{
    for (int16_t i = 0; i < kEpsOptionFlagCount; ++i)
        options.flags[i] = uint8_t((word >> i) & 1);
}

// script/header_token_ids.h: the ids of the tokens that open a recorded
// script (and of the nested playback, instruction and view-rotation tokens),
// which the recorder writes, the header handlers play and the library reads.
#pragma once
#include <cstdint>

enum : int16_t {
    kTokenStartTime = 11,
    kTokenEndTime = 12,
    kTokenArtistName = 13,
    kTokenPlaybackSession = 47,
    kTokenReferenceRectangle = 54,
    kTokenViewRotation = 80,
    kTokenInstruction = 81,
    kTokenStartRandom = 105,
    kTokenVersionMark = 132,
    kTokenScriptVersion = 263,
};

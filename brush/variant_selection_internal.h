// brush/variant_selection_internal.h: what the variant selection's files
// share: the token ids, the variant token's writer and the one loading step
// every way of choosing a variant ends in. User-interface thread only.
#pragma once
#include <cstdint>

class ScriptTokenSink;
class TQZString;

constexpr int16_t kVariantToken = 4;
constexpr int16_t kVariantBodyToken = 164;
constexpr int16_t kRestoreVariantToken = 319;

// The string list of the program's file names, where the library names are.
constexpr int16_t kFileNamesList = 3;

// Message numbers of string list 1.
constexpr int16_t kLibraryNotOpenedMessage = 198;
constexpr int16_t kCategoryMissingMessage = 199;
constexpr int16_t kVariantMissingMessage = 344;
constexpr int16_t kPluginMissingMessage = 566;
constexpr int16_t kCloneSourceMissingAlert = 114;

// The three strings of a "variant" token, each padded to even size.
int32_t variant_strings_size(const uint8_t* library, const uint8_t* category, const uint8_t* variant);
// Writes the token {4, 0, 8 + padded sizes} and its three strings.
bool put_variant_token(ScriptTokenSink& sink, const uint8_t* library, const uint8_t* category,
                       const uint8_t* variant);

// Makes the variant of the definition `path` current: from the pre-built
// brush file when it holds it and no script plays, else from its files,
// storing it into the pre-built brush file afterwards.
void load_variant_from(const TQZString& path);

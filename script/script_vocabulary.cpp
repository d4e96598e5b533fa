/*
 * Compiles the included rows into one constant table, exposed as a read-only span.
 */
#include "script/script_vocabulary.h"

namespace {

constexpr ScriptVocabularyRow kVocabularyRows[] = {
#include "script/script_vocabulary_rows.inc"
};

} // namespace

std::span<const ScriptVocabularyRow> script_vocabulary()
{
    return kVocabularyRows;
}

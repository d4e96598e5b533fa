// tools/rescomp/rescomp_charset.h: quoted texts in the set each resource wants.
#pragma once
#include <cstdint>
#include <string>

// The program set (records, string lists, resource names) and the system set
// (menu, dialog, alert and control texts).
enum class Charset : uint8_t { MacRoman, Windows1252 };

// `text` (code points, and raw bytes as kRawByte + byte) in `set`. False, with
// `message` naming the first character the set lacks, when one does.
bool encode_text(const std::u32string& text, Charset set, std::string& out, std::string& message);

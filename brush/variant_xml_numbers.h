// brush/variant_xml_numbers.h: the text forms of the single values of a brush
// definition file: reals, integers, truths, colours, type codes and hex data.
//
// Each reader takes the attribute's text (ISO-8859-1 bytes, entities already
// resolved) and returns 0 with the value stored, or the number of the brush
// definition message that describes the fault, leaving the output as it was.
// Each writer appends the value's text to `out`. Pure functions: safe on any
// thread.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Messages of the brush definition string list that these readers report.
constexpr int16_t kXmlMsgBadTruth = 5;
constexpr int16_t kXmlMsgBadHexDigit = 41;
constexpr int16_t kXmlMsgHexTooLong = 42;
constexpr int16_t kXmlMsgBadTypeCode = 43;
constexpr int16_t kXmlMsgTypeCodeTooLong = 44;
constexpr int16_t kXmlMsgBadColor = 49;
constexpr int16_t kXmlMsgExponentTooLarge = 50;
constexpr int16_t kXmlMsgBadReal = 51;
constexpr int16_t kXmlMsgIntegerRange = 52;
constexpr int16_t kXmlMsgBadInteger = 53;

// The largest exponent a real may carry.
constexpr int32_t kXmlMaxExponent = 35;
// Bytes of each plug-in private-data block, and the digits that spell one.
constexpr std::size_t kXmlHexDataBytes = 44;
constexpr std::size_t kXmlHexDataDigits = 2 * kXmlHexDataBytes;
// Degrees per radian as the file writes angles, and radians per degree as
// it reads them.
constexpr float kXmlDegreesPerRadian = 57.295776f;
constexpr float kXmlRadiansPerDegree = 0.017453292f;

// A real: an optional leading '-', digits with at most one '.', then
// optionally 'e' or 'E', an optional '-' and decimal exponent digits whose
// value is at most 35 (larger: message 50). The exponent scales by its
// meaning: 1e2 is 100 and 1e-2 is 0.01. A result that does not fit a float
// is refused like a malformed text (message 51).
int16_t parse_xml_real(std::string_view text, float& out);
// printf `format` of the value widened to double, leading blanks dropped and
// trailing zeros after a point dropped down to one digit ("0.500" -> "0.5",
// "1.000" -> "1.0"). A value that is not finite is written as 0.0, since no
// reader would take it back.
void format_xml_real(float value, const char* format, std::string& out);

// An integer: an optional '-' and decimal digits to the end (else message
// 53), from -32768 to 32767 (else message 52).
int16_t parse_xml_integer(std::string_view text, int16_t& out);

// "True" or "False" exactly (else message 5).
int16_t parse_xml_truth(std::string_view text, bool& out);

// "(r,g,b)" with each channel decimal digits of value 0 to 255 (else message
// 49), into 0x00RRGGBB.
int16_t parse_xml_color(std::string_view text, uint32_t& out);
void format_xml_color(uint32_t rgb, std::string& out);

// Exactly four characters 32 to 126, the first the most significant byte
// (a character outside, or fewer: message 43; more: message 44).
int16_t parse_xml_type_code(std::string_view text, uint32_t& out);
// The four bytes from the most significant; a byte outside 32 to 126 becomes
// a blank. The characters are raw: the caller escapes them for XML.
void format_xml_type_code(uint32_t code, std::string& out);

// Exactly 88 upper-case hex digits, high digit first (another character or
// fewer digits: message 41; more: message 42).
int16_t parse_xml_hex_data(std::string_view text, std::span<uint8_t, kXmlHexDataBytes> out);
void format_xml_hex_data(std::span<const uint8_t, kXmlHexDataBytes> data, std::string& out);

/*
 * Keeps the table that pairs four-character type codes with extensions, and finds a file's type
 * through it. The codes and extensions are compiled in, while the display names start empty and
 * are written in place by load_file_type_names. Type look-ups don't read those names, so they
 * don't depend on that load having run.
 */
#include "toolkit/file_types.h"

#include <cstring>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

namespace {

// Packs the first character into the top byte: code("BMP ") is 0x424D5020, so the trailing space
// counts. The array parameter accepts only four-character literals.
constexpr TypeCode code(const char (&c)[5])
{
    return (TypeCode(uint8_t(c[0])) << 24) | (TypeCode(uint8_t(c[1])) << 16) |
           (TypeCode(uint8_t(c[2])) << 8) | TypeCode(uint8_t(c[3]));
}

constexpr size_t kMaxNameLength = sizeof(FileTypeEntry::name) - 1;

// The walk stops at the terminator before comparing it, so type 0 is never reported as found.
bool is_table_type(TypeCode type)
{
    for (const FileTypeEntry* e = g_fileTypeTable; e->type != 0; ++e) {
        if (e->type == type)
            return true;
    }
    return false;
}

} // namespace

// An entry's position selects its name resource, so inserting or reordering entries shifts the
// display names unless the resources move too. The zero-type entry must stay last.
FileTypeEntry g_fileTypeTable[kFileTypeCount + 1] = {
    {code("RIFF"), "RIF", "RIFF", "", {}}, {code("TIFF"), "TIF", "TIFF", "", {}},
    {code("PICT"), "PCT", "", "", {}},     {code("PCX "), "PCX", "", "", {}},
    {code("BMP "), "BMP", "", "", {}},     {code("TPIC"), "TGA", "", "", {}},
    {code("GIFf"), "GIF", "", "", {}},     {code("QWPB"), "BRS", "", "", {}},
    {code("QWPF"), "FRS", "", "", {}},     {code("QWPP"), "PAP", "", "", {}},
    {code("EPSF"), "EPS", "EPSF", "", {}}, {code("QWSE"), "SSK", "", "", {}},
    {code("LWFN"), "PFB", "", "", {}},     {code("QWST"), "SET", "", "", {}},
    {code("QWBL"), "BLK", "", "", {}},     {code("TEXT"), "TXT", "", "", {}},
    {code("EPSI"), "EPI", "", "", {}},     {code("8BAM"), "8BA", "", "", {}},
    {code("8BEM"), "8BE", "", "", {}},     {code("8BFM"), "8BF", "", "", {}},
    {code("8BPI"), "8BP", "", "", {}},     {code("8EFF"), "EFF", "", "", {}},
    {code("8BPS"), "PSD", "", "", {}},     {code("PICD"), "POR", "", "", {}},
    {code("PCST"), "PCS", "", "", {}},     {code("QWFS"), "FRM", "", "", {}},
    {code("QWGZ"), "GRD", "", "", {}},     {code("QWWZ"), "WEV", "", "", {}},
    {code("QWLZ"), "LIT", "", "", {}},     {code("QWIZ"), "IFC", "", "", {}},
    {code("AVI "), "AVI", "", "", {}},     {code("JPEG"), "JPG", "JPEG", "", {}},
    {code("P4SD"), "SSD", "", "", {}},     {code("PYRA"), "PYR", "", "", {}},
    {code("ARTF"), "ART", "", "", {}},     {code("PATL"), "PTL", "", "", {}},
    {code("NOZL"), "NZL", "", "", {}},     {code("rsrc"), "RSR", "", "", {}},
    {code("ART5"), "AI", "", "", {}},      {code("ARPI"), "ARP", "", "", {}},
    {code("PALF"), "PAL", "", "", {}},     {code("HTML"), "HTM", "HTML", "", {}},
    {code("MooV"), "MOV", "", "", {}},     {code("prof"), "ICC", "", "", {}},
    {code("prf2"), "ICP", "", "", {}},     {code("prf3"), "ICM", "", "", {}},
    {code("prf4"), "CC", "", "", {}},      {code("MSWT"), "MSW", "", "", {}},
    {code("SCRT"), "MXS", "", "", {}},     {0, "???", "", "", {}},
};

int load_file_type_names()
{
    int found = 0;
    for (int i = 0; i < kFileTypeCount; ++i) {
        char* name = g_fileTypeTable[i].name;
        // Clearing the whole field first leaves a missing string as an empty name and supplies the
        // zero byte after a copied one.
        std::memset(name, 0, sizeof g_fileTypeTable[i].name);
        const OktHandle h = OktGetString(int16_t(kFileTypeNameFirstId + 2 * i));
        if (!h || !*h || OktGetHandleSize(h) < 1)
            continue;
        const auto* text = reinterpret_cast<const uint8_t*>(*h);
        // The handle's size bounds the stored length byte.
        size_t length = text[0];
        // With an 11-byte handle and a length byte of 40, 41 exceeds 11 and the length becomes 10.
        if (length + 1 > size_t(OktGetHandleSize(h)))
            length = size_t(OktGetHandleSize(h)) - 1;
        std::memcpy(name, text + 1, length < kMaxNameLength ? length : kMaxNameLength);
        ++found;
    }
    return found;
}

void file_type_for_name(const uint8_t* name, TypeCode* type)
{
    // A type already in the table wins over whatever the extension says.
    if (is_table_type(*type))
        return;
    if (const TypeCode found = OktFileTypeFromName(g_fileTypeTable, name))
        *type = found;
}

// color/old_color_sets.cpp: the one-way converter from the swatch resources
// of an older colour-set file ('QWST', resources 'ARPL') to colour-set text
// files in the program folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "color/color_set_file.h"
#include "color/color_set_file_internal.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "raster/pixel_colour.h"
#include "toolkit/be_io.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/recorded_paths.h"

namespace {

constexpr OktResType kOldSetFileType = OktFourCC("QWST");
constexpr OktResType kOldSwatchesType = OktFourCC("ARPL");
constexpr std::size_t kOldNameChars = 8;

// A 16.16 amount as the fraction the reader takes it for: the older files
// kept fractions of 1, and so does a converted file, so that reading it
// back gives the amounts the older set had (to the two places written).
double old_amount(uint32_t fixed)
{
    return int32_t(fixed) / 65536.0;
}

// One swatch: packed HLS colour, then hue, saturation and value
// variability, each 32 bits big-endian.
void append_old_swatch(std::string& text, const uint8_t* swatch, int n)
{
    const uint32_t rgb = hls_to_rgb(load_be32(swatch)) & 0x00FFFFFF;
    char line[160];
    std::snprintf(line, sizeof line, "R: %d, G: %d, B: %d HV: %1.2f, SV: %1.2f, VV:%1.2f color %d\n",
                  int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), old_amount(load_be32(swatch + 4)),
                  old_amount(load_be32(swatch + 8)), old_amount(load_be32(swatch + 12)), n);
    text += line;
}

} // namespace

std::string old_color_set_file_name(const uint8_t* resource_name)
{
    uint8_t name[256];
    std::memcpy(name, resource_name, std::size_t(resource_name[0]) + 1);
    OktMacToWinText(name);
    std::string out;
    for (std::size_t i = 1; i <= name[0] && out.size() < kOldNameChars; ++i) {
        const char c = char(name[i]);
        // A separator or a control in the name would put the file elsewhere
        // or make a name the system cannot hold.
        const bool replaced =
            c == ' ' || c == '.' || c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32;
        out += replaced ? '_' : c;
    }
    return out + ".PCS";
}

bool old_color_set_text(const uint8_t* data, std::size_t size, std::string* text)
{
    if (!data || size < kOldColorSetBytes)
        return false;
    std::string out = "ROWS 5\nCOLS 3\nWIDTH 22\nHEIGHT 19\nTEXTHEIGHT 0\nSPACING 5\n";
    for (std::size_t n = 0; n < kOldColorSetSwatches; ++n)
        append_old_swatch(out, data + n * kOldColorSetSwatchBytes, int(n + 1));
    *text = std::move(out);
    return true;
}

void convert_old_color_sets()
{
    OktFileSpec spec;
    uint32_t type = 0;
    const uint32_t types[1] = {kOldSetFileType};
    if (!get_file_dialog(&spec, &type, nullptr, 1, types, nullptr, nullptr, nullptr, nullptr))
        return;
    const int16_t saved_file = OktCurResFile();
    const int16_t file = OktFSpOpenResFile(&spec, kOktResReadOnly);
    if (file == -1)
        return;
    OktUseResFile(file);
    const int16_t count = OktCount1Resources(kOldSwatchesType);
    for (int16_t i = 1; i <= count; ++i) {
        OktHandle swatches = OktGet1IndResource(kOldSwatchesType, i);
        if (!swatches || !*swatches)
            continue;
        int16_t id = 0;
        OktResType resource_type = 0;
        uint8_t name[256] = {};
        OktGetResInfo(swatches, &id, &resource_type, name);
        std::string text;
        const int32_t size = OktGetHandleSize(swatches);
        const bool made = old_color_set_text(reinterpret_cast<const uint8_t*>(*swatches),
                                             size > 0 ? std::size_t(size) : 0, &text);
        OktReleaseResource(swatches);
        if (!made)
            continue;
        uint8_t file_name[256];
        const std::string out_name = old_color_set_file_name(name);
        file_name[0] = uint8_t(out_name.size());
        std::memcpy(file_name + 1, out_name.data(), out_name.size());
        char path[4096];
        // A file that cannot be made is skipped, as the rest may still be.
        if (OktGetFullPath(program_folder.volume, program_folder.dirID, file_name, path, sizeof path) ==
            kOktNoErr)
            (void)write_text_file_replacing(path, text);
    }
    OktCloseResFile(file);
    OktUseResFile(saved_file);
}

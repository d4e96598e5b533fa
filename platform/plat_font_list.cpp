// The installed outline faces, listed through fontconfig.
#include "platform/plat_codepage.h"
#include "platform/plat_fonts.h"
#include "platform/plat_fonts_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using plat_fonts_internal::PatternPtr;
using FontSetPtr = std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)>;

// The outline formats the font list offers: TrueType, OpenType (CFF
// outlines) and Type 1.
bool is_listed_format(const char* format)
{
    for (const char* listed : {"TrueType", "CFF", "Type 1"}) {
        if (std::strcmp(format, listed) == 0)
            return true;
    }
    return false;
}

const char* string_at(FcPattern* pattern, const char* object, int index)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, index, &value) == FcResultMatch
               ? reinterpret_cast<const char*>(value)
               : nullptr;
}

// A face's English name of one kind (family, style, full name), the last
// one given when `last` is set: fontconfig gives a face's typographic family
// ("DejaVu Sans") before the four-style family it is asked for by ("DejaVu
// Sans Condensed"), and its styles in the same order. Without an English
// name, the first name.
const char* english_name(FcPattern* pattern, const char* object, const char* lang_object, bool last)
{
    const char* found = nullptr;
    for (int i = 0; const char* value = string_at(pattern, object, i); ++i) {
        const char* lang = string_at(pattern, lang_object, i);
        if (lang && std::strncmp(lang, "en", 2) == 0) {
            found = value;
            if (!last)
                break;
        }
    }
    return found ? found : string_at(pattern, object, 0);
}

// UTF-8 to the system set; false when the set cannot hold the text exactly.
bool system_text(const char* utf8, std::string* out)
{
    bool exact = false;
    *out = plat_utf8_to_system(utf8 ? utf8 : "", &exact);
    return exact;
}

// One face from fontconfig's record of it; false for a face the list leaves out.
bool face_info(FcPattern* pattern, PlatFaceInfo* info)
{
    const char* format = string_at(pattern, FC_FONTFORMAT, 0);
    const char* family = english_name(pattern, FC_FAMILY, FC_FAMILYLANG, true);
    if (!format || !is_listed_format(format) || !family)
        return false;
    const char* style = english_name(pattern, FC_STYLE, FC_STYLELANG, true);
    const char* full_name = english_name(pattern, FC_FULLNAME, FC_FULLNAMELANG, false);
    const std::string joined = std::string(family) + (style ? std::string(" ") + style : "");
    if (!system_text(family, &info->face_name) || !system_text(style, &info->style_name) ||
        !system_text(full_name ? full_name : joined.c_str(), &info->full_name) ||
        !system_text(string_at(pattern, FC_POSTSCRIPT_NAME, 0), &info->postscript_name))
        return false;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    info->weight = std::clamp(FcWeightToOpenType(weight), 100, 900);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    info->italic = slant != FC_SLANT_ROMAN;
    return true;
}

auto order_key(const PlatFaceInfo& f)
{
    return std::tie(f.face_name, f.weight, f.italic, f.style_name, f.full_name);
}

} // namespace

std::vector<PlatFaceInfo> plat_list_outline_faces()
{
    std::vector<PlatFaceInfo> faces;
    if (!plat_fonts_internal::fontconfig_started())
        return faces;
    PatternPtr pattern(FcPatternCreate(), &FcPatternDestroy);
    ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FAMILYLANG,
                                          FC_STYLELANG, FC_FULLNAMELANG, FC_WEIGHT, FC_SLANT, FC_FONTFORMAT,
                                          nullptr),
                         &FcObjectSetDestroy);
    if (!pattern || !objects)
        return faces;
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FontSetPtr set(FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
    if (!set)
        return faces;
    for (int i = 0; i < set->nfont; ++i) {
        PlatFaceInfo info;
        if (face_info(set->fonts[i], &info))
            faces.push_back(std::move(info));
    }
    std::sort(faces.begin(), faces.end(),
              [](const auto& a, const auto& b) { return order_key(a) < order_key(b); });
    // The same face in two folders (or two formats) is listed once.
    faces.erase(std::unique(faces.begin(), faces.end(),
                            [](const auto& a, const auto& b) { return order_key(a) == order_key(b); }),
                faces.end());
    return faces;
}

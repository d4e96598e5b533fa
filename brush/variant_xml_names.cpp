// brush/variant_xml_names.cpp: the names the brush definition spells values
// and flag bits with, and their reading and writing.
#include "brush/variant_xml_internal.h"

#include "brush/variant_record.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Turns numbers and flag words of a brush record into the words a definition spells them with, and
// back. The tables hold the spellings; the constant objects after them tie each table to its
// numbering, its fallback for unnamed values and its message numbers, and the parse and format
// functions work on whichever object they are handed. In a name table the position is the value,
// so inserting or reordering entries changes what existing texts mean. In a flag table each entry
// carries its own bit, and the order only decides the order of writing. The parse functions set
// their result only when they return 0.
constexpr const char* kDabTypes[] = {
    "Circular",
    "SinglePixel",
    "StaticBristle",
    "Captured",
    "CamelHair",
    "Flat",
    "PaletteKnife",
    "BristleSpray",
    "Airbrush",
    "PixelAirbrush",
    "LineAirbrush",
    "Projection",
    "Rendered",
    "LiquidInkCamelHair",
    "LiquidInkFlat",
    "LiquidInkPaletteKnife",
    "LiquidInkBristleSpray",
    "LiquidInkAirbrush",
    "WaterColorCamelHair",
    "WaterColorFlat",
    "WaterColorPaletteKnife",
    "WaterColorBristleSpray",
    "WaterColorAirbrush",
};
// Catches a missing or surplus name, but not two names swapped; a new dab type needs its name at
// the position equal to its value.
static_assert(std::size(kDabTypes) == kDabTypeCount);

// Numbered from 0, so "Color" is 0 and "PatternOpacity" is 5.
constexpr const char* kBrushSources[] = {"Color",   "Gradient",        "GradientRepeat",
                                         "Pattern", "PatternWithMask", "PatternOpacity"};

// Numbered from 0 to 3; other stroke types are spelt "Plugin-" and a number counted from
// kStrokePluginBase.
constexpr const char* kStrokeTypes[] = {"Single", "Multi", "Rake", "ImageHose"};

// Method 5, the cover method, has no name of its own in older files; it is
// spelt "Cover" so that it reads back.
constexpr const char* kMethods[] = {
    "FlatOverwrite",
    "Opacity",
    "Subtractive",
    "GrainFlatOpacity",
    "Cover",
    "GrainPenSubtractive",
    "GrainThresholdOverwrite",
    "GrainBandpassOpacity",
    "GrainBandpassSubtractive",
    "BandpassSubtractive",
    "CloneOpacity",
    "GrainCloneOpacity",
    "CloneFlatOverwrite",
    "GrainCloneBandpassOpacity",
    "Eraser",
    "MaskColorize",
    "Drop",
    "CloneDrop",
    "RemoveDensity",
    "IncreaseDensity",
    "GrainThresholdSubtractive",
    "GrainWetSubtractive",
    "WetRemoveDensity",
    "WetDiffuseSubtractive",
    "GrainDrop",
    "HardDrop",
    "HardGrainDrop",
    "Frisket",
    "FlatFrisket",
    "GrainBandpassOpacityMask",
    "GrainThresholdOverwriteMask",
    "GrainPenOpacityMask",
    "Linoleum",
    "GrainColorize",
    "GrainDigitalWetSubtractive",
    "DigitalWetRemoveDensity",
    "DigitalWetDiffuseSubtractive",
};
// Methods are numbered from 1, so the number of names equals the value of the last one; with a
// numbering from 0 this comparison would be off by one.
static_assert(std::size(kMethods) == kMethodDigitalWetDiffuseSubtractive);

// Numbered from 1 to 9. A value outside that range is written as "InkPlusColor" and therefore
// reads back as 1.
constexpr const char* kLiquidInkTypes[] = {
    "InkPlusColor",    "InkOnly", "ColorOnly", "SoftenInkPlusColor",     "SoftenInkOnly",
    "SoftenColorOnly", "Resist",  "Erase",     "PresoftenedInkPlusColor"};

constexpr const char* kProfiles[] = {"Cusp", "Cubic", "Linear", "Rounded", "WaterColor", "Trapezoid"};

constexpr const char* kDepthMethods[] = {"Default",        "Pen",       "PenLimit", "PenGrain",
                                         "PenOriginalLum", "PenWeaving"};

constexpr const char* kColorVariabilityTypes[] = {"HSV", "RGB", "Gradient", "ColorSet"};

// Numbered from 1: "None" is 1 and "Sequential" is 10. A stored 0 is also written as "None", so it
// comes back as 1.
constexpr const char* kExpressionSources[] = {"None", "Velocity", "Angle", "Pressure", "Wheel",
                                              "Tilt", "Bearing",  "Clone", "Random",   "Sequential"};

// The digit that ends a spelling is part of the text and not the value: "BilinearClone4" stands at
// position 7 and reads as 7.
constexpr const char* kCloneTypes[] = {
    "NoOffsetClone0",     "NormalClone1",           "RotateScaleClone2", "ScaleClone2",      "RotateClone2",
    "RotateMirrorClone2", "RotateScaleShearClone3", "BilinearClone4",    "PerspectiveClone4"};

constexpr XmlFlag kDabFlags[] = {
    {kDabFlagSinglePixel, "SinglePixel"},
    {kDabFlagNewFormat, "NewFormat"},
    {kDabFlagPenPicture, "PenPicture"},
    {kDabFlagPenSpeckle, "PenSpeckle"},
    {kDabFlagPenStructuredClone, "PenStructuredClone"},
    {kDabFlagSaveRestoreDamping, "SaveRestoreDamping"},
    {kDabFlagSaveRestoreMouseParams, "SaveRestoreMouseParams"},
};

// A bit without an entry here is lost on writing, because format_xml_flags visits only the listed
// bits.
constexpr XmlFlag kBehaviorFlags[] = {
    {kBehaviorGrain, "Grain"},
    {kBehaviorBristleModel, "BristleModel"},
    {kBehaviorRandomGrainLookup, "RandomGrainLookup"},
    {kBehaviorSizeInvert, "SizeInvert"},
    {kBehaviorRandomCloneLookup, "RandomCloneLookup"},
    {kBehaviorFullEdge, "FullEdge"},
    {kBehaviorTwoDimensionalWell, "TwoDimensionalWell"},
    {kBehaviorJitterInvert, "JitterInvert"},
    {kBehaviorOpacityInvert, "OpacityInvert"},
    {kBehaviorGrainInvert, "GrainInvert"},
    {kBehaviorColorInvert, "ColorInvert"},
    {kBehaviorAngleInvert, "AngleInvert"},
    {kBehaviorResaturationInvert, "ResaturationInvert"},
    {kBehaviorBleedInvert, "BleedInvert"},
    {kBehaviorFeatureSizeInvert, "FeatureSizeInvert"},
    {kBehaviorFlowInvert, "FlowInvert"},
    {kBehaviorDepthInvert, "DepthInvert"},
    {kBehaviorRank1Invert, "Rank1Invert"},
    {kBehaviorRank2Invert, "Rank2Invert"},
    {kBehaviorRank3Invert, "Rank3Invert"},
};

constexpr XmlFlag kPenControlFlags[] = {
    {kPenControlPluginFloater, "PluginFloater"},
    {kPenControlPluginBrush, "PluginBrush"},
    {kPenControlSaveColors, "SaveColors"},
    {kPenControlCurrentVariant, "CurrentVariant"},
};

// The spellings need not match the constants' names ("DrawDepth" for kDrawToDepth); files are
// matched against the strings, so renaming a constant must leave them alone.
constexpr XmlFlag kDrawToFlags[] = {
    {kDrawToSubtract, "Subtract"},
    {kDrawToInvert, "Invert"},
    {kDrawToDepth, "DrawDepth"},
    {kDrawToColor, "DrawColor"},
};

constexpr XmlFlag kCloneFlags[] = {
    {kCloneObeySourceSelection, "CloneObeySourceSelection"},
    {kCloneCopySourceSelection, "CloneCopySourceSelection"},
    {kClone4PtTiling, "Clone4PtTiling"},
};

// The list has 32 entries, as many as a uint32_t has bits, so a further control could not get a
// bit of its own in this word.
constexpr XmlFlag kBrushControlFlags[] = {
    {kControlSpacingSize, "SpacingSize"},
    {kControlMinSpacing, "MinSpacing"},
    {kControlBristlesNo, "BristlesNo"},
    {kControlDabLocPlacement, "DabLocPlacement"},
    {kControlCloneLocVar, "CloneLocVar"},
    {kControlCloneLocTime, "CloneLocTime"},
    {kControlRandBrushGrain, "RandBrushGrain"},
    {kControlRandCloneSrc, "RandCloneSrc"},
    {kControlBristleThickness, "BristleThickness"},
    {kControlBristleClumpiness, "BristleClumpiness"},
    {kControlBristleHairScale, "BristleHairScale"},
    {kControlBristleScaleSize, "BristleScaleSize"},
    {kControlRakeContactAngle, "RakeContactAngle"},
    {kControlRakeBrushScale, "RakeBrushScale"},
    {kControlRakeTurnAmount, "RakeTurnAmount"},
    {kControlRakeSpreadBristle, "RakeSpreadBristle"},
    {kControlRakeSoftenBrEdge, "RakeSoftenBrEdge"},
    {kControlResaturation, "Resaturation"},
    {kControlBleed, "Bleed"},
    {kControlDryout, "Dryout"},
    {kControlDiffusion, "Diffusion"},
    {kControlWetFringe, "WetFringe"},
    {kControlHCVar, "HCVar"},
    {kControlSCVar, "SCVar"},
    {kControlVCVar, "VCVar"},
    {kControlUseCloneColor, "UseCloneColor"},
    {kControlNozzleScale, "NozzleScale"},
    {kControlUseBrushGrid, "UseBrushGrid"},
    {kControlAddToMask, "AddToMask"},
    {kControlCloneType, "CloneType"},
    {kControlUseCloneSel, "UseCloneSel"},
    {kControlCopyCloneSel, "CopyCloneSel"},
};

// These bits belong to a second word with its own messages. "4PointCloning" relies on
// is_token_char accepting a digit as the first character.
constexpr XmlFlag kBrushControlFlags2[] = {
    {kControl2Size, "Size"},
    {kControl2PlusMinusSize, "PlusMinusSize"},
    {kControl2SizeStep, "SizeStep"},
    {kControl2Squeeze, "Squeeze"},
    {kControl2Angle, "Angle"},
    {kControl2AngRng, "AngRng"},
    {kControl2AngStep, "AngStep"},
    {kControl2FourPointCloning, "4PointCloning"},
    {kControl2BrushLoading, "BrushLoading"},
    {kControl2Damping, "Damping"},
    {kControl2ContinuousTimeDeposition, "ContinuousTimeDeposition"},
    {kControl2Source, "Source"},
    {kControl2MinSize, "MinSize"},
    {kControl2Feature, "Feature"},
    {kControl2ImpastoDrawTo, "ImpastoDrawTo"},
    {kControl2ImpastoDrawMethod, "ImpastoDrawMethod"},
    {kControl2ImpastoInvert, "ImpastoInvert"},
    {kControl2ImpastoNegativeDepth, "ImpastoNegativeDepth"},
    {kControl2ImpastoDepth, "ImpastoDepth"},
    {kControl2ImpastoSmoothing, "ImpastoSmoothing"},
    {kControl2ImpastoPlow, "ImpastoPlow"},
    {kControl2AirbrushSpread, "AirbrushSpread"},
    {kControl2AirbrushFlow, "AitbrushFlow"},
    {kControl2AirbrushMinFlow, "AirbrushMinFlow"},
};

// The prefix of plug-in strokes and methods, and the largest plug-in number.
constexpr std::string_view kPluginPrefix = "Plugin-";
// Limits reading only; format_xml_name does not check against it.
constexpr int32_t kLargestPlugin = 100;
// Only this many characters of a flag token count.
constexpr std::size_t kFlagTokenChars = 63;

// '|' must stay outside this set because it separates tokens. A space or an underscore is outside
// it too, so either one ends the scan in parse_xml_flags and gets the text refused.
bool is_token_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Takes what follows "Plugin-". Leading zeros are accepted, so "007" gives plugin_base + 7.
int16_t parse_plugin_number(const XmlValueNames& names, std::string_view digits, int32_t& out)
{
    int32_t n = 0;
    // Without this test a bare "Plugin-" would read as plug-in 0.
    if (digits.empty())
        return names.msg_plugin_digit;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return names.msg_plugin_digit;
        // Holding the number at 101 keeps any count of digits from overflowing and still marks it
        // as too large: "250" goes 2, 25, 101. The scan runs on to the end, so a later non-digit
        // is reported in preference to the range.
        n = std::min(n * 10 + (c - '0'), kLargestPlugin + 1);
    }
    if (n > kLargestPlugin)
        return names.msg_plugin_range;
    out = names.plugin_base + n;
    return 0;
}

} // namespace

const XmlValueNames kXmlDabTypeNames{0, kDabTypes, XmlUnnamed::kEmpty, 0, 17};
const XmlValueNames kXmlBrushSourceNames{0, kBrushSources, XmlUnnamed::kEmpty, 0, 20};
// The messages stand in field order, not numeric order: an unknown name gives 23, "Plugin-x" gives
// 21 and "Plugin-101" gives 22.
const XmlValueNames kXmlStrokeTypeNames{0, kStrokeTypes, XmlUnnamed::kPlugin, kStrokePluginBase, 23, 21, 22};
// The leading 1 must agree with the assertion below kMethods; it makes "FlatOverwrite" 1 and
// "Cover" 5.
const XmlValueNames kXmlMethodNames{1, kMethods, XmlUnnamed::kPlugin, kMethodPluginBase, 26, 24, 25};
const XmlValueNames kXmlLiquidInkNames{1, kLiquidInkTypes, XmlUnnamed::kFirstName, 0, 27};
// Numbered from 1, so a stored 0 has no name and is written as empty text.
const XmlValueNames kXmlProfileNames{1, kProfiles, XmlUnnamed::kEmpty, 0, 32};
const XmlValueNames kXmlDepthMethodNames{0, kDepthMethods, XmlUnnamed::kEmpty, 0, 33};
const XmlValueNames kXmlColorVariabilityNames{0, kColorVariabilityTypes, XmlUnnamed::kEmpty, 0, 36};
const XmlValueNames kXmlExpressionNames{1, kExpressionSources, XmlUnnamed::kFirstName, 0, 37};
const XmlValueNames kXmlCloneTypeNames{0, kCloneTypes, XmlUnnamed::kEmpty, 0, 38};

// In these objects the first number reports an unknown token and the second refuses text that goes
// on after the names.
const XmlFlagNames kXmlDabFlagNames{kDabFlags, 18, 19};
const XmlFlagNames kXmlBehaviorFlagNames{kBehaviorFlags, 28, 29};
const XmlFlagNames kXmlPenControlFlagNames{kPenControlFlags, 30, 31};
const XmlFlagNames kXmlDrawToFlagNames{kDrawToFlags, 34, 35};
const XmlFlagNames kXmlCloneFlagNames{kCloneFlags, 39, 40};
const XmlFlagNames kXmlBrushControlFlagNames{kBrushControlFlags, 45, 46};
const XmlFlagNames kXmlBrushControlFlag2Names{kBrushControlFlags2, 47, 48};

// Compares the whole text, case included, and takes the first match.
int16_t parse_xml_name(const XmlValueNames& names, std::string_view text, int32_t& out)
{
    for (std::size_t i = 0; i < names.names.size(); ++i) {
        // The null test comes first because comparing a string_view with a null pointer is
        // undefined.
        if (names.names[i] != nullptr && text == names.names[i]) {
            out = names.first + int32_t(i);
            return 0;
        }
    }
    // Reached only when no name matched. For tables without a plug-in form, "Plugin-3" is just an
    // unknown name.
    if (names.unnamed == XmlUnnamed::kPlugin && text.starts_with(kPluginPrefix))
        return parse_plugin_number(names, text.substr(kPluginPrefix.size()), out);
    return names.msg_unknown;
}

void format_xml_name(const XmlValueNames& names, int32_t value, std::string& out)
{
    // Widened to 64 bits so that subtracting from the smallest int32_t cannot overflow.
    const int64_t index = int64_t(value) - names.first;
    if (index >= 0 && index < int64_t(names.names.size()) && names.names[std::size_t(index)] != nullptr) {
        out.append(names.names[std::size_t(index)]);
        return;
    }
    switch (names.unnamed) {
    // Nothing is appended; parse_xml_name would answer the resulting empty text with msg_unknown.
    case XmlUnnamed::kEmpty:
        return;
    case XmlUnnamed::kFirstName:
        // Needs a table whose first entry exists and is not null.
        out.append(names.names[0]);
        return;
    case XmlUnnamed::kPlugin:
        out.append(kPluginPrefix);
        // Only values from plugin_base to plugin_base + 100 give a text that parse_plugin_number
        // accepts.
        out.append(std::to_string(int64_t(value) - names.plugin_base));
        return;
    }
}

// Reads tokens separated by single '|' characters. Empty text is valid and gives 0, and so is one
// '|' after the last token; "Grain||FullEdge" is refused, since the second '|' starts no token.
int16_t parse_xml_flags(const XmlFlagNames& names, std::string_view text, XmlMessageSink& sink, uint32_t& out)
{
    uint32_t bits = 0;
    std::size_t at = 0;
    while (at < text.size() && is_token_char(text[at])) {
        const std::size_t start = at;
        while (at < text.size() && is_token_char(text[at]))
            ++at;
        // Only the compared part is cut; `at` has already passed the whole token, so the surplus
        // characters are not taken for another one.
        const std::string_view token = text.substr(start, std::min(at - start, kFlagTokenChars));
        const XmlFlag* match = nullptr;
        for (const XmlFlag& flag : names.flags) {
            // Should a table spell two bits alike, the lower bit wins whatever the order of the
            // entries.
            if (token == flag.name && (match == nullptr || flag.bit < match->bit))
                match = &flag;
        }
        if (match != nullptr)
            bits |= match->bit;
        else
            sink.Message(names.msg_unknown);
        if (at < text.size() && text[at] == '|')
            ++at;
    }
    // Unknown tokens met before this point have already been reported to the sink, even though the
    // text is now refused.
    if (at != text.size())
        return names.msg_not_ended;
    out = bits;
    return 0;
}

// Writes in table order, so the same bits give the same text however they were set.
void format_xml_flags(const XmlFlagNames& names, uint32_t bits, std::string& out)
{
    // A flag of its own is needed because `out` may already hold text from the caller, so its
    // being empty says nothing about separators.
    bool first = true;
    for (const XmlFlag& flag : names.flags) {
        if ((bits & flag.bit) == 0)
            continue;
        if (!first)
            out.push_back('|');
        out.append(flag.name);
        first = false;
    }
}

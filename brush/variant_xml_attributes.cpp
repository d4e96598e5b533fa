// brush/variant_xml_attributes.cpp: the attributes of the brush definition,
// group by group in the order the file writes them, with their ids, kinds,
// fields, formats and defaults.
#include "brush/variant_xml_internal.h"

#include "brush/variant_record.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The table keeps a field as its byte offset in the record. The cast to 16 bits is silent, so a
// field placed beyond byte 65535 would end up with a wrong offset.
#define FIELD(name) static_cast<uint16_t>(offsetof(BrushVariant, name))

// The base for every floating-point attribute, angles included. The format also sets the precision
// that survives a save: with "%5.3f" a value of 0.12345 is printed as 0.123. It may be null only
// for an attribute that is never written, as with "direction".
constexpr XmlAttribute real(const char* name, int group, int id, uint16_t offset, const char* format)
{
    XmlAttribute a;
    a.name = name;
    a.group = int8_t(group);
    // Ids are kept in a signed byte. The highest in the table is 123, so 124 to 127 are still
    // free; 128 would turn into -128 and index far outside the id array.
    a.id = int8_t(id);
    a.kind = XmlKind::kReal;
    a.field = XmlField::kF32;
    a.offset = offset;
    a.format = format;
    return a;
}

// Makes an attribute optional by wrapping its row. The value is given in the record's unit, not
// the file's: the default of "diffuse-direction" is 4.712389 radians, although the file holds
// degrees. It is a float even for a truth attribute, where 1 stands for true.
constexpr XmlAttribute with_default(XmlAttribute a, float value)
{
    // The separate flag is needed because 0 is itself a default, for "pickup" among others, so the
    // value alone cannot tell whether there is one.
    a.has_default = true;
    a.default_value = value;
    return a;
}

// Adds limits to a row and leaves the rest of it alone. Opacity and grain use it, both with 0 to
// 1; the other rows keep the limits that XmlAttribute starts with.
constexpr XmlAttribute within(XmlAttribute a, float low, float high)
{
    a.low = low;
    a.high = high;
    return a;
}

// An angle is a float field like any other real; the kind alone marks it for conversion between
// the file's degrees and the record's radians. A quarter turn, 1.5708 in the record, is 90.0 in
// the file. One decimal of a degree is kept, so a save can shift an angle by up to 0.05 degrees.
constexpr XmlAttribute angle(const char* name, int group, int id, uint16_t offset)
{
    XmlAttribute a = real(name, group, id, offset, "%6.1f");
    a.kind = XmlKind::kAngle;
    return a;
}

// The general builder for rows without a number format. Nothing ties the field type to the member
// behind the offset, so the two must be matched by hand: a kI32 given for a 16-bit member would
// reach into the bytes after it. Rows with no member of their own pass kNone and offset 0.
constexpr XmlAttribute of_kind(const char* name, int group, int id, XmlKind kind, XmlField field,
                               uint16_t offset)
{
    XmlAttribute a;
    a.name = name;
    a.group = int8_t(group);
    a.id = int8_t(id);
    a.kind = kind;
    a.field = field;
    a.offset = offset;
    return a;
}

// The member must be a 16-bit signed integer, so values lie between -32768 and 32767.
constexpr XmlAttribute integer(const char* name, int group, int id, uint16_t offset)
{
    return of_kind(name, group, id, XmlKind::kInteger, XmlField::kI16, offset);
}

// The member must be one byte wide.
constexpr XmlAttribute truth(const char* name, int group, int id, uint16_t offset)
{
    return of_kind(name, group, id, XmlKind::kTruth, XmlField::kU8, offset);
}

// For a member that holds one value out of a list and is spelled as a word in the file. The field
// type is a parameter because such members differ in width: "dab-type" takes 32 bits,
// "stroke-type" 16 and "clone-type" 8. The row keeps the address of the name table, so that table
// must live as long as the program.
constexpr XmlAttribute named(const char* name, int group, int id, XmlField field, uint16_t offset,
                             const XmlValueNames& names)
{
    XmlAttribute a = of_kind(name, group, id, XmlKind::kName, field, offset);
    a.names = &names;
    return a;
}

// Like named, but the member is a set of bits with a name table of its own type. Widths differ
// here too, from 8 bits for "clone-flags" to 32 for "dab-flags", and the table must likewise
// outlive the row.
constexpr XmlAttribute flags(const char* name, int group, int id, XmlField field, uint16_t offset,
                             const XmlFlagNames& names)
{
    XmlAttribute a = of_kind(name, group, id, XmlKind::kFlags, field, offset);
    a.flags = &names;
    return a;
}

// The limit counts characters without the length byte in front, so a limit of 63 needs a member of
// at least 64 bytes. Raising a limit without enlarging the member would let a long text run into
// the next field.
constexpr XmlAttribute text(const char* name, int group, int id, uint16_t offset, uint8_t max)
{
    XmlAttribute a = of_kind(name, group, id, XmlKind::kText, XmlField::kCounted, offset);
    a.text_max = max;
    return a;
}

// Keeps an attribute known to the lookups, so that files containing it still read, while marking
// it as not to be written. Since no format is then needed, "direction" can pass null for one.
constexpr XmlAttribute read_only(XmlAttribute a)
{
    a.written = false;
    return a;
}

// Fixes the group at 8 and the member at one byte, with one name table shared by all animators.
// There is no default, so a file must carry every one of them.
constexpr XmlAttribute animator(const char* name, int id, uint16_t offset)
{
    return named(name, 8, id, XmlField::kU8, offset, kXmlExpressionNames);
}

// Also in group 8, but with a default of 0, so a file that lacks these attributes still reads
// completely.
constexpr XmlAttribute direction(const char* name, int id, uint16_t offset)
{
    return with_default(real(name, 8, id, offset, "%5.3f"), 0);
}

// 270 degrees, the wind direction of files from before the water-colour
// attributes.
constexpr float kDefaultWindDirection = 4.712389f;

// An id is a fixed handle, not a position: "random-size" has 108 yet stands among the ids of group
// 2, because the order of rows is the order in the file. Ids must be unique and below
// kXmlAttributeIds. A new attribute therefore goes where the file should show it, takes an unused
// id, and needs a default if files written without it are still to be read in full.
const XmlAttribute kAttributes[] = {
    // format-control-parameters
    of_kind("version-number", 0, 0, XmlKind::kVersion, XmlField::kI16, FIELD(version_number)),
    text("variant-name", 0, 1, FIELD(variant_name), 63),
    // brush-type-parameters
    named("dab-type", 1, 2, XmlField::kI32, FIELD(dab_type), kXmlDabTypeNames),
    flags("dab-flags", 1, 3, XmlField::kU32, FIELD(dab_flags), kXmlDabFlagNames),
    named("brush-source", 1, 4, XmlField::kI16, FIELD(brush_source), kXmlBrushSourceNames),
    named("stroke-type", 1, 5, XmlField::kI16, FIELD(stroke_type), kXmlStrokeTypeNames),
    named("pen-type", 1, 6, XmlField::kI16, FIELD(pen_type), kXmlMethodNames),
    named("liquid-ink-type", 1, 7, XmlField::kI16, FIELD(liquid_ink_type), kXmlLiquidInkNames),
    flags("behavior-flags", 1, 8, XmlField::kU32, FIELD(behavior_flags), kXmlBehaviorFlagNames),
    flags("pen-control-flags", 1, 9, XmlField::kU32, FIELD(pen_control_flags), kXmlPenControlFlagNames),
    // physical-brush-parameters
    real("radius", 2, 10, FIELD(radius), "%5.2f"),
    real("min-radius-fraction", 2, 11, FIELD(min_radius_fraction), "%5.3f"),
    real("radius-log", 2, 12, FIELD(radius_log), "%5.3f"),
    angle("base-angle", 2, 13, FIELD(base_angle)),
    angle("delta-angle", 2, 14, FIELD(delta_angle)),
    angle("min-angle", 2, 15, FIELD(min_angle)),
    real("thinness", 2, 16, FIELD(thinness), "%5.3f"),
    real("spread", 2, 17, FIELD(spread), "%6.1f"),
    real("feature-size", 2, 18, FIELD(feature_size), "%5.1f"),
    real("min-feature-size", 2, 19, FIELD(min_feature_size), "%5.3f"),
    named("profile", 2, 20, XmlField::kI32, FIELD(profile), kXmlProfileNames),
    real("wet-fringe", 2, 21, FIELD(wet_fringe), "%5.3f"),
    real("factor", 2, 22, FIELD(factor), "%5.3f"),
    real("rand-rad", 2, 23, FIELD(rand_rad), "%5.3f"),
    real("speckle-scale", 2, 24, FIELD(speckle_scale), "%5.1f"),
    real("scale-size", 2, 25, FIELD(scale_size), "%5.3f"),
    real("random-size", 2, 108, FIELD(random_size), "%5.3f"),
    real("bristle-fraction", 2, 110, FIELD(bristle_fraction), "%5.3f"),
    real("bristle-random-size", 2, 111, FIELD(bristle_random_size), "%5.3f"),
    // dab-application-parameters
    within(real("opacity", 3, 26, FIELD(opacity), "%5.3f"), 0, 1),
    within(real("grain", 3, 27, FIELD(grain), "%5.3f"), 0, 1),
    named("z-drawing-type", 3, 28, XmlField::kI16, FIELD(z_drawing_type), kXmlDepthMethodNames),
    flags("z-drawing-mask", 3, 29, XmlField::kI16, FIELD(z_drawing_mask), kXmlDrawToFlagNames),
    real("depth", 3, 30, FIELD(depth), "%5.3f"),
    real("smoothing", 3, 31, FIELD(smoothing), "%5.3f"),
    real("plow", 3, 32, FIELD(plow), "%5.3f"),
    truth("wet", 3, 33, FIELD(wet)),
    integer("post-diffuse", 3, 34, FIELD(post_diffuse)),
    real("smoothness", 3, 35, FIELD(smoothness), "%5.3f"),
    real("volume", 3, 36, FIELD(volume), "%5.3f"),
    real("min-volume", 3, 37, FIELD(min_volume), "%5.3f"),
    real("random-volume", 3, 109, FIELD(random_volume), "%5.3f"),
    real("bristle-random-volume", 3, 112, FIELD(bristle_random_volume), "%5.3f"),
    with_default(real("wetness", 3, 113, FIELD(wetness), "%6.1f"), 38.0f),
    with_default(real("pickup", 3, 114, FIELD(pickup), "%5.3f"), 0),
    with_default(real("dry-rate", 3, 115, FIELD(dry_rate), "%5.3f"), 0.03f),
    with_default(real("evaporation-threshold", 3, 116, FIELD(evaporation_threshold), "%5.3f"), 0.53f),
    with_default(real("diffusion-amount", 3, 117, FIELD(diffusion_amount), "%7.2f"), 0.87f),
    with_default(real("capillary-factor", 3, 118, FIELD(capillary_factor), "%6.3f"), 0.005f),
    with_default(real("grain-soak-in", 3, 119, FIELD(grain_soak_in), "%5.3f"), 0),
    with_default(angle("diffuse-direction", 3, 120, FIELD(diffuse_direction)), kDefaultWindDirection),
    with_default(real("diffuse-direction-amount", 3, 121, FIELD(diffuse_direction_amount), "%5.3f"), 0),
    with_default(truth("diffuse-accurate", 3, 122, FIELD(diffuse_accurate)), 1),
    read_only(of_kind("diffuse-direction-accentuation", 3, kXmlNoId, XmlKind::kStop, XmlField::kNone, 0)),
    // stroke-path-parameters
    real("advance", 4, 38, FIELD(advance), "%5.3f"),
    real("min-advance", 4, 39, FIELD(min_advance), "%5.1f"),
    read_only(with_default(real("direction", 4, 40, FIELD(direction), nullptr), 0)),
    truth("continuous-time-deposition", 4, 41, FIELD(continuous_time_deposition)),
    real("flow", 4, 42, FIELD(flow), "%5.1f"),
    real("min-flow", 4, 43, FIELD(min_flow), "%5.1f"),
    real("jitter", 4, 44, FIELD(jitter), "%5.3f"),
    real("damping", 4, 45, FIELD(damping), "%5.3f"),
    integer("ncubicintermediates", 4, 46, FIELD(ncubicintermediates)),
    truth("jitter-strokes", 4, 47, FIELD(jitter_strokes)),
    integer("njitter", 4, 48, FIELD(njitter)),
    truth("pressure-radius", 4, 49, FIELD(pressure_radius)),
    real("contact-angle", 4, 50, FIELD(contact_angle), "%5.1f"),
    real("bristle-scale", 4, 51, FIELD(bristle_scale), "%5.3f"),
    real("turn", 4, 52, FIELD(turn), "%5.3f"),
    // color-parameters
    named("color-variability-type", 5, 53, XmlField::kI16, FIELD(color_variability_type),
          kXmlColorVariabilityNames),
    real("h-jitter", 5, 54, FIELD(h_jitter), "%5.3f"),
    real("s-jitter", 5, 55, FIELD(s_jitter), "%5.3f"),
    real("v-jitter", 5, 56, FIELD(v_jitter), "%5.3f"),
    of_kind("foreground-color", 5, 57, XmlKind::kColor, XmlField::kU32, FIELD(foreground_color)),
    of_kind("background-color", 5, 58, XmlKind::kColor, XmlField::kU32, FIELD(background_color)),
    // cloning-parameters
    truth("clone-sample", 6, 59, FIELD(clone_sample)),
    integer("clone-jitter-amount", 6, 60, FIELD(clone_jitter_amount)),
    integer("clone-jitter-time-threshold", 6, 61, FIELD(clone_jitter_time_threshold)),
    named("clone-type", 6, 62, XmlField::kU8, FIELD(clone_type), kXmlCloneTypeNames),
    flags("clone-flags", 6, 63, XmlField::kU8, FIELD(clone_flags), kXmlCloneFlagNames),
    // well-parameters
    real("resat", 7, 64, FIELD(resat), "%5.3f"),
    real("bleed", 7, 65, FIELD(bleed), "%5.3f"),
    real("resat-taper-dist", 7, 66, FIELD(resat_taper_dist), "%7.1f"),
    truth("tapering-resat", 7, 67, FIELD(tapering_resat)),
    // realtime-expression-parameters
    animator("radius-animator", 68, FIELD(radius_animator)),
    animator("angle-animator", 69, FIELD(angle_animator)),
    animator("feature-size-animator", 70, FIELD(feature_size_animator)),
    animator("flow-animator", 71, FIELD(flow_animator)),
    animator("jitter-animator", 72, FIELD(jitter_animator)),
    animator("opacity-animator", 73, FIELD(opacity_animator)),
    animator("grain-animator", 74, FIELD(grain_animator)),
    animator("graduation-animator", 75, FIELD(graduation_animator)),
    animator("bleed-animator", 76, FIELD(bleed_animator)),
    animator("resat-animator", 77, FIELD(resat_animator)),
    animator("depth-animator", 78, FIELD(depth_animator)),
    animator("rank1-animator", 79, FIELD(rank1_animator)),
    animator("rank2-animator", 80, FIELD(rank2_animator)),
    animator("rank3-animator", 81, FIELD(rank3_animator)),
    animator("volume-animator", 82, FIELD(volume_animator)),
    direction("direction-angle", 83, FIELD(direction_angle)),
    direction("direction-bleed", 84, FIELD(direction_bleed)),
    direction("direction-color", 85, FIELD(direction_color)),
    direction("direction-depth", 86, FIELD(direction_depth)),
    direction("direction-feature", 87, FIELD(direction_feature)),
    direction("direction-flow", 88, FIELD(direction_flow)),
    direction("direction-grain", 89, FIELD(direction_grain)),
    direction("direction-jitter", 90, FIELD(direction_jitter)),
    direction("direction-opacity", 91, FIELD(direction_opacity)),
    direction("direction-rank", 92, FIELD(direction_rank)),
    direction("direction-resaturation", 93, FIELD(direction_resaturation)),
    direction("direction-size", 94, FIELD(direction_size)),
    direction("direction-volume", 95, FIELD(direction_volume)),
    real("mouse-pressure", 8, 96, FIELD(mouse_pressure), "%5.3f"),
    real("mouse-tilt", 8, 97, FIELD(mouse_tilt), "%5.3f"),
    real("mouse-bearing", 8, 98, FIELD(mouse_bearing), "%5.3f"),
    real("mouse-wheel", 8, 99, FIELD(mouse_wheel), "%5.3f"),
    // plugin-parameters
    text("pf-identifier", 9, 100, FIELD(pf_identifier), 31),
    of_kind("pf-res-type", 9, 101, XmlKind::kTypeCode, XmlField::kU32, FIELD(pf_res_type)),
    of_kind("pf-private-data", 9, 102, XmlKind::kHexData, XmlField::kNone, FIELD(pf_private_data)),
    text("identifier", 9, 103, FIELD(identifier), 31),
    of_kind("res-type", 9, 104, XmlKind::kTypeCode, XmlField::kU32, FIELD(res_type)),
    of_kind("private-data", 9, 105, XmlKind::kHexData, XmlField::kNone, FIELD(private_data)),
    // interface-customization-parameters
    flags("brush-control-flags", 10, 106, XmlField::kU32, FIELD(brush_control_flags),
          kXmlBrushControlFlagNames),
    flags("brush-control-flags2", 10, 107, XmlField::kU32, FIELD(brush_control_flags2),
          kXmlBrushControlFlag2Names),
    // lumarti-classic
    read_only(with_default(of_kind("brush-hash", 11, 123, XmlKind::kIgnored, XmlField::kNone, 0), 0)),
};

#undef FIELD

// The attributes by id.
struct IdIndex {
    // Slots whose id no row uses stay null.
    std::array<const XmlAttribute*, kXmlAttributeIds> by_id{};
    IdIndex()
    {
        // Stores pointers into the static table, which never moves, so they stay valid. If two
        // rows had the same id, the later one would replace the earlier without notice. Rows with
        // kXmlNoId are left out and can be found only by group and name or by walking the table.
        for (const XmlAttribute& a : kAttributes) {
            if (a.id != kXmlNoId)
                by_id[std::size_t(a.id)] = &a;
        }
    }
};

// The index is built on the first call and never changed afterwards, so every lookup by id after
// that is a single array access.
const IdIndex& id_index()
{
    static const IdIndex index;
    return index;
}

} // namespace

// The position of a name is the group number used in the rows and in the messages, so the order
// here must follow the table's. A name too many does not compile, but one too few leaves a null
// pointer at the end. The last group holds a single row, which is read and not written.
const char* const kXmlGroupNames[kXmlGroupCount] = {
    "format-control-parameters",
    "brush-type-parameters",
    "physical-brush-parameters",
    "dab-application-parameters",
    "stroke-path-parameters",
    "color-parameters",
    "cloning-parameters",
    "well-parameters",
    "realtime-expression-parameters",
    "plugin-parameters",
    "interface-customization-parameters",
    "lumarti-classic",
};

// Group 3 gives 9 and group 10 gives 16; the cap makes group 11 share 16 instead of moving on to
// 17, which would be another message. The 6 repeats kXmlMsgUnknownAttributeGroup0, so the two must
// change together. The group must not be negative.
int16_t xml_unknown_attribute_message(int group)
{
    return int16_t(6 + std::min(group, 10));
}

// A view of the static table in file order, valid for the whole run; nothing is copied.
std::span<const XmlAttribute> xml_attributes()
{
    return kAttributes;
}

// A plain search through the table, returning null for an unknown name.
const XmlAttribute* xml_group_attribute(int group, std::string_view name)
{
    for (const XmlAttribute& a : kAttributes) {
        // Both must match, so "radius" is found in group 2 and is unknown in group 3. The
        // comparison is exact, including case, and goes by the view's length, so the name need not
        // end in a zero byte.
        if (a.group == group && name == a.name)
            return &a;
    }
    return nullptr;
}

// Unlike the lookup by name, this has no answer for a miss: the caller must pass an id that a row
// really has. Id 40 gives "direction" and 123 "brush-hash"; an unused slot would be a null
// dereference, and an id outside the array a read past it.
const XmlAttribute& xml_attribute_by_id(int id)
{
    return *id_index().by_id[std::size_t(id)];
}

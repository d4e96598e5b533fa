// brush/variant_record.h: the brush variant record, one complete brush.
//
// Everything the brush engine paints with is read from one fixed-layout
// record. Its fields are read and written directly throughout the brush
// engine and the parameter bindings; there are no accessors. The in-memory
// layout is the stored layout (632 bytes, offsets below are binding), but the
// stored form is always moved field by field, little-endian, through
// write_variant_record and read_variant_record, never by copying the struct.
//
// The 32 bytes at 600 are the text-form reader's working words. Pointers do
// not fit their 4-byte slots on this target, so the reader keeps its state in
// an object of its own; the slots stay zero here, are written as zeros and
// read back as zeros, so two equal brushes never compare different because of
// where a reader once left a buffer.
//
// User-interface thread only: the records are not locked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// ---- Dab types (`dab-type`). 0 to 3 are static dabs built once per
// parameter change; 4 to 22 are drawn by a dab engine for every dab.
enum DabType : int32_t {
    kDabCircular = 0,
    kDabSinglePixel = 1,
    kDabStaticBristle = 2,
    kDabCaptured = 3,
    kDabCamelHair = 4,
    kDabFlat = 5,
    kDabPaletteKnife = 6,
    kDabBristleSpray = 7,
    kDabAirbrush = 8,
    kDabPixelAirbrush = 9,
    kDabLineAirbrush = 10,
    kDabProjection = 11,
    kDabRendered = 12,
    kDabLiquidInkCamelHair = 13,
    kDabLiquidInkFlat = 14,
    kDabLiquidInkPaletteKnife = 15,
    kDabLiquidInkBristleSpray = 16,
    kDabLiquidInkAirbrush = 17,
    kDabWaterColorCamelHair = 18,
    kDabWaterColorFlat = 19,
    kDabWaterColorPaletteKnife = 20,
    kDabWaterColorBristleSpray = 21,
    kDabWaterColorAirbrush = 22,
};
constexpr int32_t kLastStaticDabType = kDabCaptured;
constexpr int32_t kDabTypeCount = 23;

// ---- Dab flags (`dab-flags`).
enum DabFlag : uint32_t {
    kDabFlagSinglePixel = 0x1,
    kDabFlagNewFormat = 0x2,
    kDabFlagPenPicture = 0x4,
    kDabFlagPenSpeckle = 0x8,
    kDabFlagPenStructuredClone = 0x10,
    kDabFlagSaveRestoreDamping = 0x20,
    kDabFlagSaveRestoreMouseParams = 0x40,
};

// ---- Brush sources (`brush-source`).
enum BrushSource : int16_t {
    kBrushSourceColor = 0,
    kBrushSourceGradient = 1,
    kBrushSourceGradientRepeat = 2,
    kBrushSourcePattern = 3,
    kBrushSourcePatternWithMask = 4,
    kBrushSourcePatternOpacity = 5,
};

// ---- Stroke types (`stroke-type`); 10 + n is a stroke of plug-in n (n 0 to 100).
enum StrokeType : int16_t {
    kStrokeSingle = 0,
    kStrokeMulti = 1,
    kStrokeRake = 2,
    kStrokeImageHose = 3,
    kStrokePluginBase = 10,
};
constexpr int16_t kStrokePluginLast = kStrokePluginBase + 100;

// ---- Paint methods (`pen-type`). Method 5 is a cover method without a name;
// 100 + n (n 0 to 100) is plug-in method n.
enum PaintMethod : int16_t {
    kMethodFlatOverwrite = 1,
    kMethodOpacity = 2,
    kMethodSubtractive = 3,
    kMethodGrainFlatOpacity = 4,
    kMethodGrainPenSubtractive = 6,
    kMethodGrainThresholdOverwrite = 7,
    kMethodGrainBandpassOpacity = 8,
    kMethodGrainBandpassSubtractive = 9,
    kMethodBandpassSubtractive = 10,
    kMethodCloneOpacity = 11,
    kMethodGrainCloneOpacity = 12,
    kMethodCloneFlatOverwrite = 13,
    kMethodGrainCloneBandpassOpacity = 14,
    kMethodEraser = 15,
    kMethodMaskColorize = 16,
    kMethodDrop = 17,
    kMethodCloneDrop = 18,
    kMethodRemoveDensity = 19,
    kMethodIncreaseDensity = 20,
    kMethodGrainThresholdSubtractive = 21,
    kMethodGrainWetSubtractive = 22,
    kMethodWetRemoveDensity = 23,
    kMethodWetDiffuseSubtractive = 24,
    kMethodGrainDrop = 25,
    kMethodHardDrop = 26,
    kMethodHardGrainDrop = 27,
    kMethodFrisket = 28,
    kMethodFlatFrisket = 29,
    kMethodGrainBandpassOpacityMask = 30,
    kMethodGrainThresholdOverwriteMask = 31,
    kMethodGrainPenOpacityMask = 32,
    kMethodLinoleum = 33,
    kMethodGrainColorize = 34,
    kMethodGrainDigitalWetSubtractive = 35,
    kMethodDigitalWetRemoveDensity = 36,
    kMethodDigitalWetDiffuseSubtractive = 37,
    kMethodPluginBase = 100,
};
constexpr int16_t kMethodPluginLast = kMethodPluginBase + 100;

// ---- Pen-control flags (`pen-control-flags`).
enum PenControlFlag : uint32_t {
    kPenControlCurrentVariant = 0x1,
    kPenControlSaveColors = 0x2,
    kPenControlPluginBrush = 0x100,
    kPenControlPluginFloater = 0x200,
};

// ---- Liquid-ink types (`liquid-ink-type`).
enum LiquidInkType : int16_t {
    kInkPlusColor = 1,
    kInkOnly = 2,
    kInkColorOnly = 3,
    kInkSoftenInkPlusColor = 4,
    kInkSoftenInkOnly = 5,
    kInkSoftenColorOnly = 6,
    kInkResist = 7,
    kInkErase = 8,
    kInkPresoftenedInkPlusColor = 9,
};

// ---- Behaviour flags (`behavior-flags`). Each ...Invert bit reverses the
// expression source of the parameter it names.
enum BehaviorFlag : uint32_t {
    kBehaviorGrain = 0x1,
    kBehaviorBristleModel = 0x2,
    kBehaviorRandomGrainLookup = 0x4,
    kBehaviorSizeInvert = 0x8,
    kBehaviorRandomCloneLookup = 0x10,
    kBehaviorFullEdge = 0x20,
    kBehaviorTwoDimensionalWell = 0x40,
    kBehaviorJitterInvert = 0x80,
    kBehaviorOpacityInvert = 0x100,
    kBehaviorGrainInvert = 0x200,
    kBehaviorColorInvert = 0x400,
    kBehaviorAngleInvert = 0x800,
    kBehaviorResaturationInvert = 0x1000,
    kBehaviorBleedInvert = 0x2000,
    kBehaviorFeatureSizeInvert = 0x4000,
    kBehaviorFlowInvert = 0x8000,
    kBehaviorDepthInvert = 0x10000,
    kBehaviorRank1Invert = 0x20000,
    kBehaviorRank2Invert = 0x40000,
    kBehaviorRank3Invert = 0x80000,
    // Has no name in the brush definition text: inverts the volume expression.
    kBehaviorVolumeInvert = 0x100000,
};

// ---- Dab profiles (`profile`).
enum DabProfile : int32_t {
    kProfileCusp = 1,
    kProfileCubic = 2,
    kProfileLinear = 3,
    kProfileRounded = 4,
    kProfileWaterColor = 5,
    kProfileTrapezoid = 6,
};

// ---- Impasto depth methods (`z-drawing-type`).
enum DepthMethod : int16_t {
    kDepthDefault = 0,
    kDepthPen = 1,
    kDepthPenLimit = 2,
    kDepthPenGrain = 3,
    kDepthPenOriginalLum = 4,
    kDepthPenWeaving = 5,
};

// ---- Impasto draw-to flags (`z-drawing-mask`).
enum DrawToFlag : int16_t {
    kDrawToColor = 0x1,
    kDrawToDepth = 0x2,
    kDrawToInvert = 0x4,
    kDrawToSubtract = 0x8,
};

// ---- Expression sources (the fifteen animator bytes). Angle measures the
// stroke's direction against the parameter's direction float.
enum ExpressionSource : uint8_t {
    kExpressionNone = 1,
    kExpressionVelocity = 2,
    kExpressionAngle = 3,
    kExpressionPressure = 4,
    kExpressionWheel = 5,
    kExpressionTilt = 6,
    kExpressionBearing = 7,
    kExpressionClone = 8,
    kExpressionRandom = 9,
    kExpressionSequential = 10,
};

// ---- Colour variability types (`color-variability-type`).
enum ColorVariabilityType : int16_t {
    kColorVariabilityHSV = 0,
    kColorVariabilityRGB = 1,
    kColorVariabilityGradient = 2,
    kColorVariabilityColorSet = 3,
};

// ---- Clone types (`clone-type`).
enum CloneType : uint8_t {
    kNoOffsetClone0 = 0,
    kNormalClone1 = 1,
    kRotateScaleClone2 = 2,
    kScaleClone2 = 3,
    kRotateClone2 = 4,
    kRotateMirrorClone2 = 5,
    kRotateScaleShearClone3 = 6,
    kBilinearClone4 = 7,
    kPerspectiveClone4 = 8,
};

// ---- Clone flags (`clone-flags`).
enum CloneFlag : uint8_t {
    kCloneObeySourceSelection = 0x1,
    kCloneCopySourceSelection = 0x2,
    kClone4PtTiling = 0x4,
};

// ---- Brush-control flags (`brush-control-flags`): which controls the
// variant's interface shows.
enum BrushControlFlag : uint32_t {
    kControlSpacingSize = 0x80000000u,
    kControlMinSpacing = 0x40000000,
    kControlBristlesNo = 0x20000000,
    kControlDabLocPlacement = 0x10000000,
    kControlCloneLocVar = 0x8000000,
    kControlCloneLocTime = 0x4000000,
    kControlRandBrushGrain = 0x2000000,
    kControlRandCloneSrc = 0x1000000,
    kControlBristleThickness = 0x800000,
    kControlBristleClumpiness = 0x400000,
    kControlBristleHairScale = 0x200000,
    kControlBristleScaleSize = 0x100000,
    kControlRakeContactAngle = 0x80000,
    kControlRakeBrushScale = 0x40000,
    kControlRakeTurnAmount = 0x20000,
    kControlRakeSpreadBristle = 0x10000,
    kControlRakeSoftenBrEdge = 0x8000,
    kControlResaturation = 0x4000,
    kControlBleed = 0x2000,
    kControlDryout = 0x1000,
    kControlDiffusion = 0x800,
    kControlWetFringe = 0x400,
    kControlHCVar = 0x200,
    kControlSCVar = 0x100,
    kControlVCVar = 0x80,
    kControlUseCloneColor = 0x40,
    kControlNozzleScale = 0x20,
    kControlUseBrushGrid = 0x10,
    kControlAddToMask = 0x8,
    kControlCloneType = 0x4,
    kControlUseCloneSel = 0x2,
    kControlCopyCloneSel = 0x1,
};

// ---- Brush-control flags, second word (`brush-control-flags2`). Bits 0x1 to
// 0x80 carry no name.
enum BrushControlFlag2 : uint32_t {
    kControl2Size = 0x80000000u,
    kControl2PlusMinusSize = 0x40000000,
    kControl2SizeStep = 0x20000000,
    kControl2Squeeze = 0x10000000,
    kControl2Angle = 0x8000000,
    kControl2AngRng = 0x4000000,
    kControl2AngStep = 0x2000000,
    kControl2FourPointCloning = 0x1000000, // "4PointCloning" in the definition text
    kControl2BrushLoading = 0x800000,
    kControl2Damping = 0x400000,
    kControl2ContinuousTimeDeposition = 0x200000,
    kControl2Source = 0x100000,
    kControl2MinSize = 0x80000,
    kControl2Feature = 0x40000,
    kControl2ImpastoDrawTo = 0x20000,
    kControl2ImpastoDrawMethod = 0x10000,
    kControl2ImpastoInvert = 0x8000,
    kControl2ImpastoNegativeDepth = 0x4000,
    kControl2ImpastoDepth = 0x2000,
    kControl2ImpastoSmoothing = 0x1000,
    kControl2ImpastoPlow = 0x800,
    kControl2AirbrushSpread = 0x400,
    kControl2AirbrushFlow = 0x200, // spelt "AitbrushFlow" in the definition text
    kControl2AirbrushMinFlow = 0x100,
};

// The stored size of a variant record.
constexpr std::size_t kVariantRecordBytes = 632;

// One brush. Field names follow the attribute names of the brush definition
// text (`pen-type` is pen_type). Floats are IEEE single; angles are radians;
// counted strings are a length byte and the characters.
struct BrushVariant {
    int16_t version_number = 0; // 0 to 8
    int16_t unused_2 = 0;
    uint8_t variant_name[64] = {};  // at most 63 characters
    int32_t dab_type = 0;           // DabType
    uint32_t dab_flags = 0;         // DabFlag bits
    int16_t brush_source = 0;       // BrushSource
    int16_t stroke_type = 0;        // StrokeType
    int16_t pen_type = 0;           // PaintMethod: 1 to 37, or 100 + n
    int16_t liquid_ink_type = 0;    // LiquidInkType
    uint32_t behavior_flags = 0;    // BehaviorFlag bits
    uint32_t pen_control_flags = 0; // PenControlFlag bits
    float radius = 0;               // 0 marks an empty record
    float min_radius_fraction = 0;
    float radius_log = 0; // size step
    float base_angle = 0;
    float delta_angle = 0; // above 0 the static dab is built at several angles
    float min_angle = 0;   // angle step
    float thinness = 0;    // 1 is circular
    float spread = 0;
    float feature_size = 0;
    float min_feature_size = 0;
    int32_t profile = 0; // DabProfile
    float wet_fringe = 0;
    float factor = 0;        // bristle thickness
    float rand_rad = 0;      // bristle clumpiness
    float speckle_scale = 0; // bristle hair scale
    float scale_size = 0;
    float bristle_fraction = 0;
    float random_size = 0;
    float bristle_random_size = 0;
    float opacity = 0;          // 0 to 1
    float grain = 0;            // 0 to 1
    int16_t z_drawing_type = 0; // DepthMethod
    int16_t z_drawing_mask = 0; // DrawToFlag bits
    float depth = 0;
    float smoothing = 0;
    float plow = 0;
    uint8_t wet = 0;
    uint8_t diffuse_accurate = 0;
    int16_t post_diffuse = 0;
    float smoothness = 0;
    float volume = 0;
    float min_volume = 0;
    float random_volume = 0;
    float bristle_random_volume = 0;
    float wetness = 0;
    float pickup = 0;
    float dry_rate = 0;
    float evaporation_threshold = 0;
    float diffusion_amount = 0;
    float capillary_factor = 0;
    float grain_soak_in = 0;
    float diffuse_direction = 0; // wind direction
    float diffuse_direction_amount = 0;
    float advance = 0; // dab spacing, a fraction of the dab size
    float min_advance = 0;
    float direction = 0; // read by the text form, never written
    uint8_t continuous_time_deposition = 0;
    uint8_t unused_265[3] = {};
    float flow = 0;
    float min_flow = 0;
    float jitter = 0;
    float damping = 0;
    int16_t ncubicintermediates = 0;
    int16_t njitter = 0;
    uint8_t jitter_strokes = 0; // older versions' multi-stroke flag
    uint8_t pressure_radius = 0;
    uint8_t unused_290[2] = {};
    float contact_angle = 0;
    float bristle_scale = 0;
    float turn = 0;
    int16_t color_variability_type = 0; // ColorVariabilityType
    uint8_t unused_306[2] = {};
    float h_jitter = 0;
    float s_jitter = 0;
    float v_jitter = 0;
    uint32_t foreground_color = 0; // 0x00RRGGBB
    uint32_t background_color = 0;
    uint8_t clone_sample = 0;
    uint8_t unused_329 = 0;
    int16_t clone_jitter_amount = 0;
    int16_t clone_jitter_time_threshold = 0;
    uint8_t clone_type = 0;  // CloneType
    uint8_t clone_flags = 0; // CloneFlag bits
    float resat = 0;
    float bleed = 0;
    float resat_taper_dist = 0;
    uint8_t tapering_resat = 0;
    // Expression sources (ExpressionSource) of the parameters.
    uint8_t radius_animator = 0;
    uint8_t angle_animator = 0;
    uint8_t feature_size_animator = 0;
    uint8_t flow_animator = 0;
    uint8_t jitter_animator = 0;
    uint8_t opacity_animator = 0;
    uint8_t grain_animator = 0;
    uint8_t graduation_animator = 0;
    uint8_t bleed_animator = 0;
    uint8_t resat_animator = 0;
    uint8_t depth_animator = 0;
    uint8_t rank1_animator = 0;
    uint8_t rank2_animator = 0;
    uint8_t rank3_animator = 0;
    uint8_t volume_animator = 0;
    float mouse_pressure = 0;
    float mouse_tilt = 0;
    float mouse_bearing = 0;
    float mouse_wheel = 0;
    uint8_t pf_identifier[32] = {}; // plug-in floater name, at most 31 characters
    uint32_t pf_res_type = 0;
    uint8_t pf_private_data[44] = {};
    uint8_t identifier[32] = {}; // plug-in brush name, at most 31 characters
    uint32_t res_type = 0;
    uint8_t private_data[44] = {};
    uint32_t brush_control_flags = 0;  // BrushControlFlag bits
    uint32_t brush_control_flags2 = 0; // BrushControlFlag2 bits
    // Per parameter, the direction (radians) the Angle source measures against.
    float direction_angle = 0;
    float direction_bleed = 0;
    float direction_color = 0;
    float direction_depth = 0;
    float direction_feature = 0;
    float direction_flow = 0;
    float direction_grain = 0;
    float direction_jitter = 0;
    float direction_opacity = 0;
    float direction_rank = 0;
    float direction_resaturation = 0;
    float direction_size = 0;
    float direction_volume = 0;
    // The text-form reader's words (see the file comment). The three slots
    // that held pointers stay zero.
    uint32_t reader_stream_slot = 0;
    int32_t reader_start = 0;
    int32_t reader_stream_length = 0;
    uint32_t reader_buffer_slot = 0;
    int32_t reader_consumed = 0;
    int32_t reader_chunk_length = 0;
    uint32_t reader_unused = 0;
    uint32_t reader_parser_slot = 0;

    // An empty record: every field zero (radius 0 is what marks it empty).
    BrushVariant() = default;

    void MakeEmpty() { radius = 0; }
    bool IsEmpty() const { return radius == 0.0f; }
    // Copies the whole record; nothing happens when source is this record.
    void Copy(const BrushVariant& source);
    // Copies the whole record, then clears the reader's stream slot.
    void Assign(const BrushVariant& source);
    // True when the records differ anywhere but in the two private-data
    // blocks and the reader's stream slot: word by word, so the version, the
    // bytes without meaning and the reader's working words take part.
    bool Differs(const BrushVariant& other) const;
    // True when the paint method lays paper grain into the dab.
    bool UsesGrain() const;
};

static_assert(sizeof(BrushVariant) == kVariantRecordBytes);
static_assert(alignof(BrushVariant) == 4);

// Writes the stored form (little-endian, field by field; the pointer slots as zeros).
void write_variant_record(const BrushVariant& variant, std::span<uint8_t, kVariantRecordBytes> out);
// Reads the stored form into `variant`; false, and `variant` untouched, when
// `in` holds fewer than kVariantRecordBytes bytes. The pointer slots read as zero.
bool read_variant_record(std::span<const uint8_t> in, BrushVariant& variant);

// The current brush, read and written by field everywhere.
extern BrushVariant current_variant;
// A copy of current_variant taken each time the static dab is built or a
// pre-built brush is loaded; only ever overwritten whole.
extern BrushVariant last_built_variant;
// The name the dab-building code uses for the same copy.
inline BrushVariant& built_variant = last_built_variant;

/*
 * Follows a service's export list through binding to the calls that reach its fonts. Binding fills
 * a global table of entry points, the calls go through that table, and their status codes tell an
 * unbound table, an empty slot, a caller's stop and an unknown font apart. Outlines and face lists
 * are compared with what the platform font calls report directly. The tests share the one table,
 * so the fixture unbinds after each of them. Export lists with an entry removed or replaced drive
 * the partial and refused bindings.
 */
#include "text/type_manager.h"

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/plat_fonts.h"
#include "text/outline_font_service.h"

namespace type_manager_test {
namespace {

// Six 16.16 numbers: a 2 by 2 matrix, then the translation; 0x10000 is 1.0.
const int32_t kUnitMatrix[6] = {0x10000, 0, 0, 0x10000, 0, 0};

// The service's exports but one, or with one replaced.
std::vector<TypeManagerExport> exports_without(const char* name, TypeManagerEntry replacement = nullptr)
{
    // Entries keep their order, and a replacement takes the place of the one it stands for; a null
    // replacement drops the entry. The list keeps the name pointer, not a copy of the text, so the
    // name must outlive it, as a literal does.
    size_t n = 0;
    const TypeManagerExport* all = outline_font_service_exports(&n);
    std::vector<TypeManagerExport> kept;
    for (size_t i = 0; i < n; ++i) {
        if (std::strcmp(all[i].name, name) != 0)
            kept.push_back(all[i]);
        else if (replacement != nullptr)
            kept.push_back({name, replacement});
    }
    return kept;
}

class TypeManager : public testing::Test {
  protected:
    // A test may have unbound already, and unbinding again then answers with a status other than
    // success, so the result is dropped.
    void TearDown() override { (void)unbind_type_manager(); }
};

// What the path procedures were handed.
struct PathLog {
    std::string kinds; // M, L, C, Z
    std::vector<FixedPoint> points;
    // Counts calls, not points: the call that brings kinds to this length is still logged and then
    // answers 0.
    size_t stop_after = SIZE_MAX;
    int32_t Take(char kind, std::initializer_list<FixedPoint> p)
    {
        kinds += kind;
        points.insert(points.end(), p);
        return kinds.size() < stop_after ? 1 : 0;
    }
};
// The four log functions fit the path procedures' signatures. The untyped pointer is the PathLog
// given to type_manager_get_outline, which comes back with each call.
int32_t log_move(FixedPoint p, void* d)
{
    return static_cast<PathLog*>(d)->Take('M', {p});
}
int32_t log_line(FixedPoint p, void* d)
{
    return static_cast<PathLog*>(d)->Take('L', {p});
}
int32_t log_curve(FixedPoint a, FixedPoint b, FixedPoint c, void* d)
{
    return static_cast<PathLog*>(d)->Take('C', {a, b, c});
}
int32_t log_close(void* d)
{
    return static_cast<PathLog*>(d)->Take('Z', {});
}

int32_t outline_of(uint16_t ch, PathLog* log, const int32_t* matrix = kUnitMatrix)
{
    PlatFaceRequest face;
    face.face_name = "DejaVu Sans";
    return type_manager_get_outline(face, ch, matrix, log_move, log_line, log_curve, log_close, log);
}

TEST_F(TypeManager, UnboundEveryCallAnswersMinusSix)
{
    PathLog log;
    EXPECT_EQ(outline_of('O', &log), kTypeManagerNotBound);
    EXPECT_EQ(log.kinds, "");
    EXPECT_EQ(type_manager_enum_fonts(
                  4, [](const TypeManagerLogFont&, const char*, uint32_t, void*) { return 1; }, nullptr),
              kTypeManagerNotBound);
    int16_t from_outline = 0;
    EXPECT_EQ(type_manager_font_available("DejaVu Sans", 400, 0, 0, 0, &from_outline), kTypeManagerNotBound);
    char name[64];
    EXPECT_EQ(type_manager_get_postscript_name(4, TypeManagerFontSpec{"DejaVu Sans", 0}, name, sizeof name),
              kTypeManagerNotBound);
    EXPECT_EQ(type_manager_entry_status(TypeManagerSlot::kShowText), kTypeManagerNotBound);
    EXPECT_EQ(unbind_type_manager(), kTypeManagerNotBound);
}

TEST_F(TypeManager, BindingTwiceBindsOnceWithTheUsedEntriesAndEmptySlotsAnswerMinusFive)
{
    // The counter runs on across tests, so it is compared with its value at the start.
    const int32_t before = type_manager_bindings();
    ASSERT_EQ(bind_type_manager(), 1);
    EXPECT_EQ(bind_type_manager(), 1);
    EXPECT_EQ(type_manager_bindings(), before + 1);
    int filled = 0;
    for (size_t slot = 0; slot < kTypeManagerSlotCount; ++slot)
        filled += type_manager_entries[slot] != nullptr;
    // The other slots stay null. Asking for one of those while bound gives the missing-entry
    // status, not the unbound one.
    EXPECT_EQ(filled, 6);
    for (TypeManagerSlot used :
         {TypeManagerSlot::kProperlyLoaded, TypeManagerSlot::kFinish, TypeManagerSlot::kEnumFonts,
          TypeManagerSlot::kFontAvailable, TypeManagerSlot::kOutline, TypeManagerSlot::kPostScriptName})
        EXPECT_EQ(type_manager_entry_status(used), kTypeManagerOk) << type_manager_entry_name(used);
    EXPECT_EQ(type_manager_entry_status(TypeManagerSlot::kShowText), kTypeManagerMissingEntry);
    EXPECT_EQ(type_manager_entry_status(TypeManagerSlot::kIsUp), kTypeManagerMissingEntry);
    EXPECT_STREQ(type_manager_entry_name(TypeManagerSlot::kShowText), "ATMXYShowTextA");

    EXPECT_EQ(unbind_type_manager(), kTypeManagerOk);
    for (TypeManagerEntry e : type_manager_entries)
        EXPECT_EQ(e, nullptr);
    PathLog log;
    EXPECT_EQ(outline_of('O', &log), kTypeManagerNotBound);
    ASSERT_EQ(bind_type_manager(), 1); // a later binding binds again
    EXPECT_EQ(type_manager_bindings(), before + 2);
}

TEST_F(TypeManager, EnumerationListsTheInstalledOutlineFacesAndStopsWhenTheCallbackSays)
{
    ASSERT_EQ(bind_type_manager(), 1);
    struct Seen {
        std::vector<std::string> names;
        size_t stop_after = SIZE_MAX;
        bool dejavu_bold = false;
    };
    // Captures nothing, so it converts to a plain function pointer; its state travels through
    // data.
    const auto callback = [](const TypeManagerLogFont& font, const char* name, uint32_t,
                             void* data) -> int32_t {
        auto* seen = static_cast<Seen*>(data);
        seen->names.push_back(name);
        seen->dejavu_bold |=
            std::strcmp(font.face_name, "DejaVu Sans") == 0 && font.weight == 700 && !font.italic;
        return seen->names.size() < seen->stop_after ? 1 : 0;
    };
    Seen all;
    EXPECT_EQ(type_manager_enum_fonts(4, callback, &all), kTypeManagerOk);
    std::vector<std::string> installed;
    for (const PlatFaceInfo& face : plat_list_outline_faces())
        installed.push_back(face.full_name);
    // Comparing the vectors checks order and count too, and that the name handed to the callback
    // is the face's full name.
    EXPECT_EQ(all.names, installed);
    EXPECT_TRUE(all.dejavu_bold);

    Seen three;
    three.stop_after = 3;
    EXPECT_EQ(type_manager_enum_fonts(4, callback, &three), kTypeManagerStoppedByCaller);
    EXPECT_EQ(three.names.size(), 3u);
    EXPECT_EQ(type_manager_enum_fonts(4, nullptr, nullptr), kTypeManagerNoProcedure);
}

TEST_F(TypeManager, FontsAreFoundByFaceNameAndTheirPostScriptNamesByStyle)
{
    ASSERT_EQ(bind_type_manager(), 1);
    const struct {
        const char* face;
        int32_t available;
    } faces[] = {{"DejaVu Sans", 1}, {"dejavu serif", 1}, {"No Such Face", 0}};
    for (const auto& f : faces) {
        int16_t from_outline = 0;
        EXPECT_EQ(type_manager_font_available(f.face, 400, 0, 0, 0, &from_outline), f.available) << f.face;
        EXPECT_EQ(from_outline, f.available) << f.face;
    }
    const struct {
        uint16_t style;
        size_t capacity;
        const char* want;
    } names[] = {
        {0, 64, "DejaVuSans"},
        {kTypeManagerBold, 64, "DejaVuSans-Bold"},
        {kTypeManagerItalic, 64, "DejaVuSans-Oblique"},
        {kTypeManagerBold | kTypeManagerItalic, 64, "DejaVuSans-BoldOblique"},
        {kTypeManagerBold, 6, "DejaV"}, // cut to the buffer
    };
    for (const auto& n : names) {
        // The filler shows whether the buffer was written: a found font replaces it, while the
        // failed lookup further down has to leave its own buffer as it was.
        char name[64] = "untouched";
        EXPECT_EQ(type_manager_get_postscript_name(4, TypeManagerFontSpec{"DejaVu Sans", n.style}, name,
                                                   n.capacity),
                  kTypeManagerOk);
        // The capacity includes the terminator: 6 bytes hold five letters, so DejaVuSans-Bold
        // comes back as DejaV, and the status is still success.
        EXPECT_STREQ(name, n.want);
    }
    char name[64] = "untouched";
    EXPECT_EQ(type_manager_get_postscript_name(4, TypeManagerFontSpec{"No Such Face", 0}, name, sizeof name),
              kOutlineFontServiceNoFont);
    EXPECT_STREQ(name, "untouched");
    // A face name that fills its 32 bytes without an end is read no further.
    TypeManagerFontSpec unended;
    std::memset(unended.face_name, 'x', sizeof unended.face_name);
    EXPECT_EQ(type_manager_get_postscript_name(4, unended, name, sizeof name), kOutlineFontServiceNoFont);
}

TEST_F(TypeManager, AnOsOutlineArrivesAsMovesCurvesAndClosesThroughTheMatrix)
{
    ASSERT_EQ(bind_type_manager(), 1);
    PathLog log;
    ASSERT_EQ(outline_of('O', &log), kTypeManagerOk);
    // The letter has an outer ring and a hole: two contours, each a move, one or more curves and a
    // close, with no line calls.
    EXPECT_TRUE(std::regex_match(log.kinds, std::regex("MC+ZMC+Z"))) << log.kinds;

    // At 72 points the outline is the font's, in units of the size over the em square.
    PlatFaceRequest face;
    face.face_name = "DejaVu Sans";
    PlatGlyphOutline o;
    ASSERT_EQ(plat_glyph_outline(face, 'O', &o), PlatOutlineStatus::kOk);
    const int32_t at_72[6] = {72 << 16, 0, 0, 72 << 16, 0, 0};
    PathLog big;
    ASSERT_EQ(outline_of('O', &big, at_72), kTypeManagerOk);
    ASSERT_EQ(big.kinds, log.kinds);
    const FixedPoint start = big.points[0];
    // The platform's coordinates are 16.16 font units. At 72 points a start of 1024 in an em of
    // 2048 would arrive as 36. The tolerance is one 16.16 step.
    EXPECT_NEAR(start.x / 65536.0, o.contours[0].start.x / 65536.0 * 72 / o.em_square, 1.0 / 65536);
    EXPECT_NEAR(start.y / 65536.0, o.contours[0].start.y / 65536.0 * 72 / o.em_square, 1.0 / 65536);
    // The first curve of a quadratic record starts two thirds of the way to its control.
    const PlatOutlineRecord& first = o.contours[0].records[0];
    ASSERT_EQ(first.kind, PlatCurveKind::kQuadratic);
    // A start at 0 and a control at 300 would give a first cubic control at 200. It is compared
    // with points[1] because points[0] belongs to the move.
    const double want_x =
        (o.contours[0].start.x + (first.points[0].x - o.contours[0].start.x) * 2.0 / 3) / 65536.0;
    EXPECT_NEAR(big.points[1].x / 65536.0, want_x * 72 / o.em_square, 1.0 / 65536);
    // Moved by the matrix's translation.
    const int32_t moved[6] = {0x10000, 0, 0, 0x10000, 5 << 16, -(3 << 16)};
    PathLog shifted;
    ASSERT_EQ(outline_of('O', &shifted, moved), kTypeManagerOk);
    EXPECT_EQ(shifted.points[0].x, log.points[0].x + (5 << 16));
    EXPECT_EQ(shifted.points[0].y, log.points[0].y - (3 << 16));
}

TEST_F(TypeManager, AProcedureAnsweringZeroEndsTheOutlineAndAMissingOneIsRefused)
{
    ASSERT_EQ(bind_type_manager(), 1);
    PathLog log;
    // The third call is the second curve; its 0 ends the outline, so the close that would follow
    // is not delivered.
    log.stop_after = 3;
    EXPECT_EQ(outline_of('O', &log), kTypeManagerStoppedByCaller);
    EXPECT_EQ(log.kinds, "MCC");
    PlatFaceRequest face;
    face.face_name = "DejaVu Sans";
    // A null procedure is refused even though the face exists. With the procedures complete, an
    // unknown face gives the service's own status instead.
    EXPECT_EQ(type_manager_get_outline(face, 'O', kUnitMatrix, log_move, log_line, nullptr, log_close, &log),
              kTypeManagerNoProcedure);
    face.face_name = "No Such Face";
    EXPECT_EQ(
        type_manager_get_outline(face, 'O', kUnitMatrix, log_move, log_line, log_curve, log_close, &log),
        kOutlineFontServiceNoFont);
}

TEST_F(TypeManager, AServiceWithoutTheOutlineEntryStillEnumerates)
{
    // Binding does not depend on the outline entry: without it, outlines answer with the
    // missing-entry status and enumeration goes on working.
    const std::vector<TypeManagerExport> older = exports_without("ATMGetOutlineA");
    ASSERT_EQ(bind_type_manager_from(older.data(), older.size()), 1);
    PathLog log;
    EXPECT_EQ(outline_of('O', &log), kTypeManagerMissingEntry);
    EXPECT_EQ(type_manager_enum_fonts(
                  4, [](const TypeManagerLogFont&, const char*, uint32_t, void*) { return 1; }, nullptr),
              kTypeManagerOk);
}

TEST_F(TypeManager, AServiceThatIsNotProperlyLoadedDoesNotBind)
{
    // Two ways of not being loaded: the entry is absent, or it is there and answers 0. The plus
    // sign turns the lambda into a function pointer, which reinterpret_cast can then convert to
    // the table's entry type.
    const std::vector<TypeManagerExport> unloaded[] = {
        exports_without("ATMProperlyLoaded"),
        exports_without("ATMProperlyLoaded",
                        reinterpret_cast<TypeManagerEntry>(+[]() -> int32_t { return 0; })),
    };
    for (const std::vector<TypeManagerExport>& exports : unloaded) {
        EXPECT_EQ(bind_type_manager_from(exports.data(), exports.size()), 0);
        for (TypeManagerEntry e : type_manager_entries)
            EXPECT_EQ(e, nullptr);
        PathLog log;
        EXPECT_EQ(outline_of('O', &log), kTypeManagerNotBound);
    }
}

TEST_F(TypeManager, AFinishThatAnswersBusyLeavesTheServiceBound)
{
    // Static, so that the lambda can read it without a capture and still convert to a function
    // pointer. Changing it later changes the answer of the entry already bound.
    static int32_t finish_answer = kTypeManagerBusy;
    const std::vector<TypeManagerExport> busy = exports_without(
        "ATMFinish", reinterpret_cast<TypeManagerEntry>(+[]() -> int32_t { return finish_answer; }));
    ASSERT_EQ(bind_type_manager_from(busy.data(), busy.size()), 1);
    EXPECT_EQ(unbind_type_manager(), kTypeManagerBusy);
    EXPECT_EQ(type_manager_entry_status(TypeManagerSlot::kOutline), kTypeManagerOk);
    finish_answer = kTypeManagerOk;
    EXPECT_EQ(unbind_type_manager(), kTypeManagerOk);
    const std::vector<TypeManagerExport> no_finish = exports_without("ATMFinish");
    ASSERT_EQ(bind_type_manager_from(no_finish.data(), no_finish.size()), 1);
    // The status is the one for unbinding nothing, yet the binding is given up all the same, as
    // the next check shows.
    EXPECT_EQ(unbind_type_manager(), kTypeManagerNotBound); // nothing to finish with
    EXPECT_EQ(type_manager_entry_status(TypeManagerSlot::kOutline), kTypeManagerNotBound);
}

} // namespace
} // namespace type_manager_test

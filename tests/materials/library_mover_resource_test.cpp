// tests/materials/library_mover_resource_test.cpp: the mover's copy, delete
// and rename of items in resource libraries, with their companions.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/library_mover.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/brush/headless_resources_fixture.h"
#include "toolkit/user_abort.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns a text into a length byte and its characters, the form in which names pass to the resource
// calls. The vector owns the bytes, so it must live as long as a pointer taken from it is in use.
std::vector<uint8_t> Counted(const std::string& text)
{
    std::vector<uint8_t> out(text.size() + 1);
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// Gives each test two empty resource files, open for writing. Add fills them, and ById, ByName and
// Count read them back. These helpers make the file they work on current and then put the former
// one back, so a test doesn't depend on which file was current.
class MoverResourceTest : public HeadlessResourcesTest {
  protected:
    void SetUp() override
    {
        HeadlessResourcesTest::SetUp();
        saved_silent_ = g_alertsSilent;
        g_alertsSilent = 1;
        clear_alert_log();
        source_ = Make("Source.blk");
        target_ = Make("Target.blk");
    }
    void TearDown() override
    {
        // One test makes the target the preferences file. Resetting the number here keeps that
        // from reaching the next test.
        prefs_file_refnum = -1;
        g_alertsSilent = saved_silent_;
        HeadlessResourcesTest::TearDown();
    }
    OktFileSpec Spec(const std::string& name)
    {
        OktFileSpec spec;
        spec.volume = volume_;
        spec.parID = dir_;
        const auto counted = Counted(name);
        std::memcpy(spec.name, counted.data(), counted.size());
        return spec;
    }
    int16_t Make(const std::string& name)
    {
        OktFileSpec spec = Spec(name);
        OktFSpCreateResFile(&spec, 0, 0, 0);
        EXPECT_EQ(OktResError(), kOktNoErr);
        // Opening a resource file makes it the current one, so the former one is remembered and
        // put back.
        const int16_t saved = OktCurResFile();
        const int16_t ref = OktFSpOpenResFile(&spec, kOktResReadWrite);
        OktUseResFile(saved);
        EXPECT_GT(ref, 0);
        return ref;
    }
    // Closes and reopens the file, so that what is read is what it holds.
    int16_t Reopen(int16_t ref, const std::string& name, int8_t permission = kOktResReadWrite)
    {
        // The old reference number is dead after this, so callers must store the one returned.
        OktCloseResFile(ref);
        OktFileSpec spec = Spec(name);
        const int16_t saved = OktCurResFile();
        const int16_t again = OktFSpOpenResFile(&spec, permission);
        OktUseResFile(saved);
        EXPECT_GT(again, 0);
        return again;
    }
    void Add(int16_t ref, OktResType type, int16_t id, const Bytes& bytes, const std::string& name = "")
    {
        const int16_t saved = OktCurResFile();
        // A resource is added to the current file, whichever that is, so the file has to be
        // switched first.
        OktUseResFile(ref);
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(h, nullptr);
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        const auto counted = Counted(name);
        // An empty name is passed as null, which adds a resource without a name.
        OktAddResource(h, type, id, name.empty() ? nullptr : counted.data());
        ASSERT_EQ(OktResError(), kOktNoErr);
        // The resource is written and the file updated at once, so the data is in the file before
        // the mover touches it.
        OktWriteResource(h);
        OktUpdateResFile(ref);
        OktUseResFile(saved);
    }
    // A copy of what a resource held. It stays usable after the file is closed or the resource
    // deleted, and a false present marks a lookup that found nothing.
    struct Found {
        bool present = false;
        int16_t id = 0;
        std::string name;
        Bytes bytes;
    };
    Found ById(int16_t ref, OktResType type, int16_t id)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(ref);
        // The lookups with a 1 in their name search the current file alone, so a resource of the
        // same type in another open file can't be taken for this one.
        Found found = Describe(OktGet1Resource(type, id));
        OktUseResFile(saved);
        return found;
    }
    Found ByName(int16_t ref, OktResType type, const std::string& name)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(ref);
        Found found = Describe(OktGet1NamedResource(type, Counted(name).data()));
        OktUseResFile(saved);
        return found;
    }
    int16_t Count(int16_t ref, OktResType type)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(ref);
        const int16_t n = OktCount1Resources(type);
        OktUseResFile(saved);
        return n;
    }
    // Copies the id, name and bytes out of a resource handle. The handle belongs to the open file
    // and is not disposed here.
    static Found Describe(OktHandle h)
    {
        Found found;
        if (!h)
            return found;
        found.present = true;
        // The longest counted name takes 256 bytes, one for the length and 255 characters.
        uint8_t name[256];
        OktGetResInfo(h, &found.id, nullptr, name);
        found.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        found.bytes.assign(reinterpret_cast<uint8_t*>(*h),
                           reinterpret_cast<uint8_t*>(*h) + OktGetHandleSize(h));
        return found;
    }
    bool Logged(int16_t message) const
    {
        for (const AlertLogEntry& entry : alert_log())
            if (entry.index == message)
                return true;
        return false;
    }

    // The types go together as the mover handles them: BLKS with its BLKC chain and PICT preview,
    // RECS with its RECC chain and SESP preview, and WEAV, QWPG and QWRA with one companion each,
    // QWWI, QWPI and QWRI.
    static constexpr OktResType kBLKS = OktFourCC("BLKS");
    static constexpr OktResType kBLKC = OktFourCC("BLKC");
    static constexpr OktResType kPICT = OktFourCC("PICT");
    static constexpr OktResType kWEAV = OktFourCC("WEAV");
    static constexpr OktResType kQWWI = OktFourCC("QWWI");
    static constexpr OktResType kQWPG = OktFourCC("QWPG");
    static constexpr OktResType kQWPI = OktFourCC("QWPI");
    static constexpr OktResType kQWRA = OktFourCC("QWRA");
    static constexpr OktResType kQWRI = OktFourCC("QWRI");
    static constexpr OktResType kRECS = OktFourCC("RECS");
    static constexpr OktResType kRECC = OktFourCC("RECC");
    static constexpr OktResType kSESP = OktFourCC("SESP");

    int16_t source_ = -1, target_ = -1;
    uint8_t saved_silent_ = 0;
};

TEST_F(MoverResourceTest, BrushLookArrivesAboveTheTargetsHighestIdWithItsChainAndPreview)
{
    // The chain is the run of ids right after the look: 201 and 202 belong to it, and the missing
    // 203 ends it before 204.
    Add(source_, kBLKS, 200, {1, 2, 3}, "Look");
    Add(source_, kBLKC, 201, {4, 5});
    Add(source_, kBLKC, 202, {6});
    Add(source_, kBLKC, 204, {9}); // after a gap: not the look's
    Add(source_, kPICT, 900, {7, 7, 7}, "Look");
    Add(target_, kBLKS, 30, {0}, "Other");
    // The highest id in the target belongs to the chain type, 40 against 30, so an id chosen from
    // the looks alone would be 31 and not the expected 41.
    Add(target_, kBLKC, 40, {0});

    ASSERT_TRUE(copy_resource_library_item(3, source_, target_, Counted("Look").data()));
    target_ = Reopen(target_, "Target.blk");

    const Found look = ByName(target_, kBLKS, "Look");
    ASSERT_TRUE(look.present);
    EXPECT_EQ(look.id, 41);
    EXPECT_EQ(look.bytes, (Bytes{1, 2, 3}));
    // The chain keeps its order and follows the look's new id without a gap: 201 becomes 42 and
    // 202 becomes 43.
    const Found first = ById(target_, kBLKC, 42), second = ById(target_, kBLKC, 43);
    ASSERT_TRUE(first.present && second.present);
    EXPECT_EQ(first.bytes, (Bytes{4, 5}));
    EXPECT_EQ(second.bytes, (Bytes{6}));
    EXPECT_EQ(first.name, "");
    EXPECT_FALSE(ById(target_, kBLKC, 44).present);
    // Three in all: the target's own 40 and the two that arrived.
    EXPECT_EQ(Count(target_, kBLKC), 3);
    const Found preview = ByName(target_, kPICT, "Look");
    ASSERT_TRUE(preview.present);
    EXPECT_EQ(preview.bytes, (Bytes{7, 7, 7}));
    // The source is untouched.
    EXPECT_EQ(Count(source_, kBLKC), 3);
    EXPECT_TRUE(ByName(source_, kBLKS, "Look").present);
}

TEST_F(MoverResourceTest, WeaveCopiedAgainReplacesBothAndKeepsTheReplacedId)
{
    Add(source_, kWEAV, 1500, {1, 1}, "Plaid");
    Add(source_, kQWWI, 1500, {2, 2}, "Plaid");
    ASSERT_TRUE(copy_resource_library_item(7, source_, target_, Counted("Plaid").data()));
    const Found weave = ByName(target_, kWEAV, "Plaid");
    const Found icon = ByName(target_, kQWWI, "Plaid");
    ASSERT_TRUE(weave.present && icon.present);
    // The tie between a weave and its icon is the shared id, so both must arrive under the same
    // one.
    EXPECT_EQ(icon.id, weave.id);

    // A changed weave of that name comes over the first one.
    source_ = Reopen(source_, "Source.blk");
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(source_);
        OktHandle h = OktGet1NamedResource(kWEAV, Counted("Plaid").data());
        ASSERT_NE(h, nullptr);
        // Only the first byte changes, from 1 to 9, which is enough to tell the second copy from
        // the first. The resource must be marked as changed before the write, or the write would
        // do nothing.
        reinterpret_cast<uint8_t*>(*h)[0] = 9;
        OktChangedResource(h);
        OktWriteResource(h);
        OktUpdateResFile(source_);
        OktUseResFile(saved);
    }
    ASSERT_TRUE(copy_resource_library_item(7, source_, target_, Counted("Plaid").data()));
    target_ = Reopen(target_, "Target.blk");
    EXPECT_EQ(Count(target_, kWEAV), 1);
    EXPECT_EQ(Count(target_, kQWWI), 1);
    const Found again = ByName(target_, kWEAV, "Plaid");
    // The new weave takes over the id of the one it replaces instead of moving to a higher one.
    EXPECT_EQ(again.id, weave.id);
    EXPECT_EQ(again.bytes, (Bytes{9, 1}));
    EXPECT_EQ(ByName(target_, kQWWI, "Plaid").id, weave.id);
}

TEST_F(MoverResourceTest, PaperCopiesAloneAndItsDeleteTakesTheThumbnail)
{
    Add(source_, kQWPG, 1100, {5, 5, 5}, "Rough");
    Add(source_, kQWPI, 1100, {6}, "Rough");
    ASSERT_TRUE(copy_resource_library_item(1, source_, target_, Counted("Rough").data()));
    EXPECT_TRUE(ByName(target_, kQWPG, "Rough").present);
    // Copying a paper leaves its thumbnail behind, while the delete below has to remove both.
    EXPECT_EQ(Count(target_, kQWPI), 0);

    ASSERT_TRUE(delete_resource_library_item(1, source_, Counted("Rough").data()));
    source_ = Reopen(source_, "Source.blk");
    EXPECT_EQ(Count(source_, kQWPG), 0);
    EXPECT_EQ(Count(source_, kQWPI), 0);
}

TEST_F(MoverResourceTest, ScriptTakesIdZeroInAnEmptyFileWithItsPreviewAndChain)
{
    // The script, its chain and its preview hang together by id: 7, then 8 for the chain, and 7
    // again for the preview.
    Add(source_, kRECS, 7, {1}, "Walk");
    Add(source_, kRECC, 8, {2});
    Add(source_, kSESP, 7, {3}, "Walk");
    ASSERT_TRUE(copy_resource_library_item(4, source_, target_, Counted("Walk").data()));
    target_ = Reopen(target_, "Target.blk");
    // An empty target starts at 0 for scripts, so the ids 7, 8 and 7 become 0, 1 and 0.
    EXPECT_EQ(ByName(target_, kRECS, "Walk").id, 0);
    EXPECT_EQ(ById(target_, kRECC, 1).bytes, (Bytes{2}));
    const Found preview = ById(target_, kSESP, 0);
    EXPECT_EQ(preview.name, "Walk");
    EXPECT_EQ(preview.bytes, (Bytes{3}));
}

TEST_F(MoverResourceTest, RenameMovesTheNamedCompanionAndFailsForAMissingItem)
{
    Add(target_, kQWRA, 1200, {1}, "Dawn");
    Add(target_, kQWRI, 1200, {2}, "Dawn");
    ASSERT_TRUE(rename_resource_library_item(6, target_, Counted("Dawn").data(), Counted("Dusk").data()));
    target_ = Reopen(target_, "Target.blk");
    // A rename changes the names alone. Both resources keep id 1200, and so stay together.
    EXPECT_EQ(ByName(target_, kQWRA, "Dusk").id, 1200);
    EXPECT_EQ(ByName(target_, kQWRI, "Dusk").id, 1200);
    EXPECT_FALSE(ByName(target_, kQWRA, "Dawn").present);
    EXPECT_FALSE(rename_resource_library_item(6, target_, Counted("Dawn").data(), Counted("X").data()));
}

TEST_F(MoverResourceTest, TheKeptGradationOfThePreferencesFileIsNeverDeletedNorOverwritten)
{
    uint8_t kept[256];
    OktGetIndString(kept, 1, kMoverKeptGradationEntry);
    // An empty name would be refused for another reason, and the test would then pass without
    // reaching the rule it is about.
    ASSERT_GT(kept[0], 0);
    const std::string name(reinterpret_cast<const char*>(kept + 1), kept[0]);
    Add(target_, kQWRA, 1300, {1}, name);
    Add(target_, kQWRA, 1301, {2}, "Plain");
    Add(source_, kQWRA, 1400, {9}, name);
    // From here the target counts as the preferences file, which is what protects the gradation of
    // this name in it.
    prefs_file_refnum = target_;

    EXPECT_FALSE(copy_resource_library_item(6, source_, target_, kept));
    EXPECT_FALSE(delete_resource_library_item(6, target_, kept));
    // The content is still 1 and not the source's 9, so the refused copy changed nothing.
    EXPECT_EQ(ByName(target_, kQWRA, name).bytes, (Bytes{1}));
    // Any other gradation of the preferences file goes; the same name in
    // another file too.
    EXPECT_TRUE(delete_resource_library_item(6, target_, Counted("Plain").data()));
    EXPECT_FALSE(ByName(target_, kQWRA, "Plain").present);
    EXPECT_TRUE(delete_resource_library_item(6, source_, kept));
    EXPECT_TRUE(alert_log().empty()); // refused without a message
}

TEST_F(MoverResourceTest, AFailedCopyKeepsTheItemTheTargetHeld)
{
    Add(source_, kBLKS, 200, {1, 2, 3}, "Look");
    Add(target_, kBLKS, 50, {8, 8}, "Look");
    // Opened for reading only, the target can't take the copy, which makes it fail with the old
    // item still in place.
    target_ = Reopen(target_, "Target.blk", kOktResReadOnly);
    EXPECT_FALSE(copy_resource_library_item(3, source_, target_, Counted("Look").data()));
    // The file is opened afresh so that the checks read its stored content and not what the failed
    // copy may have left in memory.
    target_ = Reopen(target_, "Target.blk");
    const Found old = ByName(target_, kBLKS, "Look");
    ASSERT_TRUE(old.present);
    EXPECT_EQ(old.id, 50);
    EXPECT_EQ(old.bytes, (Bytes{8, 8}));
    EXPECT_EQ(Count(target_, kBLKS), 1);
}

TEST_F(MoverResourceTest, NoCopyWithoutRoomAboveTheHighestIdOrIntoItsOwnFile)
{
    Add(source_, kBLKS, 200, {1}, "Look");
    // Ids are signed 16-bit numbers, so 32767 is the last one and nothing fits above it. The
    // number sits on the chain type, and the copy of a look must still be refused.
    Add(target_, kBLKC, 32767, {0});
    EXPECT_EQ(next_chain_item_id(target_, kBLKS, kBLKC, 1), -1);
    EXPECT_FALSE(copy_resource_library_item(3, source_, target_, Counted("Look").data()));
    // The copy is refused as a whole: no look arrives without an id or without its chain.
    EXPECT_EQ(Count(target_, kBLKS), 0);
    EXPECT_FALSE(copy_resource_library_item(3, source_, source_, Counted("Look").data()));
    EXPECT_FALSE(copy_resource_library_item(3, source_, -1, Counted("Look").data()));
    EXPECT_FALSE(copy_resource_library_item(3, source_, target_, Counted("Missing").data()));
}

// A resource stored under an empty name is nameless in the target: such an
// item is refused before anything is copied, deleted or renamed.
TEST_F(MoverResourceTest, AnEmptyNameIsRefusedByCopyDeleteAndRename)
{
    Add(source_, kQWPG, 1100, {5, 5}, "");
    const auto empty = Counted("");
    EXPECT_FALSE(copy_resource_library_item(1, source_, target_, empty.data()));
    EXPECT_EQ(Count(target_, kQWPG), 0);
    EXPECT_FALSE(delete_resource_library_item(1, source_, empty.data()));
    EXPECT_FALSE(rename_resource_library_item(1, source_, empty.data(), Counted("Named").data()));
    // The nameless paper is still there, so neither the delete nor the rename touched it.
    EXPECT_EQ(Count(source_, kQWPG), 1);
    Add(source_, kQWPG, 1101, {7}, "Fine");
    // The new name is checked as well as the old one, and the item keeps its name when the new one
    // is empty.
    EXPECT_FALSE(rename_resource_library_item(1, source_, Counted("Fine").data(), empty.data()));
    EXPECT_TRUE(ByName(source_, kQWPG, "Fine").present);
}

TEST_F(MoverResourceTest, NextChainIdCountsBothTypesAndTheEmptyValue)
{
    // The last argument is the id handed out when the file holds neither type: 1 for looks and 0
    // for scripts.
    EXPECT_EQ(next_chain_item_id(target_, kBLKS, kBLKC, 1), 1);
    EXPECT_EQ(next_chain_item_id(target_, kRECS, kRECC, 0), 0);
    Add(target_, kBLKS, 12, {0}, "A");
    Add(target_, kBLKC, 19, {0});
    // The higher of the two types decides: 12 and 19 give 19 + 1 = 20.
    EXPECT_EQ(next_chain_item_id(target_, kBLKS, kBLKC, 1), 20);
}

TEST_F(MoverResourceTest, OpeningTheFileTheOtherSideShowsIsRefused)
{
    OktFileSpec spec = Spec("Target.blk");
    // The file is recognised as the one open on the other side although it is named by a file spec
    // and not by its reference number.
    EXPECT_EQ(open_mover_resource_file(spec, target_), -1);
    EXPECT_TRUE(Logged(kMoverAlertSameFile));
    // The log is emptied between the two cases so that the second alert is not looked up among
    // entries of the first.
    clear_alert_log();
    OktFileSpec missing = Spec("Nowhere.blk");
    EXPECT_EQ(open_mover_resource_file(missing, target_), -1);
    EXPECT_TRUE(Logged(kMoverAlertCannotOpen));
    OktFileSpec other = Spec("Source.blk");
    // The source is already open, and opening it again gives the reference number it already has.
    EXPECT_EQ(open_mover_resource_file(other, target_), source_);
}

} // namespace

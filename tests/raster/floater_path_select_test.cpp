// Selecting floaters by a recorded index path.
#include "raster/floater_path_select.h"

#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/raster/layer_stack_fixture.h"

namespace {

using layer_stack_test::LayerStackTest;

// A canvas with, back to front: layer a, group g (children c0, c1), layer b.
// Index 0 names the first (backmost) child; 1, 2 ... count back from the last.
class FloaterPathSelectTest : public LayerStackTest {
  protected:
    // The order of the add calls sets the back-to-front order that the path indexes rely on. At
    // the root 0 names a, 1 names b and 2 names g; inside g, 0 names c0 and 1 names c1.
    void SetUp() override
    {
        LayerStackTest::SetUp();
        make_document(8, 8, [](int32_t, int32_t) { return 0u; });
        a_ = add_flat_layer(&document_->floaters, 0, 0, 2, 2, kOpaqueRed);
        g_ = add_flat_layer(&document_->floaters, 0, 0, 2, 2, kOpaqueRed);
        g_->type = kFloaterGroup;
        c0_ = add_flat_layer(&g_->floaters, 0, 0, 2, 2, kOpaqueRed);
        c1_ = add_flat_layer(&g_->floaters, 0, 0, 2, 2, kOpaqueRed);
        b_ = add_flat_layer(&document_->floaters, 0, 0, 2, 2, kOpaqueRed);
        // select_floater_path_front takes no document and works on this global.
        g_front_document = document_;
        clear_alert_log();
    }
    void TearDown() override
    {
        // The global is reset before the base teardown, so it does not keep pointing at this
        // test's document.
        g_front_document = nullptr;
        LayerStackTest::TearDown();
    }
    // The result lists floaters in this fixed order, each group before its children, and not in
    // the order they were selected.
    std::vector<FloaterRecord*> selected() const
    {
        std::vector<FloaterRecord*> out;
        for (FloaterRecord* f : {a_, g_, c0_, c1_, b_})
            if (f->selected)
                out.push_back(f);
        return out;
    }
    static constexpr uint32_t kOpaqueRed = 0x00FF0000;
    FloaterRecord *a_ = nullptr, *g_ = nullptr, *c0_ = nullptr, *c1_ = nullptr, *b_ = nullptr;
};

TEST_F(FloaterPathSelectTest, IndexesNameTheFirstChildOrCountBackFromTheLast)
{
    EXPECT_TRUE(select_floater_by_path(document_, nullptr, "/0"));
    EXPECT_EQ(selected(), (std::vector<FloaterRecord*>{a_}));
    EXPECT_EQ(document_->current_floater, a_);

    // The first selected floater stays current; "," adds siblings.
    EXPECT_TRUE(select_floater_by_path(document_, nullptr, "/1,2"));
    // The second call adds to the selection: a stays selected from the first. The path picks b and
    // then g, yet g is listed first here.
    EXPECT_EQ(selected(), (std::vector<FloaterRecord*>{a_, g_, b_}));
    EXPECT_EQ(document_->current_floater, a_);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(FloaterPathSelectTest, AGroupOnTheWayIsExpandedAndItsChildSelected)
{
    a_->mask_in_use = 0;
    // The flags are set on c1 and cleared on a, so the mirrored values checked below can be told
    // from a's.
    c1_->mask_in_use = 1;
    c1_->mask_inverted = 1;
    EXPECT_TRUE(select_floater_by_path(document_, nullptr, "/2/1"));
    // The group passed on the way is expanded but not selected itself.
    EXPECT_EQ(selected(), (std::vector<FloaterRecord*>{c1_}));
    EXPECT_EQ(g_->expanded, 1);
    EXPECT_EQ(document_->current_floater, c1_);
    // The new current floater's masking flags reach the document's mirror.
    EXPECT_EQ(document_->current_masking_transparency, 1);
    EXPECT_EQ(document_->current_masking_inverted, 1);
}

TEST_F(FloaterPathSelectTest, ErrorsAlertAndKeepWhatWasSelected)
{
    struct Case {
        const char* path;
        int16_t alert; // 0: refused without an alert
    };
    // 245 answers an index beyond the three root children, 243 a step down into b, which is no
    // group, and 244 a bad or missing index after a valid one. A path without a leading slash, a
    // lone slash and null are refused silently.
    for (const Case c : {Case{"/9", 245}, Case{"/1/0", 243}, Case{"/0x", 244}, Case{"/0,", 244}, Case{"0", 0},
                         Case{"/", 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        // Clearing the log in each round makes the count below that of a single path.
        clear_alert_log();
        EXPECT_FALSE(select_floater_by_path(document_, nullptr, c.path));
        if (c.alert == 0) {
            EXPECT_TRUE(alert_log().empty());
        } else {
            ASSERT_EQ(alert_log().size(), 1u);
            EXPECT_EQ(alert_log()[0].index, c.alert);
        }
    }
    // "/0x" selected its first child before the bad character.
    EXPECT_EQ(a_->selected, 1);
}

TEST_F(FloaterPathSelectTest, TheReplayStartsFromTheCanvasWithNothingSelected)
{
    ASSERT_TRUE(select_floater_by_path(document_, nullptr, "/0,1"));
    // c0 is marked by hand and is also the target of the next path. It must end up selected and
    // current, while a and b lose their selection and a is no longer current.
    c0_->selected = 1;
    EXPECT_TRUE(select_floater_path_front("/2/0"));
    EXPECT_EQ(selected(), (std::vector<FloaterRecord*>{c0_}));
    EXPECT_EQ(document_->current_floater, c0_);

    EXPECT_TRUE(select_floater_path_front(""));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(document_->current_floater, nullptr);

    // Without a front document the call reports failure.
    g_front_document = nullptr;
    EXPECT_FALSE(select_floater_path_front("/0"));
}

} // namespace

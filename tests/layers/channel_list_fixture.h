// tests/layers/channel_list_fixture.h: a front document on the headless
// screen with masks made by hand (records linked into the owners' lists, no
// planes), an image floater to own a layer mask and masks of its own, and a
// recording target that collects the channel tokens.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/shell/front_view_fixture.h"
#include "toolkit/circular_list.h"

namespace channel_list_test {

using front_view_test::set_counted;
using front_view_test::text_of;

// A row of the list: its node's kind and name.
struct Row {
    uint32_t kind;
    std::string name;
    friend bool operator==(const Row&, const Row&) = default;
};
inline void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{" << row.kind << ", \"" << row.name << "\"}";
}

class ChannelListTest : public front_view_test::FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        document_ = make_document(120, 160, "Doc");
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
        recorder_.SetUp();
    }
    void TearDown() override
    {
        recorder_.TearDown();
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        document_->current_floater = nullptr;
        // The masks are this fixture's: out of their owners' lists before the
        // owners go (a test may have taken some out already).
        for (CircularList* list :
             {&document_->user_masks, floater_ != nullptr ? &floater_->user_masks : nullptr})
            while (list != nullptr && !list_is_empty(list))
                list_unlink(list->next);
        if (floater_ != nullptr) {
            floater_->layer_mask = nullptr;
            list_unlink(floater_);
            picture_release(floater_);
        }
        for (MaskRecord* mask : masks_) {
            mask->~MaskRecord();
            OktDisposePtr(mask);
        }
        FrontViewTest::TearDown();
    }

    // A mask record named `name`, on no list yet.
    template <class Record = MaskRecord> Record* new_mask(const std::string& name)
    {
        void* memory = OktNewPtrClear(int32_t(sizeof(Record)));
        auto* mask = new (memory) Record{};
        list_init(mask);
        set_counted(mask->mask_name, name);
        masks_.push_back(mask);
        return mask;
    }
    MaskRecord* add_document_mask(const std::string& name, bool shown = false)
    {
        MaskRecord* mask = new_mask(name);
        mask->mask_visible = shown ? 1 : 0;
        list_insert_after(document_->user_masks.previous, mask);
        return mask;
    }
    // The image floater "Layer 1", made current.
    FloaterRecord* add_floater()
    {
        floater_ = layer_new_image(20, 30, 0);
        EXPECT_NE(floater_, nullptr);
        set_counted(floater_->name, "Layer 1");
        floater_->bounds = OktRect{10, 10, 30, 40};
        list_insert_after(&document_->floaters, floater_);
        document_->current_floater = floater_;
        return floater_;
    }
    LayerMaskRecord* give_layer_mask(bool shown = false)
    {
        auto* mask = new_mask<LayerMaskRecord>("");
        list_unlink(mask); // a layer mask is on no list
        mask->viewMasked = 1;
        mask->mask_visible = shown ? 1 : 0;
        floater_->layer_mask = mask;
        return mask;
    }
    MaskRecord* add_floater_mask(const std::string& name, bool shown = false)
    {
        MaskRecord* mask = new_mask(name);
        mask->mask_visible = shown ? 1 : 0;
        list_insert_after(floater_->user_masks.previous, mask);
        return mask;
    }

    // The list from the composite.
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (CircularList* at = document_->channels.next; at != &document_->channels; at = at->next) {
            const auto* node = static_cast<const ChannelNode*>(at);
            out.push_back(Row{node->kind, text_of(node->name)});
        }
        return out;
    }
    ChannelNode* row(int16_t n) const { return get_channel_by_row(document_, n); }
    const recorder_test::Bytes& recorded() const { return recorder_.recorded_.got; }
    void forget_recorded() { recorder_.recorded_.got.clear(); }

    // The recording target of the recorder fixture, without its test body.
    struct Recorder : recorder_test::RecordingTest {
        void TestBody() override {}
        using RecorderTest::expect_text_round_trip;
        using RecorderTest::parse_line;
        using RecordingTest::print_tokens;
        using RecordingTest::recorded_;
        using RecordingTest::run;
        using RecordingTest::SetUp;
        using RecordingTest::TearDown;
    } recorder_;
    DocumentRecord* document_ = nullptr;
    FloaterRecord* floater_ = nullptr;

  private:
    std::vector<MaskRecord*> masks_;
};

} // namespace channel_list_test

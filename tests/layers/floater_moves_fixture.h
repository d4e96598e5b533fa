// tests/layers/floater_moves_fixture.h: a front document at 100% with the
// undo pool, image floaters with real planes placed by picture rectangle, and
// the tree and the recorded tokens as text for the arrangement, picking and
// move tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/selection_fixture.h"

class FloaterMovesTest : public SelectionTest {
  protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
    }
    void TearDown() override
    {
        document_->current_floater = nullptr;
        g_front_current_floater = nullptr;
        // The steps go before the pool they come from.
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        undo_set_levels(kUndoDefaultLevels);
        undo_pool_close();
        SelectionTest::TearDown();
    }

    // An opaque image floater of `fill` over `rect` (picture coordinates),
    // linked in front of the other children of `parent` (the document when null).
    FloaterRecord* image(const char* name, const OktRect& rect, uint32_t fill = 0x00AA0000u,
                         FloaterRecord* parent = nullptr)
    {
        const int16_t height = int16_t(rect.bottom - rect.top), width = int16_t(rect.right - rect.left);
        FloaterRecord* floater = layer_new_image(height, width, fill);
        EXPECT_NE(floater, nullptr);
        floater->h = rect.left;
        floater->v = rect.top;
        floater->bounds = rect;
        floater->opacity = 0xFFFF;
        set_name(floater, name);
        FloaterRecord* into = parent != nullptr ? parent : document_;
        list_insert_after(into->floaters.previous, floater);
        return floater;
    }
    // A head-only group linked in front of the document's other children.
    FloaterRecord* group(const char* name, bool expanded)
    {
        auto* record = new (OktNewPtrClear(int32_t(sizeof(FloaterRecord)))) FloaterRecord{};
        record->type = kFloaterGroup;
        record->expanded = expanded ? 1 : 0;
        for (CircularList* list :
             {&record->floaters, &record->paths, &record->annotations, &record->user_masks})
            list_init(list);
        set_name(record, name);
        list_insert_after(document_->floaters.previous, record);
        return record;
    }
    static void set_name(FloaterRecord* record, const char* name)
    {
        record->name[0] = uint8_t(std::char_traits<char>::length(name));
        std::copy(name, name + record->name[0], record->name + 1);
    }
    static std::string name_of(const FloaterRecord* floater)
    {
        return floater == nullptr
                   ? "canvas"
                   : std::string(reinterpret_cast<const char*>(floater->name + 1), floater->name[0]);
    }
    // The tree back to front: names, a container's children in brackets
    // after it, a '*' after each selected floater.
    static std::string tree_of(FloaterRecord* container)
    {
        std::string text;
        for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next) {
            auto* floater = static_cast<FloaterRecord*>(node);
            if (!text.empty())
                text += ' ';
            text += name_of(floater);
            if (floater->selected)
                text += '*';
            if (floater->type == kFloaterGroup || !list_is_empty(&floater->floaters))
                text += '(' + tree_of(floater) + ')';
        }
        return text;
    }
    std::string tree() const { return tree_of(document_); }
    std::string current() const { return name_of(document_->current_floater); }
    int32_t undo_steps() const { return list_count(&document_->undo_list); }
    const UndoRecord* newest_step() const
    {
        return list_is_empty(&document_->undo_list) ? nullptr : undo_record_of(document_->undo_list.next);
    }
    uint32_t pixel_of(FloaterRecord* floater, int16_t x, int16_t y) // picture coordinates
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&floater->color_plane, int16_t(y - floater->v), int16_t(x - floater->h),
                                      1, &value));
        return value;
    }
    void put_pixel(FloaterRecord* floater, int16_t x, int16_t y, uint32_t value)
    {
        ASSERT_TRUE(tile_grid_put_row(&floater->color_plane, int16_t(y - floater->v), int16_t(x - floater->h),
                                      1, &value));
    }
};

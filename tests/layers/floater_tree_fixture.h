// tests/layers/floater_tree_fixture.h: a document record and floater records
// built by hand (head-only records, no planes), linked into trees for the
// walk, query and naming tests, and freed with the fixture.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "shapes/vector/shape_record.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

class FloaterTreeTest : public ::testing::Test {
  protected:
    using Order = std::vector<FloaterRecord*>;

    void SetUp() override
    {
        saved_front_ = g_front_document;
        document_ = make<DocumentRecord>(kFloaterImage);
        document_->is_document = 1;
    }
    void TearDown() override
    {
        g_front_document = saved_front_;
        g_front_current_floater = nullptr;
        free_tree(document_);
    }

    // A zeroed record of `type` with empty lists, on no list.
    template <typename Record = FloaterRecord> static Record* make(int16_t type)
    {
        void* memory = OktNewPtrClear(int32_t(sizeof(Record)));
        EXPECT_NE(memory, nullptr);
        auto* record = new (memory) Record{};
        record->type = type;
        list_init(&record->floaters);
        list_init(&record->paths);
        list_init(&record->annotations);
        list_init(&record->user_masks);
        return record;
    }
    // A record of `type` linked in front of the others of `parent`.
    static FloaterRecord* add(FloaterRecord* parent, int16_t type, const char* name = "")
    {
        // The program reads a shape as the larger shape record wherever it sees its type.
        FloaterRecord* record = type == kFloaterShape ? make<ShapeRecord>(type) : make(type);
        set_name(record, name);
        list_insert_after(parent->floaters.previous, record);
        return record;
    }
    static FloaterRecord* add_group(FloaterRecord* parent, bool expanded = true)
    {
        FloaterRecord* group = add(parent, kFloaterGroup);
        group->expanded = expanded ? 1 : 0;
        return group;
    }
    static void set_name(FloaterRecord* record, const char* name)
    {
        record->name[0] = uint8_t(std::strlen(name));
        std::memcpy(record->name + 1, name, record->name[0]);
    }
    static void free_tree(FloaterRecord* record)
    {
        while (!list_is_empty(&record->floaters)) {
            CircularList* child = record->floaters.next;
            list_unlink(child);
            free_tree(static_cast<FloaterRecord*>(child));
        }
        OktDisposePtr(reinterpret_cast<char*>(record));
    }

    // Everything a forward (back-to-front) walk of the document returns.
    Order walk_forward(uint8_t include_groups)
    {
        Order order;
        floater_walk_begin(&document_->floaters, include_groups);
        while (FloaterRecord* floater = floater_walk_next())
            order.push_back(floater);
        EXPECT_EQ(floater_walk_next(), nullptr); // and it stays at its end
        return order;
    }
    Order walk_backward(uint8_t include_groups)
    {
        Order order;
        floater_walk_begin_back(&document_->floaters, include_groups);
        while (FloaterRecord* floater = floater_walk_prev())
            order.push_back(floater);
        EXPECT_EQ(floater_walk_prev(), nullptr);
        return order;
    }

    DocumentRecord* document_ = nullptr;

  private:
    DocumentRecord* saved_front_ = nullptr;
};

// tests/layers/floater_attributes_fixture.h: a front document with image
// and shape floaters for the attribute commands, a recorder that keeps the
// recorded tokens' bytes, and a reader session over stored token bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_attributes.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shapes/vector/shape_record.h"
#include "tests/layers/selection_fixture.h"
#include "toolkit/be_io.h"
#include "toolkit/circular_list.h"

// A recorded token: its header and stored payload.
struct RecordedToken {
    int16_t id;
    uint16_t aux;
    std::vector<uint8_t> payload;
    friend bool operator==(const RecordedToken&, const RecordedToken&) = default;
};

// The tokens of recorded bytes.
inline std::vector<RecordedToken> tokens_of(const std::vector<uint8_t>& bytes)
{
    std::vector<RecordedToken> result;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t length = load_be32(&bytes[at + 4]);
        if (length < 8 || at + length > bytes.size())
            break;
        result.push_back(
            {int16_t(load_be16(&bytes[at])), load_be16(&bytes[at + 2]),
             std::vector<uint8_t>(bytes.begin() + long(at) + 8, bytes.begin() + long(at + length))});
        at += length;
    }
    return result;
}

// A 16-bit stored payload word; a 32-bit one.
inline std::vector<uint8_t> be16(int16_t value)
{
    return {uint8_t(uint16_t(value) >> 8), uint8_t(value)};
}
inline std::vector<uint8_t> be32(int32_t value)
{
    const auto v = uint32_t(value);
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

class FloaterAttributesTest : public SelectionTest {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(script_init_handlers()); // before the recorder: it empties the session list
        SelectionTest::SetUp();
        g_layer_attributes = LayerAttributeState{};
        g_show_floater_marquee = 0;
    }
    void TearDown() override
    {
        document_->current_floater = nullptr;
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            FloaterRecord* floater = *it;
            list_unlink(floater);
            if (floater->type == kFloaterImage)
                picture_release(floater);
            else
                OktDisposePtr(reinterpret_cast<char*>(floater));
        }
        SelectionTest::TearDown();
    }

    // A 20 x 30 image floater in front of the others (or in `parent`).
    FloaterRecord* add_image(FloaterRecord* parent = nullptr)
    {
        FloaterRecord* layer = layer_new_image(20, 30, 0x00000000u);
        EXPECT_NE(layer, nullptr);
        layer->bounds = OktRect{0, 0, 20, 30};
        layer->opacity = 0xFFFF;
        return link(layer, parent);
    }
    // A head-only floater of `type` (a ShapeRecord for shapes).
    FloaterRecord* add_head(int16_t type, FloaterRecord* parent = nullptr)
    {
        void* memory = OktNewPtrClear(int32_t(sizeof(ShapeRecord)));
        EXPECT_NE(memory, nullptr);
        auto* record = new (memory) ShapeRecord{};
        record->type = type;
        for (CircularList* list :
             {&record->floaters, &record->paths, &record->annotations, &record->user_masks})
            list_init(list);
        return link(record, parent);
    }
    ShapeRecord* add_shape(FloaterRecord* parent = nullptr)
    {
        return static_cast<ShapeRecord*>(add_head(kFloaterShape, parent));
    }
    void make_current(FloaterRecord* floater)
    {
        floater->selected = 1;
        document_->current_floater = floater;
    }

    std::vector<RecordedToken> recorded_tokens() const { return tokens_of(recorder_.bytes()); }

    // Runs the first token of the stored bytes through its registered
    // handler with `op`, as a player of `version`; the handler's answer.
    bool run_token(const std::vector<uint8_t>& stored, ScriptOp op, int16_t version = 5)
    {
        Session session;
        session.kind = kSessionNetworkStream;
        session.buffer = OktNewHandle(int32_t(stored.size()));
        std::memcpy(*session.buffer, stored.data(), stored.size());
        session.cursor = reinterpret_cast<uint8_t*>(*session.buffer);
        session.available = int32_t(stored.size());
        session.flags = kSessionLastChunk;
        ScriptToken header{};
        EXPECT_EQ(session_get_bytes(&session, &header, sizeof header, kItemHeader), kSessionReadDone);
        const bool extended = header.id == kScriptParam16Token;
        const ScriptHandler handler = extended ? script_extended_entry(header.aux & 0xFF)->handler
                                               : script_token_entry(header.id)->handler;
        EXPECT_NE(handler, nullptr) << header.id;
        ScriptPlayer player;
        player.script_version = version;
        const bool ok =
            handler != nullptr && handler(op, &session, &header, ScriptContext{nullptr, &player}, 0) != 0;
        OktDisposeHandle(session.buffer);
        return ok;
    }

  private:
    FloaterRecord* link(FloaterRecord* record, FloaterRecord* parent)
    {
        FloaterRecord* container = parent != nullptr ? parent : document_;
        list_insert_after(container->floaters.previous, record);
        made_.push_back(record);
        return record;
    }

    std::vector<FloaterRecord*> made_;
};

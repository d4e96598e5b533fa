// The parameter labels of the script editor: every label a command's
// describe operation asks for is a string of the localized library, found by
// running the describe operations of the registered handlers themselves over
// tokens of every plausible length, and a few commands show their fields'
// words in order.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_param_table.h"
#include "color/adjust_colors.h"
#include "color/brightness_contrast.h"
#include "color/color_mask.h"
#include "color/spot_color.h"
#include "layers/selection_save_load.h"
#include "mosaic/clone_commands.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/color_overlay.h"
#include "raster/resize_image.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "shell/alerts.h"
#include "shell/change_file_command.h"

namespace {

// Payload lengths tried for each token: every even length up to this.
constexpr int32_t kLongestTriedPayload = 640;
constexpr int16_t kExtended32BitToken = 5;
constexpr int16_t kExtended16BitToken = 6;

std::vector<ParamDescriptor> g_labels_seen;

void labels_collect(const ParamDescriptor& d, int32_t)
{
    g_labels_seen.push_back(d);
}

std::string param_label(int16_t index)
{
    uint8_t text[256] = {0};
    OktGetIndString(text, kParamLabelList, index);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

std::string descriptor_label(const ParamDescriptor& d)
{
    return std::string(reinterpret_cast<const char*>(d.label + 1), d.label[0]);
}

// A reading session over one stored token: its header, then `payload` zero bytes.
Session* labels_token_session(const ScriptToken& header)
{
    std::vector<uint8_t> bytes(size_t(header.length), 0);
    store_script_token(header, bytes.data());
    auto* session = new Session;
    session->kind = kSessionNetworkStream;
    session->buffer = OktNewHandle(int32_t(bytes.size()));
    std::memcpy(*session->buffer, bytes.data(), bytes.size());
    session->cursor = reinterpret_cast<uint8_t*>(*session->buffer) + kScriptTokenHeaderSize;
    session->available = int32_t(bytes.size()) - kScriptTokenHeaderSize;
    session->flags = kSessionLastChunk | kSessionOwnsBuffer;
    return session;
}

// Runs a handler's describe operation over one token; the descriptors land
// in g_labels_seen (cleared first). Returns the handler's answer.
bool labels_describe(ScriptHandler handler, ScriptToken header)
{
    g_labels_seen.clear();
    describe_walk() = DescribeWalk{};
    describe_walk().row = labels_collect;
    describe_walk().depth = 1;
    describe_walk().opened[1] = 1;
    Session* session = labels_token_session(header);
    const bool ok = handler(kScriptOpDescribe, session, &header, ScriptContext{}, 0) != 0;
    session_close(session);
    session_free(session);
    describe_walk() = DescribeWalk{};
    return ok;
}

// A command (token id, or an extended id carried by token 5 or 6) and its handler.
struct DescribedCommand {
    ScriptHandler handler;
    int16_t token;
    uint16_t aux;
    int32_t fixed_length; // 0: every tried length
};

std::vector<DescribedCommand> every_registered_command()
{
    std::vector<DescribedCommand> commands;
    for (int id = 1; id < kScriptTokenIdCount; ++id) {
        const ScriptTokenEntry* entry = script_token_entry(id);
        if (id == kExtended32BitToken || id == kExtended16BitToken || entry == nullptr ||
            entry->handler == nullptr)
            continue;
        for (uint16_t aux : {uint16_t(0), uint16_t(1)})
            commands.push_back({entry->handler, int16_t(id), aux, 0});
    }
    for (int id = 0; id < 166; ++id) {
        const ScriptExtendedEntry* entry = script_extended_entry(id);
        if (entry == nullptr || entry->handler == nullptr || (entry->flags & kExtendedReserved) != 0)
            continue;
        const bool wide = (entry->flags & kExtendedIs32Bit) != 0;
        commands.push_back(
            {entry->handler, wide ? kExtended32BitToken : kExtended16BitToken, uint16_t(id), wide ? 12 : 10});
    }
    return commands;
}

std::string command_name(const DescribedCommand& c, int32_t length)
{
    return "token " + std::to_string(c.token) + " aux " + std::to_string(c.aux) + " length " +
           std::to_string(length);
}

class ParamLabels : public testing::Test {
  protected:
    void SetUp() override
    {
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
        ASSERT_TRUE(script_init_handlers());
        clear_alert_log();
    }
    void TearDown() override
    {
        describe_walk() = DescribeWalk{};
        clear_alert_log();
        if (intl_ > 0)
            OktCloseResFile(intl_);
    }
    int16_t intl_ = 0;
};

// Every descriptor any registered command gives, over every length of its
// token, has a label; a row of choices also names each of its choices.
TEST_F(ParamLabels, EveryDescribedFieldOfEveryCommandHasALabel)
{
    std::set<int16_t> choice_labels_checked;
    int described_commands = 0;
    for (const DescribedCommand& command : every_registered_command()) {
        bool described = false;
        for (int32_t payload = 0; payload <= kLongestTriedPayload; payload += 2) {
            const int32_t length = kScriptTokenHeaderSize + payload;
            if (command.fixed_length != 0 && length != command.fixed_length)
                continue;
            (void)labels_describe(command.handler, ScriptToken{command.token, command.aux, length});
            for (const ParamDescriptor& d : g_labels_seen) {
                described = true;
                if (d.kind == kDescribeMenuChoice)
                    continue; // labelled by its menu's title, not by the list
                EXPECT_GT(d.label[0], 0)
                    << command_name(command, length) << " field at " << d.position << " kind " << d.kind;
                if (d.kind != kDescribeShort)
                    continue;
                for (int16_t value = 0; value < d.b; ++value) {
                    if (!choice_labels_checked.insert(int16_t(d.a + value)).second)
                        continue;
                    EXPECT_FALSE(param_label(int16_t(d.a + value)).empty())
                        << command_name(command, length) << " choice " << value << " of label " << d.a;
                }
            }
        }
        described_commands += described ? 1 : 0;
    }
    // The sweep reaches the commands (the brush parameters alone are over a hundred).
    EXPECT_GT(described_commands, 150);
}

// The labels the code names in its headers and tables, each a string.
TEST_F(ParamLabels, TheNamedLabelConstantsResolve)
{
    struct Named {
        const char* name;
        int16_t index;
    };
    std::vector<Named> named = {
        {"resize factor", kResizeFactorLabel},
        {"change file", kChangeFileLabel},
        {"overlay opacity", kColorOverlayOpacityParam},
        {"overlay model", kColorOverlayModelParam},
        {"brightness", kBrightnessParamLabel},
        {"contrast", kContrastParamLabel},
        {"mask colour", kColorMaskColorParam},
        {"mask invert", kColorMaskInvertParam},
        {"hue shift", kAdjustHueShiftParam},
        {"saturation", kAdjustSaturationParam},
        {"value", kAdjustValueParam},
        {"clone type", kExtendedCloneType},
        {"obey source selection", kExtendedObeySourceSelection},
        {"copy source selection", kExtendedCopySourceSelection},
        {"4-point tiling", kExtended4PointTiling},
    };
    for (int16_t i = 0; i < 6; ++i)
        named.push_back({"mask slider", int16_t(kColorMaskFirstSliderParam + i)});
    for (int16_t label : kSpotDescribeLabels)
        named.push_back({"spot colour", label});
    for (const BrushParamRow& row : brush_param_rows()) {
        const BrushParamDescriptor& d = row.descriptor;
        if (d.kind == ParamDescriptorKind::kMenuChoice)
            continue; // labelled by its menu's title
        named.push_back({row.keyword, d.label});
        if (d.kind == ParamDescriptorKind::kInteger)
            for (int16_t value = 1; value < d.display; ++value)
                named.push_back({row.keyword, int16_t(d.label + value)});
    }
    for (const Named& n : named)
        EXPECT_FALSE(param_label(n.index).empty()) << n.name << " (label " << n.index << ")";
}

// The first length at which a command's describe operation succeeds and
// says something, and the labels it gives in order.
std::vector<std::string> labels_of_command(int16_t token, uint16_t aux = 0)
{
    const ScriptTokenEntry* entry = script_token_entry(token);
    if (entry == nullptr || entry->handler == nullptr)
        return {};
    for (int32_t payload = 0; payload <= kLongestTriedPayload; payload += 2)
        if (labels_describe(entry->handler, ScriptToken{token, aux, kScriptTokenHeaderSize + payload}) &&
            !g_labels_seen.empty()) {
            std::vector<std::string> labels;
            for (const ParamDescriptor& d : g_labels_seen)
                labels.push_back(descriptor_label(d));
            return labels;
        }
    return {};
}

TEST_F(ParamLabels, CommandsShowTheirFieldsInOrder)
{
    using Labels = std::vector<std::string>;
    EXPECT_EQ(labels_of_command(67), (Labels{"Brightness", "Contrast"}));
    EXPECT_EQ(labels_of_command(79), (Labels{"Scale"}));
    EXPECT_EQ(labels_of_command(306), (Labels{"Edge", "Threshold", "Distance", "Hue", "Saturation",
                                              "Lightness", "Color 1", "Color 2"}));
    EXPECT_EQ(labels_of_command(25), (Labels{"Top", "Left", "Bottom", "Right"}));
}

// A row of choices shows the name of its value in place of its label: the
// rectangle selection's mode, then the combine ops of loading a selection.
TEST_F(ParamLabels, ChoiceRowsNameEachChoice)
{
    const ScriptTokenEntry* rectangle = script_token_entry(25);
    ASSERT_NE(rectangle, nullptr);
    ASSERT_TRUE(labels_describe(rectangle->handler, ScriptToken{25, 0, kScriptTokenHeaderSize + 10}));
    ASSERT_EQ(g_labels_seen.size(), 5u);
    const ParamDescriptor mode = g_labels_seen[4];
    ASSERT_EQ(mode.kind, kDescribeShort);
    ASSERT_EQ(mode.b, 3);
    EXPECT_EQ(param_label(mode.a), "Replace");
    EXPECT_EQ(param_label(int16_t(mode.a + 1)), "Add");
    EXPECT_EQ(param_label(int16_t(mode.a + 2)), "Subtract");

    // Loading a selection from the layer records the op alone.
    const char* const ops[kSelectionCombineOpCount] = {"Replace", "Add", "Subtract", "Intersect"};
    const ScriptTokenEntry* from_layer = script_token_entry(kTokenLoadSelectionFromLayer);
    ASSERT_NE(from_layer, nullptr);
    ASSERT_TRUE(labels_describe(from_layer->handler,
                                ScriptToken{kTokenLoadSelectionFromLayer, 0, kScriptTokenHeaderSize + 2}));
    ASSERT_EQ(g_labels_seen.size(), 1u);
    const ParamDescriptor op = g_labels_seen[0];
    ASSERT_EQ(op.kind, kDescribeShort);
    ASSERT_EQ(op.b, int16_t(kSelectionCombineOpCount));
    for (uint16_t i = 0; i < kSelectionCombineOpCount; ++i)
        EXPECT_EQ(param_label(int16_t(op.a + i)), ops[i]);
    // No label has index 0.
    EXPECT_TRUE(param_label(0).empty());
}

} // namespace

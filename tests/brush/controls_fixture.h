// tests/brush/controls_fixture.h: a brush-control test bench: palette probes
// bound to any state the test asks about, a recording target that collects
// every recorded token, pop-up menus installed by id, and a string-list file
// for the texts the controls read.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brushstate_services.h"
#include "brush/build_state.h"
#include "brush/variant_record.h"
#include "palettes/slider_object.h"
#include "platform/okt_menus.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "tests/support/temp_folder.h"
#include "toolkit/circular_list.h"

namespace controls_test {

// A palette object that remembers what the broadcasts told it. A slider, so
// that label texts reach it too.
class Probe : public slider_object {
  public:
    Probe() : slider_object(0, nullptr, nullptr, nullptr, nullptr) {}
    void SetEnabled(bool enable, bool draw_now) override
    {
        enabled = enable ? 1 : 0;
        last_draw_now = draw_now;
        ++calls;
    }
    void SetOnOff(bool on, bool draw_now) override
    {
        flag = on;
        last_draw_now = draw_now;
        ++calls;
    }
    void SetIndexValue(int16_t v, bool draw_now) override
    {
        value = v;
        last_draw_now = draw_now;
        ++calls;
    }
    void SetFixedValue(OktFixed v, bool draw_now) override
    {
        fixed = v;
        last_draw_now = draw_now;
        ++calls;
    }
    // The text is a counted string: its first byte is the length and the characters follow, with
    // no terminator to rely on.
    void SetText(const uint8_t* text, bool draw_now) override
    {
        shown_text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        last_draw_now = draw_now;
        ++calls;
    }
    void Redraw(bool draw_now) override
    {
        last_draw_now = draw_now;
        ++redraws;
    }
    // Labels are read from the base class's label_text, also a counted string, because no override
    // here intercepts them.
    std::string label() const
    {
        return std::string(reinterpret_cast<const char*>(label_text + 1), label_text[0]);
    }

    // The starting values mark what no broadcast has reached, so 0 in enabled means "told to
    // disable". last_draw_now has no such mark: false is also its starting value, so check it
    // together with a value or with calls.
    int enabled = -1; // -1: never told
    int flag = -1;
    int value = -1000;
    OktFixed fixed = -1;
    std::string shown_text;
    bool last_draw_now = false;
    int calls = 0;
    int redraws = 0;
};

// Collects what a recording target is handed.
class TokenSink : public SessionStream {
  public:
    // Bytes are copied and appended without looking for token boundaries; ControlsTest::recorded()
    // splits them later, so a token may arrive in several pieces.
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.insert(got.end(), bytes, bytes + count);
    }
    std::vector<uint8_t> got;
};

// One recorded token: its id, the parameter id (low byte of aux) and the
// value of a parameter token (16-bit for id 6, 32-bit otherwise).
struct Recorded {
    int16_t token;
    int16_t param;
    int32_t value;
    // Memberwise equality lets a test compare whole token lists in order; the stream operator
    // below gives googletest readable text when they differ.
    friend bool operator==(const Recorded&, const Recorded&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Recorded& r)
{
    return out << "{token " << r.token << ", param " << r.param << ", value " << r.value << "}";
}
// The token ids in these two helpers must agree with recorded(), which reads a 16-bit value for id
// 6 and a 32-bit value for the others.
inline Recorded param16(int16_t param, int32_t value)
{
    return {6, param, value};
}
inline Recorded param32(int16_t param, int32_t value)
{
    return {5, param, value};
}

// Gives each test a fresh variant, empty bindings and one live recording session whose output
// lands in sink_. TearDown puts back the shared variant and the auto-build setting, so a derived
// SetUp must call this one first.
class ControlsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        clear_state_bindings();
        session_list_reset();
        recording_state() = RecordingState{};
        net_recording_state() = NetRecordingState{};
        // The copy must be taken before the next line replaces the shared variant, since TearDown
        // restores from it.
        saved_variant_.Copy(current_variant);
        current_variant = BrushVariant{};
        // A small round dab that builds, so that a type change's build step succeeds.
        current_variant.radius = 10.0f;
        current_variant.min_radius_fraction = 1.0f;
        current_variant.radius_log = 1.1f;
        current_variant.thinness = 1.0f;
        current_variant.pen_type = kMethodOpacity;
        current_variant.profile = kProfileCusp;
        current_variant.liquid_ink_type = kInkPlusColor;
        current_variant.z_drawing_mask = kDrawToColor;
        // Every listed animator source is set to none through its member pointer, so no expression
        // input varies the dab that these tests build.
        for (uint8_t BrushVariant::*source :
             {&BrushVariant::radius_animator, &BrushVariant::angle_animator,
              &BrushVariant::feature_size_animator, &BrushVariant::flow_animator,
              &BrushVariant::jitter_animator, &BrushVariant::opacity_animator, &BrushVariant::grain_animator,
              &BrushVariant::graduation_animator, &BrushVariant::bleed_animator,
              &BrushVariant::resat_animator, &BrushVariant::depth_animator, &BrushVariant::rank1_animator,
              &BrushVariant::rank2_animator, &BrushVariant::rank3_animator, &BrushVariant::volume_animator})
            current_variant.*source = kExpressionNone;
        saved_auto_build_ = auto_build_brushes();

        target_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(target_, nullptr);
        target_->stream = &sink_;
        target_->flags = 0x0042; // open and recording
        // In a circular list, inserting after the head's previous link appends the session at the
        // end.
        list_insert_after(session_list()->previous, &target_->links);
    }
    void TearDown() override
    {
        // Unlink before freeing, or the session list would keep a link into freed memory.
        list_unlink(&target_->links);
        session_free(target_);
        // The bindings hold raw pointers to the probes, so nothing may broadcast between this line
        // and the next.
        probes_.clear();
        clear_state_bindings();
        for (int16_t id : menus_) {
            // The handle is fetched while the id still finds the menu; it is needed for disposal
            // after the menu has left the list.
            OktMenuHandle menu = OktGetMenuHandle(id);
            OktDeleteMenu(id);
            OktDisposeMenu(menu);
        }
        if (strings_ref_ > 0)
            OktCloseResFile(strings_ref_);
        auto_build_brushes() = saved_auto_build_;
        current_variant.Copy(saved_variant_);
        recording_state() = RecordingState{};
    }

    // The probe bound to the state (made and bound on first use).
    Probe& probe(int state)
    {
        // The first lookup creates an empty entry, which is then filled and bound; later calls
        // return the same probe without binding again. The probe is held by pointer, so its bound
        // address stays valid as the map grows.
        std::unique_ptr<Probe>& p = probes_[state];
        if (!p) {
            p = std::make_unique<Probe>();
            bind_state_object(true, state, p.get());
        }
        return *p;
    }
    // Binds probes to every state before the operation runs.
    void watch(std::initializer_list<int> states)
    {
        for (int s : states)
            probe(s);
    }

    // Every token recorded so far, in order.
    std::vector<Recorded> recorded() const
    {
        std::vector<Recorded> out;
        const std::vector<uint8_t>& b = sink_.got;
        // Neither reader checks bounds; the loop and its branches do so before each call.
        auto be16 = [&](size_t at) { return int16_t((b[at] << 8) | b[at + 1]); };
        auto be32 = [&](size_t at) {
            return int32_t((uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) |
                           (uint32_t(b[at + 2]) << 8) | b[at + 3]);
        };
        // A token is an 8-byte big-endian header (id, aux, length) followed by its value, and the
        // length counts the header too. For example 00 05 00 23 00 00 00 0C 00 00 10 00 becomes
        // {5, 35, 0x1000}, and the next token starts 12 bytes on.
        for (size_t at = 0; at + 8 <= b.size();) {
            const int16_t id = be16(at);
            const int16_t aux = be16(at + 2);
            const int32_t length = be32(at + 4);
            Recorded r{id, int16_t(aux & 0xFF), 0};
            if (id == 6 && at + 10 <= b.size())
                r.value = be16(at + 8);
            else if (length >= 12 && at + 12 <= b.size())
                r.value = be32(at + 8);
            out.push_back(r);
            // A length below the header size cannot lead to the next token, and zero would loop
            // forever, so parsing stops after keeping this one.
            if (length < 8)
                break;
            at += size_t(length);
        }
        return out;
    }

    // Installs a pop-up menu `id` with `count` items, all enabled.
    OktMenuHandle install_menu(int16_t id, int count)
    {
        OktMenuHandle menu = OktNewMenu(id, nullptr);
        EXPECT_NE(menu, nullptr);
        std::string items;
        for (int i = 1; i <= count; ++i)
            items += (i > 1 ? ";" : "") + std::string("item") + std::to_string(i);
        // The length must fit in one byte, so the joined text may hold at most 255 characters: 37
        // items take 249, and 38 would take 256.
        uint8_t counted[256] = {uint8_t(items.size())};
        std::copy(items.begin(), items.end(), counted + 1);
        OktAppendMenu(menu, counted);
        OktInsertMenu(menu, kOktHierMenu);
        menus_.push_back(id);
        return menu;
    }

    // Opens a resource file holding string lists: list id -> (item -> text).
    void use_strings(const std::map<int16_t, std::map<int, std::string>>& lists)
    {
        OktResFileModel model;
        for (const auto& [list, items] : lists) {
            // The map is sorted, so its last key is the highest item number and therefore the
            // string count.
            const int count = items.empty() ? 0 : items.rbegin()->first;
            OktResItem r;
            r.type = OktFourCC("STR#");
            r.id = list;
            // The list opens with a 16-bit big-endian count: 315 strings give the bytes 01 3B.
            r.data = {uint8_t(count >> 8), uint8_t(count)};
            // Items are found by position, counted from 1, so gaps must be filled with empty
            // strings: a list with only items 79 and 80 is written as 78 empty strings and two
            // texts. Each text has a one-byte length, so it may not exceed 255 bytes.
            for (int i = 1; i <= count; ++i) {
                const auto found = items.find(i);
                const std::string text = found == items.end() ? std::string() : found->second;
                r.data.push_back(uint8_t(text.size()));
                r.data.insert(r.data.end(), text.begin(), text.end());
            }
            model.items.push_back(std::move(r));
        }
        std::vector<uint8_t> bytes;
        ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / "strings.rsr", bytes.data(), bytes.size()));
        // Only one reference is kept for TearDown to close, so call this once per test.
        strings_ref_ = OktOpenResFile((dir_ / "strings.rsr").c_str(), kOktResReadOnly);
        ASSERT_GT(strings_ref_, 0);
    }

    std::map<int, std::unique_ptr<Probe>> probes_;
    TokenSink sink_;
    Session* target_ = nullptr;
    std::vector<int16_t> menus_;
    TempFolder dir_;
    int16_t strings_ref_ = 0;
    BrushVariant saved_variant_;
    uint8_t saved_auto_build_ = 0;
};

} // namespace controls_test

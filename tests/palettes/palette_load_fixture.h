// tests/palettes/palette_load_fixture.h: compiled palette streams written
// field by field as the stored layout gives them, and a test that frees
// every palette it loaded.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace palette_load_fixture {

// Big-endian fields appended in order.
struct Stream {
    std::vector<uint8_t> bytes;

    void u8(uint8_t v) { bytes.push_back(v); }
    void s16(int16_t v)
    {
        u8(uint8_t(uint16_t(v) >> 8));
        u8(uint8_t(v));
    }
    void u32(uint32_t v)
    {
        s16(int16_t(v >> 16));
        s16(int16_t(v & 0xFFFF));
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void rect(int16_t top, int16_t left, int16_t bottom, int16_t right)
    {
        for (int16_t v : {top, left, bottom, right})
            s16(v);
    }
    // A counted string in a field of `field` bytes; `length` overrides the
    // length byte (to store one beyond the field).
    void counted(const std::string& text, size_t field, int length = -1)
    {
        const size_t start = bytes.size();
        u8(uint8_t(length >= 0 ? length : int(text.size())));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.resize(start + field, 0);
    }
};

struct Header {
    int16_t number = 1;
    int16_t objects = 0, states = 0, groups = 0;
    int16_t current_state = 0;
    std::string name = "Test";
    int name_length = -1;
    int16_t closed_width = 0, width = 100, closed_height = 0, height = 50;
    uint8_t closed = 0;
};

inline void put_header(Stream& s, const Header& h)
{
    s.zeros(8);
    s.s16(h.number);
    s.u8(1); // modified: the reader clears it
    s.u8(0xAB);
    s.u8(0xCD);
    s.u8(0);
    s.u8(h.closed);
    s.u8(0);
    s.s16(0);
    s.u32(0xFFFFFFFF); // palette flags: the reader sets 0
    s.zeros(12);
    s.s16(h.objects);
    s.zeros(8);
    s.s16(h.states);
    s.zeros(8);
    s.s16(h.groups);
    s.s16(h.current_state);
    s.zeros(8);
    s.counted(h.name, 60, h.name_length);
    s.zeros(4);
    s.s16(h.closed_width);
    s.s16(h.width);
    s.s16(h.closed_height);
    s.s16(h.height);
    s.zeros(6);
    s.s16(-1);
}

inline void put_group(Stream& s, int16_t selected, int16_t first, int16_t count, uint16_t flags,
                      int16_t number, const std::string& command)
{
    s.zeros(8);
    s.s16(selected);
    s.s16(first);
    s.s16(count);
    s.s16(int16_t(flags));
    s.u32(0x12345678); // the selected member: the reader clears it
    s.u32(0);
    s.s16(number);
    s.counted(command, 64);
    s.counted("", 64);
}

struct State {
    int16_t number = 1;
    int16_t groups = 0, objects = 0;
    std::string name = "State";
    int16_t width = 100, closed_height = 0, height = 50;
};

inline void put_state(Stream& s, const State& st)
{
    s.zeros(8);
    s.s16(st.number);
    s.zeros(8);
    s.s16(st.groups);
    s.zeros(12);
    s.s16(st.objects);
    s.zeros(4);
    s.counted(st.name, 64);
    s.s16(0);
    s.s16(st.width);
    s.s16(st.closed_height);
    s.s16(st.height);
    s.zeros(6);
    s.u8(1); // closed: the reader clears it
    s.u8(0);
    s.s16(0);
}

// An object header of `type` with `payload` zero bytes after it.
inline void put_object(Stream& s, int16_t id, int16_t type, uint32_t flags, int16_t state, int16_t link_key,
                       OktRect bounds, const std::string& name, size_t payload)
{
    s.s16(id);
    s.s16(type);
    s.u32(flags);
    s.s16(state);
    s.s16(link_key);
    for (int i = 0; i < 2; ++i)
        s.rect(bounds.top, bounds.left, bounds.bottom, bounds.right);
    s.zeros(16);
    s.counted(name, 32);
    s.zeros(payload);
}

// Frees every palette a test loaded and checks what it said.
class PaletteLoadTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // The program makes the window record list at start; tests that
        // attach palette window records need it too.
        if (window_object_list.next == nullptr)
            window_object_list_init();
        saved_interface_ = interface_res_file;
        interface_res_file = kFile;
        clear_alert_log();
    }
    void TearDown() override
    {
        while (!g_palette_list.list_empty())
            free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
        g_palette_window_table.clear();
        interface_res_file = saved_interface_;
    }
    PaletteRecord* Load(const Stream& s, int16_t file = kFile)
    {
        return load_palette_from_bytes(s.bytes.data(), s.bytes.size(), file);
    }
    // How many times message `index` of string list 1 was asked for.
    static int Messages(int16_t index)
    {
        int n = 0;
        for (const AlertLogEntry& entry : alert_log())
            if (entry.list == kGeneralMessagesList && entry.index == index)
                ++n;
        return n;
    }

    static constexpr int16_t kFile = 77;
    int16_t saved_interface_ = 0;
};

// A resource file of the test's own in a temporary folder: resources are
// added read-write, then it is opened with the permission a test asks for.
class TestResFile {
  public:
    TestResFile()
    {
        spec_.volume = scope_.volume();
        spec_.parID = scope_.dir();
        std::memcpy(spec_.name, Counted("Palettes.rsr"), 13);
        OktFSpCreateResFile(&spec_, kOktCreatorProgram, 0, 0);
        ref_ = OktFSpOpenResFile(&spec_, kOktResReadWrite);
    }
    ~TestResFile() { Close(); }
    TestResFile(const TestResFile&) = delete;
    TestResFile& operator=(const TestResFile&) = delete;

    bool ok() const { return scope_.ok(); }
    int16_t Ref() const { return ref_; }
    std::string Path() const { return folder_.path() + "/Palettes.rsr"; }
    void Add(OktResType type, int16_t id, const std::vector<uint8_t>& bytes, const char* name = "")
    {
        OktUseResFile(ref_);
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        OktAddResource(h, type, id, Counted(name));
        OktWriteResource(h);
    }
    // Writes what changed and opens the file again with `permission`.
    void Reopen(int8_t permission)
    {
        Close();
        ref_ = OktFSpOpenResFile(&spec_, permission);
    }
    void Close()
    {
        if (ref_ > 0)
            OktCloseResFile(ref_);
        ref_ = -1;
    }
    // The data of (type, id) as the file holds them; `found` false when none.
    std::vector<uint8_t> Stored(OktResType type, int16_t id, bool* found = nullptr, uint8_t* name = nullptr)
    {
        Reopen(kOktResReadOnly);
        OktUseResFile(ref_);
        OktHandle h = OktGet1Resource(type, id);
        if (found != nullptr)
            *found = h != nullptr;
        if (h == nullptr)
            return {};
        if (name != nullptr) {
            int16_t got_id = 0;
            OktResType got_type = 0;
            OktGetResInfo(h, &got_id, &got_type, name);
        }
        const auto* data = reinterpret_cast<const uint8_t*>(*h);
        std::vector<uint8_t> bytes(data, data + OktSizeResource(h));
        OktReleaseResource(h);
        return bytes;
    }

  private:
    TempFolder folder_;
    DefaultFolderScope scope_{folder_.path()};
    OktFileSpec spec_;
    int16_t ref_ = -1;
};

} // namespace palette_load_fixture

// tests/palettes/palette_compiler_fixture.h: a document whose layers the
// palette compiler builds from, the program's resources open (the
// interface resource file current), and every palette freed afterwards.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_compiler.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"
#include "tests/fileio/document_file_fixture.h"

namespace palette_compiler_fixture {

using Bytes = std::vector<uint8_t>;

// A counted string of a C string.
struct Pstr {
    explicit Pstr(const std::string& text)
    {
        bytes.push_back(uint8_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    const uint8_t* get() const { return bytes.data(); }
    Bytes bytes;
};

inline int be16_at(const Bytes& b, size_t at)
{
    return int16_t(uint16_t(b[at] << 8 | b[at + 1]));
}

inline int le16_at(const Bytes& b, size_t at)
{
    return int16_t(uint16_t(b[at + 1] << 8 | b[at]));
}

class PaletteCompilerTest : public DocumentFileTest {
  protected:
    void SetUp() override
    {
        DocumentFileTest::SetUp();
        if (window_object_list.next == nullptr)
            window_object_list_init();
        saved_interface_ = interface_res_file;
        interface_res_file = OktCurResFile(); // Lumarti8.rsr, opened last
        // Without the localized library there is no alert to wait for: the
        // messages are only logged, which the tests read.
        const int16_t intl = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        if (intl > 0 && intl != interface_res_file)
            OktCloseResFile(intl);
        OktUseResFile(interface_res_file);
        document_ = make_document(200, 300);
    }
    void TearDown() override
    {
        while (!g_palette_list.list_empty())
            free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
        g_palette_window_table.clear();
        interface_res_file = saved_interface_;
        DocumentFileTest::TearDown();
    }

    // An image layer of the document over `rect` holding a pattern.
    FloaterRecord* Layer(OktRect rect, const char* name = "layer", uint32_t seed = 1)
    {
        return add_image(document_, rect, name, seed);
    }
    // A palette named `name` of number `number` sized to a 40 x 120 layer.
    PaletteRecord* Palette(const char* name, int16_t number, int16_t state = 0)
    {
        return get_or_make_compiled_palette(Pstr(name).get(), Layer({0, 0, 40, 120}, name), number, state, 0,
                                            false);
    }
    // How many texts equal `text` were shown.
    static int Shown(const std::string& text)
    {
        int n = 0;
        for (const AlertLogEntry& entry : alert_log())
            if (entry.text == text)
                ++n;
        return n;
    }

    DocumentRecord* document_ = nullptr;
    int16_t saved_interface_ = 0;
};

} // namespace palette_compiler_fixture

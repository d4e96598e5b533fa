// fuzz/x11_selection_data_fuzz.cpp: what another program hands over through
// X11 selections: the CLIPBOARD's UTF8_STRING text as a paste takes it, and
// the text/uri-list of a drop as the dropped files' names.
//
// Pasted text is the system-set form of the UTF-8 with its terminator, the
// size asked first the size filled; text that came over exactly exports
// back to the same UTF-8 and imports the same again. A drop holds every
// file path of the list, each named in the system set, terminated within
// the room given and never longer than it.
//
// Input: byte 0 (even: the clipboard's text; odd: a dropped list), then the
// data as the other program sent them.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/backend/x11_dnd.h"
#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "platform/okt_native.h"
#include "platform/okt_resources.h"
#include "platform/plat_codepage.h"
#include "shell/clipboard_exchange.h"

namespace {

constexpr uint32_t kText = OktFourCC("TEXT");
// The frame window's room for a dropped name, and a small room that cuts.
constexpr int32_t kNameRooms[] = {4097, 8};

// The pasted text as the scrap takes it; empty when nothing was taken.
std::string pasted_text()
{
    int32_t sized = 0;
    const uint8_t found = clipboard_import(kClipFormatText, nullptr, kText, &sized);
    OktHandle h = OktNewHandle(0);
    fuzz_check(h != nullptr, "a handle");
    int32_t filled = 0;
    const uint8_t taken = clipboard_import(kClipFormatText, h, kText, &filled);
    fuzz_check(found == taken && sized == filled, "the size asked first is the size filled");
    std::string text;
    if (taken) {
        fuzz_check(OktGetHandleSize(h) >= filled + 1 && (*h)[filled] == 0, "the text is terminated");
        text.assign(*h, size_t(filled));
    }
    OktDisposeHandle(h);
    return text;
}

void check_paste(std::string_view utf8)
{
    OktBackend& backend = OktCurrentBackend();
    backend.clipboard_write({{OktClipKind::Text, std::vector<uint8_t>(utf8.begin(), utf8.end())}});
    bool exact = true;
    const std::string expected = plat_utf8_to_system(utf8, &exact);
    const std::string text = pasted_text();
    fuzz_check(text == expected, "the paste is the text in the system set");
    const auto length = int32_t(text.size());
    if (exact && text.find('\0') == std::string::npos) {
        fuzz_check(clipboard_export(kText, text.c_str(), &length) == 1, "text that came over exports");
        std::vector<uint8_t> offered;
        fuzz_check(backend.clipboard_read(OktClipKind::Text, offered), "the export is on the clipboard");
        fuzz_check(std::string_view(reinterpret_cast<const char*>(offered.data()), offered.size()) == utf8,
                   "exact text exports to the same UTF-8");
        fuzz_check(pasted_text() == text, "and imports the same");
    }
    backend.clipboard_write({});
}

void check_drop(std::string_view list)
{
    const std::vector<std::string> paths = OktX11FilePathsOfUriList(list, "thishost");
    OktDropHandle drop = OktNewDrop(paths);
    fuzz_check(OktDropCount(drop) == int32_t(paths.size()), "the drop holds every path");
    for (int32_t room : kNameRooms) {
        std::vector<char> name(size_t(room) + 1, '\x7f');
        for (int32_t i = 0; i < OktDropCount(drop); ++i) {
            const int32_t length = OktDropName(drop, i, name.data(), room);
            bool exact = true;
            const std::string system = plat_utf8_to_system(paths[size_t(i)], &exact);
            fuzz_check(length >= 0 && length < room && name[size_t(length)] == 0,
                       "a name ends within its room");
            fuzz_check(std::memcmp(name.data(), system.data(), size_t(length)) == 0 &&
                           size_t(length) == std::min(system.size(), size_t(room) - 1),
                       "a name is its path in the system set, cut to the room");
            fuzz_check(name[size_t(room)] == '\x7f', "nothing is written past the room");
        }
    }
    fuzz_check(OktDropName(drop, int32_t(paths.size()), nullptr, 0) == 0, "no name past the last");
    OktDropFinish(drop);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0)
        check_paste(rest);
    else
        check_drop(rest);
    return 0;
}

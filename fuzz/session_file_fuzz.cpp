// fuzz/session_file_fuzz.cpp: the session file's index checks and the
// reading, writing and deleting of entries over damaged files.
//
// Input: patches over a real file of 5 blocks (two entries across blocks,
// one icon page). Byte 0 picks the file's length (in 4 KB steps, 0 keeps it
// whole); then each patch is a 16-bit word (the offset / 2), a count byte
// and that many bytes. A file that opens is listed, read, changed and closed,
// and must then open again: nothing this code writes may break the index.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "script/session_file.h"

namespace {

std::vector<uint8_t> make_base()
{
    // The process's folder is the default folder once its path is known.
    const std::string path = fuzz_folder_path("base");
    const uint8_t* name = reinterpret_cast<const uint8_t*>("\x04"
                                                           "base");
    fuzz_check(session_file_create(name, 0, 0), "the base file is made");
    SessionFile* f = session_file_open(name, 0, 0, kOktPermReadWrite);
    fuzz_check(f != nullptr, "the base file opens");
    std::vector<uint8_t> data(90000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + i / 251);
    for (int32_t length : {90000, 300}) {
        SessionFileStream s;
        fuzz_check(session_file_bind_session(&s, f) && session_file_new_entry(f, &s) &&
                       session_file_write(&s, data.data(), length, false),
                   "the base entries are written");
        session_file_end(&s, true);
    }
    fuzz_check(session_file_prepare_entry(f, 1, SessionIcon{}), "the base icon is stored");
    fuzz_check(session_file_close(f), "the base file closes");
    FILE* in = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes(5 * 65536);
    const size_t got = in ? std::fread(bytes.data(), 1, bytes.size(), in) : 0;
    if (in)
        std::fclose(in);
    bytes.resize(got);
    return bytes;
}

void exercise(SessionFile* f)
{
    std::vector<uint8_t> sink(5000);
    for (int16_t n = 0; n < session_file_used_count(f); ++n) {
        const int16_t index = session_file_nth_used_entry(f, n);
        SessionFileStream s;
        if (!session_file_bind_session(&s, f))
            return;
        if (session_file_open_entry(f, &s, index, nullptr)) {
            int32_t total = 0;
            while (session_file_read(&s, sink.data(), 5000))
                total += 5000;
            fuzz_check(total <= session_file_entry_size(f, index), "no more is read than the entry holds");
            (void)session_file_seek(&s, session_file_entry_size(f, index) / 2);
            (void)session_file_read_direct(&s, sink.data(), 5000);
        }
        session_file_end(&s, false);
        SessionIcon icon;
        (void)session_file_read_entry(f, index, &icon);
    }
    SessionFileStream w;
    if (session_file_bind_session(&w, f) && session_file_new_entry(f, &w)) {
        std::vector<uint8_t> data(70000, 0x5A);
        (void)session_file_write(&w, data.data(), 70000, false);
        (void)session_file_prepare_entry(f, w.entry, SessionIcon{});
    }
    session_file_end(&w, true);
    if (session_file_used_count(f) > 0)
        (void)session_file_delete_entry(f, session_file_nth_used_entry(f, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> base = make_base();
    FuzzInput in(data, size);
    std::vector<uint8_t> file = base;
    if (const uint8_t cut = in.Byte(); cut != 0)
        file.resize(std::min(file.size(), size_t(cut - 1) * 4096));
    while (in.RestSize() > 0) {
        const size_t at = size_t(in.Word()) * 2;
        const uint8_t count = in.Byte();
        for (size_t i = 0; i < count; ++i) {
            const uint8_t value = in.Byte();
            if (at + i < file.size())
                file[at + i] = value;
        }
    }
    const FuzzFile disk(file.data(), file.size());
    SessionFile* f = session_file_open(disk.Name(), 0, 0, kOktPermReadWrite);
    if (!f)
        return 0;
    exercise(f);
    session_file_close(f);
    SessionFile* again = session_file_open(disk.Name(), 0, 0, kOktPermRead);
    fuzz_check(again != nullptr, "a file this code changed opens again");
    session_file_close(again);
    return 0;
}

// fuzz/handed_files_fuzz.cpp: the hand-off message a later copy of the
// program sends the running one, read as the listener reads it from the
// socket and then decoded. The reader takes a prefix of what was sent and
// never more than the bounds allow; a whole message it takes is all of a
// message that decodes, and what decodes encodes back to the same bytes.
//
// Input: the bytes as another process wrote them to the socket.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "shell/single_instance.h"

namespace {

// The names a decoded message gives are names of files.
void check_names(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        fuzz_check(!name.empty() && name.size() <= kMaxHandedName, "a handed name is 1 to 4095 bytes");
        fuzz_check(name.find('\0') == std::string::npos, "a handed name holds no NUL");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t taken = 0;
    const std::vector<uint8_t> message = read_handed_message([&](uint8_t* out, size_t n) {
        if (n > size - taken)
            return false;
        std::memcpy(out, data + taken, n);
        taken += n;
        return true;
    });
    fuzz_check(message.size() <= kMaxHandedBytes, "a message read stays within the byte bound");
    fuzz_check(message.size() <= size && std::equal(message.begin(), message.end(), data),
               "the message read is the front of what was sent");

    std::vector<std::string> names;
    if (decode_handed_files(message.data(), message.size(), names)) {
        check_names(names);
        fuzz_check(encode_handed_files(names) == message, "a decoded message encodes to the same bytes");
    }

    // Sent as a whole, a message that decodes is exactly what the reader takes.
    std::vector<std::string> whole;
    if (decode_handed_files(data, size, whole)) {
        check_names(whole);
        fuzz_check(message.size() == size && whole == names, "the reader takes a whole message as it is");
    }
    return 0;
}

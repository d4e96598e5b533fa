// tests/support/command_output.h: a shell command run for its standard
// output, as the tests run the peer tools.
#pragma once
#include <cstdio>
#include <string>
#include <utility>

// Runs `command` in the shell and reads all it writes on standard output
// into `output` (a std::string or a std::vector<uint8_t>; null: read and
// dropped), whatever its exit status. True when it ran and ended with
// status 0; false, `output` left alone, when it could not be started.
template <typename Bytes> bool run_command(const std::string& command, Bytes* output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    Bytes read;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        read.insert(read.end(), buffer, buffer + n);
    const int status = pclose(pipe);
    if (output != nullptr)
        *output = std::move(read);
    return status == 0;
}

// tests/app/fake_opener.h: a desktop opener of the test's own, found first
// on the program's PATH as "xdg-open": it writes down what it was started
// with (the argument count, then each argument on a line), so that a test
// sees what the program handed to the desktop and that nothing else ran.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_fixture.h"

namespace program_test {

class FakeOpener {
  public:
    // Makes the opener in `folder`/bin.
    explicit FakeOpener(const std::string& folder) : bin_(folder + "/bin"), log_(folder + "/opened.txt")
    {
        std::filesystem::create_directories(bin_);
        const std::string script = bin_ + "/xdg-open";
        std::ofstream out(script);
        out << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } >> '" << log_ << "'\n";
        out.close();
        chmod(script.c_str(), 0755);
    }
    // `environment` with the opener's folder first on PATH.
    std::vector<std::string> on_path(std::vector<std::string> environment) const
    {
        std::string path = "/usr/bin:/bin";
        for (auto it = environment.begin(); it != environment.end(); ++it)
            if (it->rfind("PATH=", 0) == 0) {
                path = it->substr(5);
                environment.erase(it);
                break;
            }
        environment.push_back("PATH=" + bin_ + ":" + path);
        return environment;
    }
    // Everything the opener was started with so far.
    std::string opened() const { return read_text(log_); }
    // Waits until the opener was started `count` times in all.
    bool wait_for(size_t count, double seconds = 10) const
    {
        return wait_until([&] { return starts() >= count; }, seconds);
    }
    // How often the opener was started.
    size_t starts() const
    {
        std::ifstream in(log_);
        size_t n = 0;
        for (std::string line; std::getline(in, line);) {
            size_t arguments = 0;
            try {
                arguments = std::stoul(line);
            } catch (...) {
                return n;
            }
            for (size_t i = 0; i < arguments && std::getline(in, line); ++i) {
            }
            ++n;
        }
        return n;
    }

    // The arguments of each start, in order; a start with other than one
    // argument gives an empty text.
    std::vector<std::string> single_arguments() const
    {
        std::vector<std::string> out;
        std::ifstream in(log_);
        for (std::string count, argument; std::getline(in, count);) {
            const size_t n = count == "1" ? 1 : count == "0" ? 0 : 2;
            std::string joined;
            for (size_t i = 0; i < n && std::getline(in, argument); ++i)
                joined = argument;
            out.push_back(n == 1 ? joined : std::string());
            if (n > 1)
                break; // the rest of the log cannot be read in step
        }
        return out;
    }

  private:
    std::string bin_, log_;
};

} // namespace program_test

// tests/support/sane_test_device.h: SANE's own "test" backend as a scanner,
// enabled through a private configuration folder for one test, and the
// image SANE's scanimage (the peer tool) reads from it with the same
// settings, as the reference our acquisition must reproduce.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/okt_twain.h"
#include "tests/support/command_output.h"
#include "tests/support/temp_folder.h"

// A portable any-map as scanimage writes it: P5 grey or P6 RGB, 8 bits.
struct PortableMap {
    int channels = 0, width = 0, height = 0;
    std::vector<uint8_t> bytes;
    bool ok() const
    {
        return channels > 0 && bytes.size() == size_t(width) * size_t(height) * size_t(channels);
    }
};

inline PortableMap parse_portable_map(const std::vector<uint8_t>& file)
{
    PortableMap map;
    size_t at = 0;
    auto token = [&]() {
        std::string text;
        while (at < file.size()) {
            const char c = char(file[at]);
            if (c == '#') {
                while (at < file.size() && file[at] != '\n')
                    ++at;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++at;
                if (!text.empty())
                    return text;
            } else {
                text += c;
                ++at;
            }
        }
        return text;
    };
    const std::string magic = token();
    map.channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
    map.width = std::atoi(token().c_str());
    map.height = std::atoi(token().c_str());
    if (token() != "255")
        map.channels = 0;
    if (at <= file.size())
        map.bytes.assign(file.begin() + long(at), file.end());
    return map;
}

// While it lives, SANE finds only the test backend, with `devices` devices
// set up by the given lines of its configuration (mode, picture, size...);
// with none, no backend at all (the test backend itself cannot be set up
// with no device). SANE reads where its configuration lives once a process,
// so every device of a test executable is one folder, rewritten.
class SaneTestDevice {
  public:
    explicit SaneTestDevice(const std::string& settings, int devices = 1)
    {
        setenv("SANE_CONFIG_DIR", folder().c_str(), 1);
        std::ofstream(folder() + "/dll.conf") << (devices > 0 ? "test\n" : "");
        std::ofstream(folder() + "/test.conf")
            << "number_of_devices " << devices << "\ndepth 8\nresolution 50.0\nbr_x 20.0\nbr_y 10.0\n"
            << settings;
    }
    // The program was built with SANE as its source manager, and scanimage
    // is installed. Why not, when not.
    static std::string missing()
    {
        plat_twain_set_manager_for_testing(nullptr);
        if (plat_twain_load_manager() != &DSM_Entry)
            return "built without SANE (Debian libsane-dev)";
        std::string out;
        if (!run_command("command -v scanimage >/dev/null 2>&1 && echo yes", &out) || out != "yes\n")
            return "scanimage (Debian sane-utils) is not installed";
        return {};
    }
    // What scanimage reads from the device in `mode` ("Color", "Gray").
    // The test backend's reader thread now and then deadlocks in its exit
    // (a busy machine makes it likelier), so a scan that has not ended in
    // 20 seconds is stopped and the scan asked for again.
    PortableMap reference(const std::string& mode) const
    {
        const std::string command = "SANE_CONFIG_DIR='" + folder() +
                                    "' timeout -s KILL 20 scanimage -d test:0 --format=pnm --mode " + mode +
                                    " 2>/dev/null";
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<uint8_t> file;
            if (run_command(command, &file))
                return parse_portable_map(file);
        }
        return {};
    }

    // The configuration folder, for a program started with it.
    const std::string& config_folder() const { return folder(); }

  private:
    static const std::string& folder()
    {
        static TempFolder kept; // removed at the end of the executable
        return kept.path();
    }
};

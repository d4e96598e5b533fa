// tests/support/runtime_files.h: the files the build lays out beside the
// program, as a fresh install has them, for tests that start the program or
// its start-up in a copy of the runtime folder.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The regular files of `folder` that the build ships: not the program
// itself, nor the user's files a run by hand leaves beside it (its
// preferences, its scripts and its custom palettes), which would change what
// a fresh start sees.
inline std::vector<std::filesystem::path> shipped_runtime_files(const std::filesystem::path& folder)
{
    static const std::set<std::string> kNotShipped = {"lumarti8", "Lumarti8 Prefs.rsr",
                                                      "Lumarti8 Scripts.ssd", "CustomPalettes.pal"};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && !kNotShipped.count(entry.path().filename().string()))
            files.push_back(entry.path());
    return files;
}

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

// Copies the brushes folder the build ships from `folder` into `to`, without
// what a run by hand may have left in it: the pre-built brush cache, the
// user's changed copies ("c_" files) and the previews the selectors write.
// A run also rewrites the category data (the variant each category
// remembers), so the definitions and category data come from the sources.
inline void copy_shipped_brushes(const std::filesystem::path& folder, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    const fs::path brushes = folder / "Brushes";
#ifdef LUMARTI_BRUSHES_SOURCE_DIR
    const fs::path sources = LUMARTI_BRUSHES_SOURCE_DIR;
#else
    const fs::path sources;
#endif
    if (!fs::is_directory(brushes))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(brushes)) {
        const fs::path relative = fs::relative(entry.path(), folder);
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (entry.is_directory()) {
            fs::create_directories(to / relative);
        } else if (name != "Pre-Built Brush File" && name.rfind("c_", 0) != 0 && extension != ".nib" &&
                   extension != ".stk") {
            const fs::path source = sources / fs::relative(entry.path(), brushes);
            const bool from_sources = extension == ".xml" && !sources.empty() && fs::is_regular_file(source);
            fs::create_directories((to / relative).parent_path());
            fs::copy_file(from_sources ? source : entry.path(), to / relative,
                          fs::copy_options::overwrite_existing);
        }
    }
}

// tests/support/default_brushes.h: the brush library the build lays out
// beside the program, read as the tests see it: each category folder with
// its definitions, read by the brush definition reader, their problems kept.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "brush/variant_record.h"
#include "brush/variant_xml.h"

// The default library's folder in a runtime folder.
inline std::filesystem::path default_library_folder(const std::filesystem::path& runtime)
{
    return runtime / "Brushes" / "Lumarti8 Brushes";
}

// Collects what a read reports.
class CollectedProblems final : public BrushFileReporter {
  public:
    void Report(const std::string&, const BrushFileProblem& problem) override { list.push_back(problem); }
    std::vector<BrushFileProblem> list;
};

struct ShippedVariant {
    std::string category, name;
    std::string text;                       // the definition file's bytes
    BrushVariant record;                    // as the reader made it
    bool read = false;                      // the reader's answer
    std::vector<BrushFileProblem> problems; // what it reported
};

inline std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every definition of the library (not the category data, not changed
// copies), by category and name in byte order.
inline std::vector<ShippedVariant> shipped_variants(const std::filesystem::path& library)
{
    std::vector<ShippedVariant> variants;
    if (!std::filesystem::is_directory(library))
        return variants;
    for (const auto& category : std::filesystem::directory_iterator(library)) {
        if (!category.is_directory())
            continue;
        for (const auto& file : std::filesystem::directory_iterator(category.path())) {
            const std::string name = file.path().filename().string();
            if (file.path().extension() != ".xml" || name == "CategoryData.xml" || name.rfind("c_", 0) == 0)
                continue;
            ShippedVariant v;
            v.category = category.path().filename().string();
            v.name = file.path().stem().string();
            v.text = file_text(file.path());
            CollectedProblems problems;
            const auto* bytes = reinterpret_cast<const uint8_t*>(v.text.data());
            v.read = read_variant_xml_bytes(v.record, std::span<const uint8_t>(bytes, v.text.size()), name,
                                            problems);
            v.problems = problems.list;
            variants.push_back(std::move(v));
        }
    }
    std::sort(variants.begin(), variants.end(), [](const ShippedVariant& a, const ShippedVariant& b) {
        return a.category != b.category ? a.category < b.category : a.name < b.name;
    });
    return variants;
}

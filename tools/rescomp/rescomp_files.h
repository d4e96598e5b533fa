// tools/rescomp/rescomp_files.h: reading the files a build names.
#pragma once
#include <cstddef>
#include <string>

// Sources and pictures are small; anything larger is a mistake in the build.
constexpr size_t kMaxInputBytes = size_t(64) << 20;

// The whole regular file at `path` in `bytes`. False, with `reason`, for a
// file that cannot be opened or read, a folder or anything else that is not
// a regular file (never waited on), or a file larger than kMaxInputBytes.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& reason);

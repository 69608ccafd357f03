// The check of a file that a report or an export is written to, which the report dialog, the report's file
// output and the commands' --output all call: no output may land on one of the data folder's own files.
#pragma once

#include <filesystem>
#include <string_view>

#include "book/state/refusal.h"

namespace quorix {

// Refused ("FILE is one of the data folder's own files", FILE as the user gave it in `shown`) when writing
// to `path` would write one of the files the program keeps in the data folder `dir` (data/folder_files.h):
// the same file by device and inode when it exists, by its name in the folder when it does not yet.
Verdict check_output_file(const std::filesystem::path& dir, const std::filesystem::path& path,
                          std::string_view shown);

}  // namespace quorix

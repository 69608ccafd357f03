/*
 * Keeps output off the data folder's own files: nullopt lets a path through, and a refusal names
 * it as the user typed it.
 */
#include "book/reports/output_files.h"

#include <string>

#include "data/folder_files.h"

namespace quorix {

Verdict check_output_file(const std::filesystem::path& dir, const std::filesystem::path& path,
                          std::string_view shown) {
  if (!is_folder_file(dir, path)) return std::nullopt;
  std::string message(shown);
  message += " is one of the data folder's own files";
  return refuse_entry("file", message);
}

}  // namespace quorix

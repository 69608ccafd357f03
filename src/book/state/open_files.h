// Opening and closing the data: the settings file, then the six data files in their fixed order, each
// creating a missing file and rebuilding a damaged index, with a status line for each step.
#pragma once

#include <string>

#include "book/state/book.h"

namespace quorix {

struct DataFileInfo {
  FileId id;
  const char* rebuild_status;
  const char* create_status;
  const char* stop_prefix;
};

// In the order the files are opened.
inline constexpr DataFileInfo kDataFileTable[] = {
    {FileId::kSec, "Rebuilding SECURITY file", "Creating SECURITY file", "SECURITY: "},
    {FileId::kPrc, "Rebuilding PRC_HST file", "Creating PRC_HST file", "PRC_HST: "},
    {FileId::kOpn, "Rebuilding OPEN file", "Creating OPEN file", "OPEN: "},
    {FileId::kCls, "Rebuilding CLOSE file", "Creating CLOSE file", "CLOSE: "},
    {FileId::kDis, "Rebuilding DISTR file", "Creating DISTR file", "DISTR: "},
    {FileId::kBrk, "Rebuilding BROKER file", "Creating BROKER file", "BROKER: "},
};

const DataFileInfo& data_file_info(FileId id);

// Loads the settings into the book, creating the file with the defaults when it is missing; returns the
// version the file held before (four blanks when there was none). A file that cannot be read as ours stops,
// leaves the defaults in the book and the file as it was, and counts as the running version.
std::string OPEN_SET(Book& book);

// Opens everything; a file that cannot be opened stops with its prefix and stays closed. `status` hears
// each step. Returns the previous settings version, for the upgrade step.
std::string open_data(Book& book, const StatusLine& status = {});
void CLOSE_FILES(Book& book);

}  // namespace quorix

// The data folder opened for a command: no terminal, every stop kept as the command's error.
#pragma once

#include <filesystem>
#include <string>

#include "book/state/book.h"

namespace quorix::cli {

// Opens the folder's files into `book` as the start-up does (an interrupted logged transaction finished,
// the code tables built); the categories of "DCAT" securities are brought up to today only by a command
// that writes (migrate_for_writing, after its writes). Empty on success, else the reason, the files closed
// again.
std::string open_book(Book& book);

// The start-up's category migration, for a command that wrote.
bool migrate_for_writing(Book& book);

}  // namespace quorix::cli

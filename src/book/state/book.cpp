#include "book/state/book.h"

namespace quorix {

void PROGRAM_STOP(Book& book, const std::string& prefix, const std::string& text) {
  const std::string message = prefix + (text.empty() ? "NO REASON GIVEN" : text);
  book.stop(message);
}

bool write_group(Book& book, const std::string& prefix, const std::function<bool()>& body) {
  Bulk bulk(book.data().db());
  if (bulk.ok() && !body()) return false;
  if (std::string error = bulk.commit(); !error.empty()) {
    PROGRAM_STOP(book, prefix, error);
    return false;
  }
  return true;
}

}  // namespace quorix

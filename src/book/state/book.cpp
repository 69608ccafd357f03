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

Written written_by(Book& book, const std::function<bool()>& write) {
  // The stop handler is the book's for the time of the write: it keeps the message and passes it on, also
  // when the handler it passes it to unwinds.
  struct Restore {
    Book& book;
    StopHandler handler;
    ~Restore() { book.stop = std::move(handler); }
  } restore{book, book.stop};
  std::string stopped;
  book.stop = [&](const std::string& m) {
    stopped = m;
    restore.handler(m);
  };
  if (write()) return {};
  return Written{refuse_entry("", stopped.empty() ? "the write failed" : stopped)};
}

}  // namespace quorix

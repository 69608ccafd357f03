#include "book/state/tags.h"

namespace quorix {

void TAG_IT(Book& book, int64_t position) {
  if (book.tags.erase(position) == 0) book.tags.insert(position);
}

int IS_TAG(const Book& book, int64_t position) {
  return book.all_tagged || book.tags.contains(position) ? 1 : 0;
}

void CLEAR_TAGS(Book& book) {
  book.all_tagged = false;
  book.tags.clear();
}

int ANY_TAGS(const Book& book) {
  return book.all_tagged || !book.tags.empty() ? 1 : 0;
}

int ALL_TAGGED(const Book& book) {
  return book.all_tagged ? 1 : 0;
}

void TAG_ALL(Book& book) {
  book.all_tagged = true;
}

}  // namespace quorix

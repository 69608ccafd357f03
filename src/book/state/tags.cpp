/*
 * Keeps tagged positions in a set with the all-tagged switch beside it, so turning the switch on
 * loses no single tags.
 */
#include "book/state/tags.h"

namespace quorix {

void TAG_IT(Book& book, int64_t position) {
  // erase returns 0 when there was nothing to remove.
  if (book.tags.erase(position) == 0) book.tags.insert(position);
}

bool IS_TAG(const Book& book, int64_t position) {
  return book.all_tagged || book.tags.contains(position);
}

void CLEAR_TAGS(Book& book) {
  book.all_tagged = false;
  book.tags.clear();
}

bool ANY_TAGS(const Book& book) {
  return book.all_tagged || !book.tags.empty();
}

bool ALL_TAGGED(const Book& book) {
  return book.all_tagged;
}

void TAG_ALL(Book& book) {
  book.all_tagged = true;
}

}  // namespace quorix

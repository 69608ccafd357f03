// The tags: the program-wide choice of securities that the reports run for, as record positions of SEC,
// plus the switch that counts every security as tagged. Both start empty with the program.
#pragma once

#include <cstdint>

#include "book/state/book.h"

namespace quorix {

// Tags the security at `position`, or untags it when it is tagged.
void TAG_IT(Book& book, int64_t position);
// Whether the switch is on or the security is tagged.
bool IS_TAG(const Book& book, int64_t position);
// Switch off, no security tagged.
void CLEAR_TAGS(Book& book);
// Whether the switch is on or some security is tagged.
bool ANY_TAGS(const Book& book);
// The switch: whether every security counts as tagged.
bool ALL_TAGGED(const Book& book);
// Switch on; the tagged securities stay as they are.
void TAG_ALL(Book& book);

}  // namespace quorix

// Re-applies the price-history interval to the whole file after the interval setting changed.
#pragma once

#include "book/state/book.h"

namespace quorix {

// A shorter interval adds the prices of every open and closed lot under the new interval; a longer one thins
// each security's prices. Every write is one group: a failed write stops with "Price History: " and leaves
// the file as it was (false).
bool rebuild_history(Book& book, int old_interval, int new_interval);

}  // namespace quorix

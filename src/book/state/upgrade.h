// The one-time upgrade to the price history, run when the files open: due when the settings file was
// written by another version (or is new) and buy or sell records exist.
#pragma once

#include <cstdint>
#include <string>

#include "book/state/book.h"

namespace quorix {

bool upgrade_due(Book& book, const std::string& previous_version);

// In one logged transaction: the history interval saved in the settings, the price history built from the
// lots when `rebuild`, and "N" in every blank Tax Exempt (IRA). Failures stop with their prefix.
void apply_upgrade(Book& book, int16_t interval, bool rebuild);

}  // namespace quorix

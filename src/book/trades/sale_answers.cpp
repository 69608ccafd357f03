/*
 * Interprets two typed answers after trimming their end and folding them to upper case, so that
 * "st" counts as "ST".
 */
#include "book/trades/sale_answers.h"

#include <cctype>
#include <string>

#include "data/fixed_string.h"

namespace quorix {

namespace {

std::string upper(std::string_view s) {
  std::string u(trim_right(s));
  // toupper is undefined for a negative char, hence the unsigned cast.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

bool short_term_first(std::string_view entry) {
  return upper(entry) == "ST";
}

std::optional<bool> add_back_answer(std::string_view entry) {
  const std::string u = upper(entry);
  if (u == "Y") return true;
  if (u == "N") return false;
  return std::nullopt;
}

}  // namespace quorix

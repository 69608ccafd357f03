#include "book/trades/sale_answers.h"

#include <cctype>
#include <string>

#include "data/fixed_string.h"

namespace quorix {

namespace {

std::string upper(std::string_view s) {
  std::string u(trim_right(s));
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

int short_term_first(std::string_view entry) {
  return upper(entry) == "ST" ? 1 : 0;
}

std::optional<int> add_back_answer(std::string_view entry) {
  const std::string u = upper(entry);
  if (u == "Y") return 1;
  if (u == "N") return 0;
  return std::nullopt;
}

}  // namespace quorix

#include "income/brokers.h"
#include "ui/utf8.h"

namespace quorix {

namespace {

constexpr size_t kAddressWidth = 60;

// The line as the list and the report show it: cut to its 60 characters.
std::string fit(const std::string& line) {
  std::u32string chars = from_utf8(line);
  if (chars.size() <= kAddressWidth) return line;
  chars.resize(kAddressWidth);
  return to_utf8(chars);
}

}  // namespace

// The fields hold no trailing blanks, so joining them trims them.
std::string BRK_ADDR1(const BrkRec& brk) {
  if (brk.ADDRESS2.empty()) return brk.ADDRESS1.str();
  return fit(brk.ADDRESS1.str() + ", " + brk.ADDRESS2.str());
}

std::string BRK_ADDR2(const BrkRec& brk) {
  std::string line = brk.CITY.str();
  if (!brk.STATE.empty()) line += ", " + brk.STATE.str();
  if (!brk.ZIP.empty()) line += "  " + brk.ZIP.str();
  return fit(line);
}

}  // namespace quorix

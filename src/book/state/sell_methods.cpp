#include "book/state/sell_methods.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "book/state/types.h"

namespace quorix {

namespace {

struct MethodRow {
  std::string_view code;
  std::string_view description;
  uint8_t fund_only;
};

constexpr MethodRow kSellMethods[] = {
    {"FIFO", "First In / First Out", 0},
    {"LIFO", "Last In / Last Out", 0},
    {"MAX", "Max Gain / Min Loss", 0},
    {"MIN", "Min Gain / Max Loss", 0},
    {"SCAT", "Single Category", 1},
    {"DCAT", "Double Category", 1},
    {"ID", "Identify", 0},
};

}  // namespace

void BLD_SEL_METH(Book& book) {
  std::vector<SellMethod>& table = book.codes.sell_methods;
  table.clear();
  try {
    for (const MethodRow& r : kSellMethods)
      table.push_back(SellMethod{Str<4>(r.code), Str<20>(r.description), r.fund_only});
  } catch (const std::bad_alloc& e) {
    PROGRAM_STOP(book, "Sell Method Table : ", e.what());
  }
}

int GET_SEL_METH(Book& book, const Str<4>& code) {
  const std::vector<SellMethod>& table = book.codes.sell_methods;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].code == code) {
      book.codes.sell_method = table[i];
      return static_cast<int>(i);
    }
  }
  book.codes.sell_method = SellMethod{};
  return -1;
}

Verdict check_method_code(Book& book, const Str<4>& code) {
  if (GET_SEL_METH(book, code) >= 0) return {};
  return refuse_entry("method", "unknown sell method " + code.str());
}

Str<20> GET_SMT_DESC(Book& book, const Str<4>& code) {
  GET_SEL_METH(book, code);
  return book.codes.sell_method.description;
}

int CAT_METHOD(const Str<4>& code) {
  return code.view() == "SCAT" || code.view() == "DCAT" ? 1 : 0;
}

int CHK_METHOD(Book& book, const Str<4>& type, const Str<4>& code, const ShowMessage& show_error) {
  GET_SEL_METH(book, code);
  GET_SEC_TYPE(book, type);
  if (!IS_FUND(book.codes.sec_type.number) && book.codes.sell_method.fund_only) {
    show_error(kFundOnlyMessage);
    return 0;
  }
  return 1;
}

Verdict check_method_change(const SecRec& filed, const Str<4>& method) {
  if (method == filed.SELL_METHOD || !CAT_METHOD(filed.SELL_METHOD) || filed.DCAT_SEL_FLG == 0) return {};
  return refuse_entry("method", "Can't change sell method from category method.");
}

}  // namespace quorix

/*
 * Answers questions about sell methods from two sources. The constant kSellMethodTable serves the
 * lookups between a code and its kind, while the book's own copy, filled by BLD_SEL_METH, serves
 * those that take a Book. The latter report through the current entry, so each such lookup
 * replaces what an earlier one left there. The checks build on both and turn a failed test into a
 * Verdict.
 */
#include "book/state/sell_methods.h"

#include <new>
#include <vector>

#include "book/state/types.h"

namespace quorix {

std::optional<SellMethodKind> sell_method_kind(const Str<4>& code) {
  for (const SellMethodInfo& m : kSellMethodTable)
    if (code.view() == m.code) return m.kind;
  return std::nullopt;
}

const SellMethodInfo& method_info(SellMethodKind kind) {
  // Indexing by kind needs no search because the header's static_assert ties each row to its
  // kind's value: kDcat is 5 and finds the DCAT row.
  return kSellMethodTable[static_cast<size_t>(kind)];
}

Str<4> method_code(SellMethodKind kind) {
  return Str<4>(method_info(kind).code);
}

bool is_method(const Str<4>& code, SellMethodKind kind) {
  return code.view() == method_info(kind).code;
}

void BLD_SEL_METH(Book& book) {
  std::vector<SellMethod>& table = book.codes.sell_methods;
  table.clear();
  try {
    for (const SellMethodInfo& m : kSellMethodTable)
      table.push_back(SellMethod{Str<4>(m.code), Str<20>(m.description), m.fund_only});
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

bool CAT_METHOD(const Str<4>& code) {
  const std::optional<SellMethodKind> kind = sell_method_kind(code);
  return kind && method_info(*kind).category;
}

bool CHK_METHOD(Book& book, const Str<4>& type, const Str<4>& code, const ShowMessage& show_error) {
  GET_SEL_METH(book, code);
  GET_SEC_TYPE(book, type);
  if (!IS_FUND(book.codes.sec_type.number) && book.codes.sell_method.fund_only) {
    show_error(kFundOnlyMessage);
    return false;
  }
  return true;
}

Verdict check_method_for_type(Book& book, const Str<4>& type, const Str<4>& code) {
  std::string refused;
  if (CHK_METHOD(book, type, code, [&refused](const std::string& m) { refused = m; })) return {};
  return refuse_entry("method", refused);
}

Verdict check_method_change(const SecRec& filed, const Str<4>& method) {
  // A refusal needs all three: a different method, a filed category method and a nonzero
  // DCAT_SEL_FLG. Going from SCAT to DCAT with the flag set is therefore refused too.
  if (method == filed.SELL_METHOD || !CAT_METHOD(filed.SELL_METHOD) || filed.DCAT_SEL_FLG == 0) return {};
  return refuse_entry("method", "Can't change sell method from category method.");
}

}  // namespace quorix

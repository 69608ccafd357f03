// The sell methods: one table of what each method is (its stored code, description, whether only funds may
// use it, whether it costs by category), the method a stored code names, and the sell-method table in the
// book's code tables with its lookups. A lookup leaves the entry found as the table's current entry
// (codes.sell_method) and returns its index, or clears the current entry and returns -1.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "book/state/book.h"
#include "book/state/refusal.h"
#include "data/fixed_string.h"

namespace quorix {

enum class SellMethodKind : uint8_t { kFifo, kLifo, kMax, kMin, kScat, kDcat, kId };

struct SellMethodInfo {
  SellMethodKind kind;
  std::string_view code;  // what SEC:SELL_METHOD holds
  std::string_view description;
  bool fund_only;  // only for a security whose type is a fund
  bool category;   // an average-cost category method: a lot costs its pool's average
};

// Every method, in the order of the sell-method list.
inline constexpr std::array<SellMethodInfo, 7> kSellMethodTable{{
    {SellMethodKind::kFifo, "FIFO", "First In / First Out", false, false},
    {SellMethodKind::kLifo, "LIFO", "Last In / Last Out", false, false},
    {SellMethodKind::kMax, "MAX", "Max Gain / Min Loss", false, false},
    {SellMethodKind::kMin, "MIN", "Min Gain / Max Loss", false, false},
    {SellMethodKind::kScat, "SCAT", "Single Category", true, true},
    {SellMethodKind::kDcat, "DCAT", "Double Category", true, true},
    {SellMethodKind::kId, "ID", "Identify", false, false},
}};
// A method's row is at its kind's index.
static_assert([] {
  for (size_t i = 0; i < kSellMethodTable.size(); ++i)
    if (static_cast<size_t>(kSellMethodTable[i].kind) != i) return false;
  return true;
}());

// The method a stored code names (exactly, in capitals); nothing for any other code.
std::optional<SellMethodKind> sell_method_kind(const Str<4>& code);
const SellMethodInfo& method_info(SellMethodKind kind);
// The code stored for the method.
Str<4> method_code(SellMethodKind kind);
// Whether the code names the method.
bool is_method(const Str<4>& code, SellMethodKind kind);

inline constexpr const char* kFundOnlyMessage = "This sell method is only valid for Mutual Funds.";

// Empty the table and fill it with the seven built-in methods.
void BLD_SEL_METH(Book& book);

int GET_SEL_METH(Book& book, const Str<4>& code);
// A code of the table (field "method"); a form opens the sell-method list instead.
Verdict check_method_code(Book& book, const Str<4>& code);
// Blank when the code is unknown.
Str<20> GET_SMT_DESC(Book& book, const Str<4>& code);

// True for the average-cost category methods "SCAT" and "DCAT".
bool CAT_METHOD(const Str<4>& code);

// Shows a check's message to the user (the error window in the forms).
using ShowMessage = std::function<void(const std::string& message)>;

// Whether the method may be used for a security of the type; a fund-only method for a type outside the fund
// groups (or an unknown type) is refused with kFundOnlyMessage and false. The method's entry becomes current.
bool CHK_METHOD(Book& book, const Str<4>& type, const Str<4>& code, const ShowMessage& show_error);
// The same as a check: refused at "method" with kFundOnlyMessage.
Verdict check_method_for_type(Book& book, const Str<4>& type, const Str<4>& code);

// A filed security's method may leave a category method only while no sale has been made under it: after
// one the pool no longer holds its lots' own amounts. For "DCAT" a sale from either category counts, as the
// short-term average moves the pool away from the lots as much as the long-term one. Nothing, or the
// refusal of field "method".
Verdict check_method_change(const SecRec& filed, const Str<4>& method);

}  // namespace quorix

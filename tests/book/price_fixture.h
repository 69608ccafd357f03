// Price-history fixtures written as text: "1 10 BBB:3" is a price of AAA on day 1, one on day 10 and one of
// BBB on day 3, each worth its day number; in what file() reads back, "*" marks kNewPrice and "=p" any other
// price.
#pragma once

#include <sqlite3.h>

#include <map>
#include <sstream>
#include <string>

#include "support/book_fixture.h"

namespace quorix::test {

inline Date day(int n) {
  return make_date(2026, 3, 1) - 1 + n;
}
inline constexpr Price kNewPrice = Price::from_units(995000);  // 99.5

// On a BookFixture, or an AppFixture for the screens that write prices.
template <class Base>
class PriceFixtureOn : public Base {
 protected:
  using Base::book;

  void store(const std::string& tokens) {
    std::istringstream in(tokens);
    for (std::string t; in >> t;) {
      const size_t colon = t.find(':');
      const int n = std::stoi(t.substr(colon == std::string::npos ? 0 : colon + 1));
      book->PRC = PrcRec{colon == std::string::npos ? "AAA" : t.substr(0, colon), day(n), Price::whole(n)};
      ASSERT_EQ(book->data().prc.add(), Rc::kOk) << t;
      pos[t] = book->data().prc.position();
    }
  }

  std::string file() {
    std::string out;
    RecordFile<PrcRec>& prc = book->data().prc;
    const PrcRec& r = book->PRC;
    prc.set_start();
    while (prc.next() == Rc::kOk) {
      const int n = r.PRICE_DATE - day(0);
      if (!out.empty()) out += ' ';
      if (r.SYMBOL != "AAA") out += r.SYMBOL.str() + ":";
      out += std::to_string(n);
      if (r.PRICE == kNewPrice) {
        out += "*";
      } else if (r.PRICE != Price::whole(n)) {
        out += '=';
        out += r.PRICE.to_string();
      }
    }
    return out;
  }

  // Makes the writes that `when` (an SQL condition on NEW or OLD) picks fail, as a full disk would.
  void fail_writes(const char* event, const std::string& when) {
    const std::string sql = "CREATE TEMP TRIGGER fail_" + std::string(event) + " BEFORE " + event +
                            " ON prc.price WHEN " + when + " BEGIN SELECT RAISE(ABORT, 'disk is full'); END";
    ASSERT_EQ(sqlite3_exec(book->data().db().handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql;
  }

  std::map<std::string, int64_t> pos;  // the position of each stored token
};

using PriceFixture = PriceFixtureOn<BookFixture>;

}  // namespace quorix::test

// A book for the reports: records added directly to the files (no form, no checks), and a report printed
// into REPORT.TXT of the data folder through the whole job, as the Reports menu prints to a file.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "book/reports/report_jobs.h"
#include "book/state/tags.h"
#include "support/book_fixture.h"

namespace quorix::test {

inline Money m(const char* s) {
  return *Money::parse(s);
}
inline Price pr(const char* s) {
  return *Price::parse(s);
}
inline Shares sh(const char* s) {
  return *Shares::parse(s);
}
inline Date d(int y, int mo, int da) {
  return make_date(y, mo, da);
}

class ReportFixture : public BookFixture {
 protected:
  // Changes the record of `symbol` in place: its broker, IRA flag, open totals ...
  template <class Change>
  void change_security(const char* symbol, Change&& change) {
    SecRec key;
    key.SYMBOL = symbol;
    Found<SecRec> f = book->data().sec.find(key);
    ASSERT_TRUE(f) << symbol;
    change(f.record);
    ASSERT_EQ(book->data().sec.put(f.pos, f.record), Rc::kOk);
  }
  void broker(const char* name, const char* address1, const char* address2, const char* city,
              const char* state_code, const char* zip, const char* phone) {
    book->BRK = BrkRec{};
    book->BRK.NAME = name;
    book->BRK.ADDRESS1 = address1;
    book->BRK.ADDRESS2 = address2;
    book->BRK.CITY = city;
    book->BRK.STATE = state_code;
    book->BRK.ZIP = zip;
    book->BRK.PHONE = phone;
    ASSERT_EQ(book->data().brk.add(), Rc::kOk);
  }

  ReportState state;
};

}  // namespace quorix::test

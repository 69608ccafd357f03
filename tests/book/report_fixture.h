// A book for the reports: records added directly to the files (no form, no checks), and a report printed
// into REPORT.TXT of the data folder through the whole job, as the Reports menu prints to a file.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "book/report_jobs.h"
#include "book/tags.h"
#include "book/types.h"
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
  // The records of the detail reports' golden texts: three tagged securities (one without any record) and an
  // untagged one, on short pages so that a listing breaks inside a security. Today is 12/20/2026 and the
  // holding period a year.
  void detail_records() {
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.hold_days = 365;
    book->settings.lines_per_page = 16;
    book->settings.line_draw = 'N';
    book->settings.append_reports = 'N';
    security("AAA", "Alpha Corp", "12-345", true);
    security("BBB", "Bravo Holdings", "", true);
    security("CCC", "Charlie Untagged", "", false);
    lot("AAA", d(2020, 6, 1), "100", "10", "1000.00", "10.00", "OLD LOT");
    lot("AAA", d(2026, 1, 15), "10", "20", "200.00", "5.00", "");
    lot("AAA", d(2026, 12, 1), "5", "40", "200.00", "0.00", "DEAR");
    lot("CCC", d(2026, 1, 1), "1", "1", "1.00", "0.00", "");
    price("AAA", d(2026, 12, 10), "30");
    closed("AAA", d(2025, 3, 10), d(2020, 1, 5), "N", "50", "15", "750.00", "7.50", "10", "500.00", "5.00");
    closed("AAA", d(2026, 6, 15), d(2019, 2, 1), "N", "20", "12", "240.00", "2.00", "8", "160.00", "3.00");
    closed("AAA", d(2026, 6, 15), d(2025, 9, 1), "Y", "10", "12", "120.00", "1.00", "15", "150.00", "2.00");
    closed("AAA", d(2026, 6, 15), d(2026, 1, 2), "Y", "5", "12", "60.00", "0.50", "11", "55.00", "1.00");
    closed("CCC", d(2026, 6, 15), d(2026, 1, 1), "Y", "1", "2", "2.00", "0.00", "1", "1.00", "0.00");
    distr("AAA", d(2025, 12, 31), "DIV", "12.50", "0.125", "Q4");
    distr("AAA", d(2026, 3, 31), "STCG", "4.00", "0.04", "");
    distr("AAA", d(2026, 6, 30), "LTCG", "6.00", "0.06", "");
    distr("AAA", d(2026, 9, 30), "FEE", "1.50", "0.015", "ACCOUNT FEE");
    distr("CCC", d(2026, 9, 30), "DIV", "1.00", "0.01", "");
  }

  // A security of type "LCS" (or `type`) sold by FIFO, tagged for the reports when `tagged`.
  void security(const char* symbol, const char* name, const char* acct, bool tagged,
                const char* type = "LCS") {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.NAME = name;
    book->SEC.ACCT_NO = acct;
    book->SEC.TYPE = type;
    book->SEC.SELL_METHOD = "FIFO";
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
    if (tagged) TAG_IT(*book, book->data().sec.position());
  }
  void lot(const char* symbol, Date date, const char* shares, const char* price, const char* amt,
           const char* comm, const char* notes) {
    book->OPN = OpnRec{};
    book->OPN.SYMBOL = symbol;
    book->OPN.DATE = date;
    book->OPN.SHARES = sh(shares);
    book->OPN.PRICE = pr(price);
    book->OPN.AMT = m(amt);
    book->OPN.COMM = Comm(m(comm));
    book->OPN.NOTES = notes;
    ASSERT_EQ(book->data().opn.add(), Rc::kOk);
  }
  void price(const char* symbol, Date date, const char* p) {
    book->PRC = PrcRec{};
    book->PRC.SYMBOL = symbol;
    book->PRC.PRICE_DATE = date;
    book->PRC.PRICE = pr(p);
    ASSERT_EQ(book->data().prc.add(), Rc::kOk);
  }
  void closed(const char* symbol, Date date, Date bought, const char* st, const char* shares,
              const char* price, const char* amt, const char* comm, const char* opn_price,
              const char* opn_amt, const char* opn_comm) {
    book->CLS = ClsRec{};
    book->CLS.SYMBOL = symbol;
    book->CLS.DATE = date;
    book->CLS.OPN_DATE = bought;
    book->CLS.ST_FLAG = st;
    book->CLS.SHARES = sh(shares);
    book->CLS.PRICE = pr(price);
    book->CLS.AMT = m(amt);
    book->CLS.COMM = Comm(m(comm));
    book->CLS.OPN_PRICE = pr(opn_price);
    book->CLS.OPN_AMT = m(opn_amt);
    book->CLS.OPN_COMM = Comm(m(opn_comm));
    ASSERT_EQ(book->data().cls.add(), Rc::kOk);
  }
  void distr(const char* symbol, Date date, const char* type, const char* amt, const char* per_share,
             const char* notes) {
    book->DIS = DisRec{};
    book->DIS.SYMBOL = symbol;
    book->DIS.DATE = date;
    book->DIS.TYPE = type;
    book->DIS.AMT = m(amt);
    book->DIS.PER_SHARE = pr(per_share);
    book->DIS.NOTES = notes;
    ASSERT_EQ(book->data().dis.add(), Rc::kOk);
  }
  // The report printed into the file REPORT.TXT of the data folder, and the file's text.
  std::string print(int code, Date from = 0, Date to = 0, Date date = 0, double price = 0) {
    ReportJob job;
    job.device = kFileDevice;
    job.file = "REPORT.TXT";
    job.code = code;
    job.from = from;
    job.to = to;
    job.date = date;
    job.price = price;
    const ReportOutcome out = run_report(*book, job, state);
    EXPECT_EQ(out.kind, ReportOutcome::Kind::kPrinted) << out.message;
    EXPECT_TRUE(stops.empty());
    return file_text();
  }
  std::string file_text() {
    std::ifstream in(dir.path() / "REPORT.TXT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The portfolio report's records: securities with their open totals set directly, under two filed brokers,
  // one unfiled broker and a filed broker without securities, on pages of 16 lines.
  void portfolio_records() {
    BLD_SEC_TYPE(*book);
    book->settings.lines_per_page = 16;
    book->settings.line_draw = 'N';
    book->settings.append_reports = 'N';
    broker("First Broker", "", "", "", "", "", "");
    broker("Second Broker", "", "", "", "", "", "");
    broker("Third Broker", "", "", "", "", "", "");
    holding("AAA", "Alpha Corp", "A-1", "First Broker", "100", "1000.00", "10.00", 4);
    holding("BBB", "Bravo Holdings", "B-2", "First Broker", "50", "1000.00", "5.00");
    holding("CCC", "Charlie No Price", "", "Second Broker", "10", "100.00", "1.00");
    holding("DDD", "Delta Unfiled", "D-4", "Ghost Co", "20", "200.00", "0.00");
    holding("EEE", "Echo Sold Out", "", "First Broker", "0", "0.00", "0.00");
    change_security("DDD", [](SecRec& s) { s.IRA = "Y"; });
    price("AAA", d(2026, 12, 1), "11");
    price("AAA", d(2026, 12, 18), "12.5");
    price("BBB", d(2026, 11, 30), "15");
    price("DDD", d(2026, 12, 18), "10");
    price("EEE", d(2026, 12, 18), "99");
    distr("AAA", d(2026, 9, 30), "DIV", "25.00", "0.25", "");
  }
  void holding(const char* symbol, const char* name, const char* acct, const char* brk, const char* shares,
               const char* amt, const char* comm, int per_year = 0) {
    security(symbol, name, acct, false);
    change_security(symbol, [&](SecRec& s) {
      s.BROKER = brk;
      s.OPN_SHARES = sh(shares);
      s.OPN_AMT = m(amt);
      s.OPN_COMM = m(comm);
      s.DIV_PER_YEAR = static_cast<int16_t>(per_year);
    });
  }
  // The allocation's records: types in and out of the type table, with and without prices.
  void allocation_records() {
    BLD_SEC_TYPE(*book);
    book->settings.lines_per_page = 60;
    book->settings.line_draw = 'N';
    book->settings.append_reports = 'N';
    // Two large-company stocks of 1,000.00 and 500.00 (the latest of AAA's prices counts, a future one too).
    held("AAA", "LCS", "100");
    price("AAA", d(2025, 1, 2), "8");
    price("AAA", d(2027, 3, 1), "10");
    held("BBB", "LCS", "50");
    price("BBB", d(2026, 6, 1), "10");
    held("CCC", "SF", "10");   // no price: worth 0, its type listed all the same
    held("DDD", "XYZ", "20");  // a type missing from the table: no description, no group
    price("DDD", d(2026, 6, 1), "12.5");
    held("EEE", "B", "30");  // 999.999 to the cent
    price("EEE", d(2026, 6, 1), "33.3333");
    held("FFF", "F", "7");
    price("FFF", d(2026, 6, 1), "14.2857");
    security("GGG", "No Shares", "", false, "S");  // no open shares: not in the table
    price("GGG", d(2026, 6, 1), "50");
  }
  void held(const char* symbol, const char* type, const char* shares) {
    security(symbol, symbol, "", false, type);
    change_security(symbol, [&](SecRec& s) { s.OPN_SHARES = sh(shares); });
  }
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

// The records of the reports' golden texts, one set per report, for the book's report tests and for the
// command's, which must print the same texts from the same records. Each set also sets the pages and the
// separators it was printed with. Today is 12/20/2026.
#pragma once

#include "book/report_fixture.h"
#include "book/state/types.h"

namespace quorix::test {

class ReportRecords : public ReportFixture {
 protected:
  // The records of the detail reports' golden texts: three tagged securities (one without any record) and an
  // untagged one, on short pages so that a listing breaks inside a security. Today is 12/20/2026 and the
  // holding period a year.
  void detail_records() {
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.hold_days = 365;
    book->settings.lines_per_page = 16;
    book->settings.line_draw = false;
    book->settings.append_reports = false;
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
    book->settings.line_draw = false;
    book->settings.append_reports = false;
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
    book->settings.line_draw = false;
    book->settings.append_reports = false;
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
  // The summary report's: two tagged securities with lots, sales and distributions in and outside 2026, and
  // an untagged one. BBB has no price history; the holding period is a year.
  void summary_records() {
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.hold_days = 365;
    book->settings.line_draw = true;
    book->settings.append_reports = false;
    security("AAA", "Alpha Corp", "12-345", true);
    security("BBB", "Bravo No Prices", "", true, "MB");
    security("CCC", "Charlie Untagged", "", false);
    change_security("AAA", [](SecRec& s) { s.DIV_PER_YEAR = 4; });
    lot("AAA", d(2020, 6, 1), "100", "10", "1000.00", "10.00", "");
    lot("AAA", d(2026, 1, 15), "10", "20", "200.00", "5.00", "");
    lot("AAA", d(2026, 12, 1), "5", "40", "200.00", "0.00", "");
    lot("BBB", d(2026, 2, 1), "40", "25", "1000.00", "12.50", "");
    lot("CCC", d(2026, 1, 1), "1", "1", "1.00", "0.00", "");
    price("AAA", d(2025, 12, 31), "18");
    price("AAA", d(2026, 1, 10), "20");
    price("AAA", d(2026, 12, 10), "30");
    price("CCC", d(2026, 12, 10), "2");
    closed("AAA", d(2025, 3, 10), d(2020, 1, 5), "N", "50", "15", "750.00", "7.50", "10", "500.00", "5.00");
    closed("AAA", d(2026, 6, 15), d(2019, 2, 1), "N", "20", "12", "240.00", "2.00", "8", "160.00", "3.00");
    closed("AAA", d(2026, 6, 15), d(2026, 1, 2), "Y", "10", "12", "120.00", "1.00", "15", "150.00", "2.00");
    closed("BBB", d(2026, 8, 1), d(2026, 2, 1), "Y", "10", "20", "200.00", "1.00", "25", "250.00", "3.00");
    distr("AAA", d(2025, 12, 31), "DIV", "12.50", "0.125", "");
    distr("AAA", d(2026, 3, 31), "DIV", "25.00", "0.25", "");
    distr("AAA", d(2026, 6, 30), "STCG", "4.00", "0.04", "");
    distr("AAA", d(2026, 9, 30), "LTCG", "6.00", "0.06", "");
    distr("AAA", d(2026, 10, 31), "FEE", "1.50", "0.015", "");
    distr("BBB", d(2026, 9, 30), "DIV", "8.00", "0.20", "");
  }

  // The price history's, for 2026: equal highest prices, a single price, a day with a price and a
  // distribution, a security with prices outside the range only and an untagged one.
  void price_history_records() {
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.line_draw = false;
    book->settings.append_reports = false;
    book->settings.lines_per_page = 60;
    security("AAA", "Alpha Corp", "", true);
    security("BBB", "Bravo Holdings", "", true);
    security("CCC", "Charlie Outside", "", true);
    security("DDD", "Delta Untagged", "", false);
    price("AAA", d(2025, 12, 1), "9");
    price("AAA", d(2026, 3, 1), "10");
    price("AAA", d(2026, 6, 1), "12");
    price("AAA", d(2026, 9, 1), "12");
    price("AAA", d(2026, 12, 1), "11.5");
    distr("AAA", d(2026, 6, 1), "DIV", "25.00", "0.25", "");
    distr("AAA", d(2026, 9, 30), "LTCG", "50.00", "0.5", "");
    distr("AAA", d(2026, 10, 15), "FEE", "1.00", "0.01", "");
    price("BBB", d(2026, 5, 5), "20");
    price("CCC", d(2025, 5, 5), "7");
    price("DDD", d(2026, 5, 5), "7");
  }

  // The broker report's, on pages of 10 lines: a broker whose securities break over a page, one with an
  // empty address, one without securities, and securities naming a broker not on file or none.
  void broker_records() {
    BLD_SEC_TYPE(*book);
    book->settings.line_draw = false;
    book->settings.append_reports = false;
    book->settings.lines_per_page = 10;
    broker("Acme Brokers", "1 Main St", "Suite 200", "Springfield", "IL", "62701", "217-555-0100");
    broker("Blank Address Co", "", "", "", "", "", "");
    broker("Zed Securities", "9 Elm Rd", "", "Dover", "", "19901", "302-555-0199");
    security("AAA", "Alpha Corp", "A-1", false);
    security("AB1", "Alpha Bond One", "A-2", false);
    security("AB2", "Alpha Bond Two", "A-3", false);
    security("AB3", "Alpha Bond Three", "A-4", false);
    security("CCC", "Charlie Co", "C-77", false);
    security("EEE", "Echo Orphan", "E-9", false);
    security("FFF", "Foxtrot Unplaced", "F-1", false);
    for (const char* s : {"AAA", "AB1", "AB2", "AB3"}) {
      change_security(s, [](SecRec& r) { r.BROKER = "Acme Brokers"; });
    }
    change_security("CCC", [](SecRec& r) { r.BROKER = "Blank Address Co"; });
    change_security("EEE", [](SecRec& r) { r.BROKER = "Gone Brokerage"; });
  }

  // The tax worksheets' for 2025: dividends and capital-gain distributions of taxable and non-taxable
  // ("MB") types, sales short and long term, records on the year's edges and in an IRA.
  void tax_records() {
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.line_draw = false;
    book->settings.append_reports = false;
    security("AAA", "Alpha Corp", "", false);
    security("BBB", "Bravo Muni Bond", "", false, "MB");
    security("CCC", "Charlie Fees", "", false);
    security("DDD", "Delta Year End", "", false);
    security("EEE", "Echo In An IRA", "", false);
    security("FFF", "Foxtrot Gains", "", false);
    security("GGG", "Golf Correction", "", false);
    change_security("EEE", [](SecRec& s) { s.IRA = "Y"; });
    // Schedule B: AAA 100.40 + 50.30 + 20.25 = 170.95 -> 171, line 7 + 20; the fee changes nothing.
    distr("AAA", d(2025, 3, 31), "DIV", "100.40", "1.004", "");
    distr("AAA", d(2025, 6, 30), "DIV", "50.30", "0.503", "");
    distr("AAA", d(2025, 9, 30), "FEE", "5.00", "0", "");
    distr("AAA", d(2025, 12, 15), "LTCG", "20.25", "0.2025", "");
    distr("BBB", d(2025, 6, 1), "DIV", "80.60", "0.806", "");    // non-taxable: 81 on line 8
    distr("CCC", d(2025, 6, 1), "FEE", "12.00", "0", "");        // only a fee: not listed
    distr("DDD", d(2024, 12, 31), "DIV", "7.00", "0.07", "");    // the year before
    distr("DDD", d(2025, 12, 31), "DIV", "10.50", "0.105", "");  // counts: 11
    distr("DDD", d(2026, 1, 1), "DIV", "99.00", "0.99", "");     // the next year
    distr("EEE", d(2025, 6, 1), "DIV", "500.00", "5", "");       // IRA
    distr("EEE", d(2025, 6, 1), "STCG", "40.00", "0.4", "");
    distr("FFF", d(2025, 11, 1), "STCG", "30.49", "0.3049", "");  // 30 on lines 5 and 7
    distr("GGG", d(2025, 2, 1), "DIV", "-3.00", "0", "");         // 0 or less: not listed
    // Schedule D, Part I (not "N"): the worked example, a loss, a sale on 12/31 and a few more.
    closed("AAA", d(2025, 3, 10), d(2025, 1, 5), "Y", "100", "10.004", "1000.40", "20.25", "7", "700.00",
           "10.00");  // cost 730, gain 270.40 -> 270, sales 980
    closed("AAA", d(2025, 6, 15), d(2025, 2, 1), "Y", "50", "10", "500.00", "5.00", "32", "1600.00",
           "4.60");  // cost 1,610, loss 1,110, sales 495
    closed("BBB", d(2025, 12, 31), d(2025, 7, 1), "Y", "25", "10", "250.00", "0.50", "8", "200.00",
           "0.00");  // cost 201, gain 49, sales 250
    closed("BBB", d(2026, 1, 1), d(2025, 7, 1), "Y", "1", "1", "999.00", "0.00", "1", "1.00", "0.00");
    closed("EEE", d(2025, 5, 5), d(2025, 1, 5), "Y", "1", "1", "777.00", "0.00", "1", "1.00", "0.00");
    for (int i = 1; i <= 5; ++i) {  // gains of 10 to 50
      const std::string amt = std::to_string(100 + 10 * i) + ".00";
      closed("CCC", d(2025, 8, i), d(2025, 4, 1), "Y", "10", "11", amt.c_str(), "0.00", "10", "100.00",
             "0.00");
    }
    // Part II (not "Y"): a long-term gain and a loss.
    closed("DDD", d(2025, 2, 3), d(2020, 1, 10), "N", "10", "30", "300.00", "3.00", "150", "1500.00",
           "12.00");  // cost 1515, loss 1215, sales 297
    closed("FFF", d(2025, 9, 9), d(2019, 9, 9), "N", "20", "20.02", "400.40", "4.00", "10", "200.00",
           "2.00");  // cost 206, gain 194.40, sales 396
  }
};

}  // namespace quorix::test

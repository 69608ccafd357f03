// The records of Form 8949's golden texts, for the book's report test and the commands' CSV and TXF, which
// must show the same rows. Today is 12/20/2026; the tax year is 2025.
#pragma once

#include "book/report_records.h"

namespace quorix::test {

class WashRecords : public ReportRecords {
 protected:
  // A wash sale bought back (box A), a loss carried over the year end into a sale of 2025 (box A), a fund's
  // wash sale that stays out of its pool (box A), a stock lot of 2010 and a bond lot of 2013 (both before
  // their basis was reported: box E), and an IRA's loss that is not reported.
  void wash_records() {
    BLD_SEC_TYPE(*book);
    BLD_DIS_TYPE(*book);
    book->settings.hold_days = 365;
    book->settings.lines_per_page = 60;
    book->settings.line_draw = false;
    book->settings.append_reports = false;
    security("ACME", "Acme Tools", "", true, "S");
    security("BND", "Bond Trust", "", true, "B");
    security("FUND", "Pooled Fund", "", true, "F");
    security("IRA", "Retirement Holding", "", true, "S");
    security("ZED", "Zed Motors", "", true, "LCS");
    change_security("FUND", [](SecRec& s) { s.SELL_METHOD = "SCAT"; });
    change_security("IRA", [](SecRec& s) { s.IRA = "Y"; });
    closed("ACME", d(2025, 3, 3), d(2025, 1, 6), "Y", "100", "8", "800.00", "0.00", "10", "1000.00", "0.00");
    lot("ACME", d(2025, 3, 10), "100", "9", "900.00", "0.00", "");
    closed("ACME", d(2025, 6, 2), d(2010, 3, 1), "N", "50", "30", "1500.00", "5.00", "5", "250.00", "5.00");
    closed("BND", d(2025, 7, 1), d(2013, 5, 1), "N", "10", "105", "1050.00", "0.00", "98", "980.00", "0.00");
    closed("FUND", d(2025, 5, 1), d(2025, 4, 1), "Y", "10", "8", "80.00", "0.00", "10", "100.00", "0.00");
    lot("FUND", d(2025, 5, 15), "10", "8.5", "85.00", "0.00", "");
    closed("IRA", d(2025, 2, 3), d(2025, 1, 2), "Y", "10", "5", "50.00", "0.00", "10", "100.00", "0.00");
    lot("IRA", d(2025, 2, 10), "10", "5", "50.00", "0.00", "");
    closed("ZED", d(2024, 12, 20), d(2024, 6, 3), "Y", "100", "15", "1500.00", "0.00", "20", "2000.00",
           "0.00");
    closed("ZED", d(2025, 2, 10), d(2025, 1, 2), "Y", "100", "16", "1600.00", "0.00", "14", "1400.00",
           "0.00");
  }
};

}  // namespace quorix::test

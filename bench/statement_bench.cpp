/*
 * Makes one random series of trades, writes it both as CSV and as an OFX statement, and times the
 * import of the two files by the real program. make_files builds both texts in the same pass, so
 * that a trade has the same stock, date and amounts in each. bench_statement then imports them in
 * pairs, CSV first, and import_once empties the target folder before it starts the program. The
 * work folder is removed at the end and also when an import fails.
 */
#include "bench/statement_bench.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/import_bench.h"
#include "bench/timing.h"

namespace quorix::bench {

namespace {

namespace fs = std::filesystem;

struct Files {
  std::string ofx, csv;
  int buys = 0, sells = 0, dividends = 0;
};

// The sign is written apart because the division drops it for amounts under one unit: -5 cents
// gives 0 and 05, printed as -0.05, and -1250 gives -12.50.
std::string money(int64_t cents) {
  char s[32];
  std::snprintf(s, sizeof s, "%s%lld.%02lld", cents < 0 ? "-" : "",
                static_cast<long long>(std::llabs(cents) / 100),
                static_cast<long long>(std::llabs(cents) % 100));
  return s;
}

// `count` trades over 100 stocks under FIFO from 2010 on, about 40 a day: buys, sales of up to half the
// shares held, dividends; the statement lists the stocks and the broker, the CSV file adds them first.
Files make_files(int count) {
  Files f;
  std::mt19937_64 rng(20240630);
  auto between = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
  constexpr int kSecurities = 100;
  f.csv = "kind,symbol,date,shares,price,amount,commission,name,type,method,broker,ira,distribution_type\n";
  f.csv += "broker,,,,,,,bench.example,,,,,\n";
  std::string seclist;
  char line[512];
  for (int s = 0; s < kSecurities; ++s) {
    std::snprintf(line, sizeof line, "security,T%03d,,,,,,Trade %03d Inc,S,FIFO,bench.example,N,\n", s, s);
    f.csv += line;
    // The nine-digit id ties a trade in the statement to its ticker: stock 7 is 900000007 here and
    // in its trades, and T007 in the CSV file. The trades below must format it the same way.
    std::snprintf(
        line, sizeof line,
        "<STOCKINFO><SECINFO><SECID><UNIQUEID>9%08d<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Trade %03d Inc"
        "<TICKER>T%03d</SECINFO></STOCKINFO>\n",
        s, s, s);
    seclist += line;
  }
  std::string trans;
  std::vector<int64_t> held(kSecurities, 0);
  int day = 0;
  for (int i = 0; i < count; ++i) {
    // A year is counted as 12 months of 20 days, so the day stays within 1 to 20 and is valid in
    // any month. Trade 0 falls on day 1, which is 2010-01-02; trade 9999 falls on day 250, which
    // is 2011-01-11. Dates never go backwards.
    if (i % 40 == 0) ++day;
    const int y = 2010 + day / 240, m = 1 + (day % 240) / 20, d = 1 + day % 20;
    const int s = static_cast<int>(between(0, kSecurities - 1));
    const int64_t roll = between(0, 99);
    const int64_t price_cents = between(500, 20099);
    const int64_t comm = between(0, 20) * 100;
    char date[16], iso[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
    // A sale takes at most half the holding, so it can never exceed what was bought before. A roll
    // that cannot be met falls through: 12 with one share held becomes a dividend, and with none
    // held a buy.
    if (roll < 30 && held[s] >= 2) {
      const int64_t shares = between(1, held[s] / 2);
      held[s] -= shares;
      const int64_t amount = shares * price_cents;
      std::snprintf(line, sizeof line, "sell,T%03d,%s,%lld,%s,%s,%s,,,,,,\n", s, iso,
                    static_cast<long long>(shares), money(price_cents).c_str(), money(amount).c_str(),
                    money(comm).c_str());
      f.csv += line;
      // The CSV amount leaves the commission out, while TOTAL is the cash moved. For 10 shares at
      // 25.00 with 10.00 commission, both kinds of trade have 250.00 in the CSV; TOTAL is 240.00
      // for a sale and -260.00 for a buy. Units sold are negative.
      std::snprintf(
          line, sizeof line,
          "<SELLSTOCK><INVSELL><INVTRAN><FITID>F%d<DTTRADE>%s</INVTRAN><SECID><UNIQUEID>9%08d"
          "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>-%lld<UNITPRICE>%s<COMMISSION>%s<TOTAL>%s<SUBACCTSEC>CASH"
          "<SUBACCTFUND>CASH</INVSELL><SELLTYPE>SELL</SELLSTOCK>\n",
          i, date, s, static_cast<long long>(shares), money(price_cents).c_str(), money(comm).c_str(),
          money(amount - comm).c_str());
      ++f.sells;
    } else if (roll < 40 && held[s] > 0) {
      const int64_t amount = between(100, 50099);
      std::snprintf(line, sizeof line, "distribution,T%03d,%s,,,%s,,,,,,,DIV\n", s, iso,
                    money(amount).c_str());
      f.csv += line;
      std::snprintf(
          line, sizeof line,
          "<INCOME><INVTRAN><FITID>F%d<DTTRADE>%s</INVTRAN><SECID><UNIQUEID>9%08d<UNIQUEIDTYPE>CUSIP"
          "</SECID><INCOMETYPE>DIV<TOTAL>%s<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INCOME>\n",
          i, date, s, money(amount).c_str());
      ++f.dividends;
    } else {
      const int64_t shares = between(1, 200);
      held[s] += shares;
      const int64_t amount = shares * price_cents;
      std::snprintf(line, sizeof line, "buy,T%03d,%s,%lld,%s,%s,%s,,,,,,\n", s, iso,
                    static_cast<long long>(shares), money(price_cents).c_str(), money(amount).c_str(),
                    money(comm).c_str());
      f.csv += line;
      std::snprintf(
          line, sizeof line,
          "<BUYSTOCK><INVBUY><INVTRAN><FITID>F%d<DTTRADE>%s</INVTRAN><SECID><UNIQUEID>9%08d"
          "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>%lld<UNITPRICE>%s<COMMISSION>%s<TOTAL>%s<SUBACCTSEC>CASH"
          "<SUBACCTFUND>CASH</INVBUY><BUYTYPE>BUY</BUYSTOCK>\n",
          i, date, s, static_cast<long long>(shares), money(price_cents).c_str(), money(comm).c_str(),
          money(-amount - comm).c_str());
      ++f.buys;
    }
    // The buffer now holds the statement's form of the trade; the CSV form was appended in the
    // branch before being overwritten.
    trans += line;
  }
  f.ofx =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
      "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240630<LANGUAGE>ENG</SONRS>"
      "</SIGNONMSGSRSV1>\n<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
      "<INVSTMTRS><DTASOF>20240630<CURDEF>USD\n<INVACCTFROM><BROKERID>bench.example<ACCTID>1</INVACCTFROM>\n"
      "<INVTRANLIST><DTSTART>20100101<DTEND>20240630\n" +
      trans + "</INVTRANLIST>\n</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\n<SECLISTMSGSRSV1><SECLIST>\n" +
      seclist + "</SECLIST></SECLISTMSGSRSV1>\n</OFX>\n";
  return f;
}

// One import of `file` into a new empty folder: its seconds, or -1 when it failed.
double import_once(const fs::path& work, const fs::path& file) {
  std::error_code ec;
  fs::remove_all(work / "folder", ec);
  fs::create_directories(work / "folder", ec);
  return run_program({"import", file.string(), "--data", (work / "folder").string()});
}

}  // namespace

void bench_statement(const fs::path& data, int runs) {
  // 22. The same trades as a statement and as CSV.
  constexpr int kTrades = 10000;
  const Files files = make_files(kTrades);
  const fs::path work = data.string() + "-statement";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  const fs::path ofx = work / "trades.ofx", csv = work / "trades.csv";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before an import reads it.
  std::ofstream(ofx, std::ios::binary) << files.ofx;
  std::ofstream(csv, std::ios::binary) << files.csv;
  // The two imports take turns, so that a change in the shared machine's load falls on both; the ratio is
  // the median of each pair's.
  const int n = std::max(runs, 5);
  std::vector<double> csv_secs, ofx_secs, ratios;
  for (int i = 0; i < n; ++i) {
    const double c = import_once(work, csv), o = import_once(work, ofx);
    if (c < 0 || o < 0) {
      std::printf("  22. the %s import failed\n", c < 0 ? "CSV" : "statement");
      fs::remove_all(work, ec);
      return;
    }
    csv_secs.push_back(c);
    ofx_secs.push_back(o);
    // The ratio printed need not equal the quotient of the two printed medians. With pairs of 1.0
    // and 1.4, 2.0 and 2.6, 1.2 and 1.8 seconds, the median ratio is 1.4, while the medians 1.2
    // and 1.8 give 1.5.
    ratios.push_back(o / c);
  }
  fs::remove_all(work, ec);
  std::printf("  %-54s %10.3f s   [%d runs] (%d buys, %d sales, %d dividends)\n",
              "22. quorix import of 10,000 trades as CSV", median(csv_secs), n, files.buys, files.sells,
              files.dividends);
  const double ratio = median(ratios);
  std::printf("  %-54s %10.3f s   [%d runs] %.2f x the CSV, aim 1.5 x: %s\n",
              "    the same trades as an OFX statement", median(ofx_secs), n, ratio,
              ratio <= 1.5 ? "met" : "MISSED");
}

}  // namespace quorix::bench

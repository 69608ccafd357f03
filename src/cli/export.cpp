/*
 * Writes the book's records, or one year's capital gains, as text to a stream. export_csv picks a
 * writer by kind; the writer scans its record file and passes rows to a Table, which has already
 * written the header. Errors come back as a string, empty on success. The writers other than
 * securities put out rows while they read, so a read that fails midway leaves the header and
 * earlier rows on the stream. export_tax works from a finished form instead, and takes its error
 * from the book's last_stop.
 */
#include "cli/export.h"

#include <map>

#include "book/tax/form_8949.h"
#include "book/tax/txf.h"
#include "cli/csv.h"
#include "cli/values.h"
#include "data/visible_text.h"

namespace quorix::cli {

namespace {

using Row = std::map<std::string, std::string>;

// Where the rows go: the stream, and whether a terminal shows it.
struct Sink {
  // Held by reference, so the stream must outlive the Sink and any Table that copies it.
  std::ostream& out;
  bool terminal = false;
};

// Rows are given by column name, so their cells may come in any order; the column list alone fixes
// the order written.
class Table {
 public:
  // The header goes out on construction, so an export without records still has its header line.
  Table(Sink sink, std::vector<std::string> columns) : sink_(sink), columns_(std::move(columns)) {
    write_csv_record(sink_.out, columns_);
  }
  void row(const Row& cells) {
    std::vector<std::string> fields;
    for (const std::string& c : columns_) {
      // A column the row lacks is written blank, which lets broker and security rows share one
      // header. A cell whose name is not a column is dropped without notice, so names must match
      // exactly.
      const auto it = cells.find(c);
      const std::string v = it == cells.end() ? std::string() : it->second;
      fields.push_back(sink_.terminal ? visible_text(v) : v);
    }
    write_csv_record(sink_.out, fields);
  }

 private:
  Sink sink_;
  std::vector<std::string> columns_;
};

// A read that failed: the file's prefix and its error.
std::string failed(Rc rc, const char* prefix, RecordFileBase& file) {
  // Only kError counts as a failure; any other code gives the empty string that means success. The
  // error text is fetched here, after the scan passed as an argument has ended.
  if (rc != Rc::kError) return {};
  std::string s = prefix;
  s += file.error();
  return s;
}

// Shared by the brokers export and the securities export; its keys must stay in step with
// kBrokerColumns.
Row broker_row(const BrkRec& b) {
  return {{"kind", "broker"},
          {"name", b.NAME.str()},
          {"address1", b.ADDRESS1.str()},
          {"address2", b.ADDRESS2.str()},
          {"city", b.CITY.str()},
          {"state", b.STATE.str()},
          {"zip", b.ZIP.str()},
          {"phone", b.PHONE.str()}};
}

const std::vector<std::string> kBrokerColumns = {"kind", "name",  "address1", "address2",
                                                 "city", "state", "zip",      "phone"};

std::string brokers(Book& book, Sink out) {
  Table t(out, kBrokerColumns);
  return failed(book.data().brk.scan([&](const BrkRec& b, int64_t) {
    t.row(broker_row(b));
    return true;
  }),
                "BROKER: ", book.data().brk);
}

// The securities, after the brokers they name, so that the file imports into an empty folder by itself.
std::string securities(Book& book, Sink out) {
  // Securities are gathered before anything is written, because the brokers that go ahead of them
  // are known only once all their BROKER names are read.
  std::vector<SecRec> secs;
  Rc rc = book.data().sec.scan([&](const SecRec& s, int64_t) {
    secs.push_back(s);
    return true;
  });
  // Both reads are checked before the first broker row, and this one before the header too, so a
  // failed read of the securities writes nothing.
  if (std::string e = failed(rc, "SECURITY: ", book.data().sec); !e.empty()) return e;
  std::vector<std::string> columns = kBrokerColumns;
  for (const char* c : {"symbol", "account", "type", "div_per_year", "method", "ira", "broker"}) {
    columns.push_back(c);
  }
  Table t(out, columns);
  std::vector<BrkRec> named;
  // Going through the brokers on the outside lists a broker record once however many securities
  // name it: two securities with the same broker give one broker row. Brokers that no security
  // names are left out.
  rc = book.data().brk.scan([&](const BrkRec& b, int64_t) {
    for (const SecRec& s : secs) {
      if (s.BROKER == b.NAME) {
        named.push_back(b);
        break;
      }
    }
    return true;
  });
  if (std::string e = failed(rc, "BROKER: ", book.data().brk); !e.empty()) return e;
  for (const BrkRec& b : named) t.row(broker_row(b));
  for (const SecRec& s : secs) {
    // The name column is shared with the broker rows; the address columns and phone stay blank
    // here, as the import refuses them on a security line.
    t.row({{"kind", "security"},
           {"symbol", s.SYMBOL.str()},
           {"name", s.NAME.str()},
           {"broker", s.BROKER.str()},
           {"account", s.ACCT_NO.str()},
           {"type", s.TYPE.str()},
           {"div_per_year", std::to_string(s.DIV_PER_YEAR)},
           {"method", s.SELL_METHOD.str()},
           {"ira", s.IRA.str()}});
  }
  return {};
}

// Lots go out as buy lines. The amount is written as stored, so the import takes it and does not
// work it out again from price and shares.
std::string open_lots(Book& book, Sink out) {
  Table t(out, {"kind", "symbol", "date", "shares", "price", "amount", "commission", "notes"});
  return failed(book.data().opn.scan([&](const OpnRec& l, int64_t) {
    t.row({{"kind", "buy"},
           {"symbol", l.SYMBOL.str()},
           {"date", iso_date(l.DATE)},
           {"shares", l.SHARES.to_string()},
           {"price", l.PRICE.to_string()},
           {"amount", l.AMT.to_string()},
           {"commission", l.COMM.to_string()},
           {"notes", l.NOTES.str()}});
    return true;
  }),
                "OPEN: ", book.data().opn);
}

// Not importable: a sale is matched again to the lots of its day, so the closed lots are the sale's result.
std::string closed_lots(Book& book, Sink out) {
  // There is no kind column, and import_csv would already refuse purchase_date as an unknown
  // column. The plain columns hold the closing side, the purchase_ ones the OPN_ fields of the
  // same record.
  Table t(out, {"symbol", "date", "shares", "price", "amount", "commission", "notes", "purchase_date",
                "purchase_price", "purchase_amount", "purchase_commission", "short_term"});
  return failed(book.data().cls.scan([&](const ClsRec& c, int64_t) {
    t.row({{"symbol", c.SYMBOL.str()},
           {"date", iso_date(c.DATE)},
           {"shares", c.SHARES.to_string()},
           {"price", c.PRICE.to_string()},
           {"amount", c.AMT.to_string()},
           {"commission", c.COMM.to_string()},
           {"notes", c.NOTES.str()},
           {"purchase_date", iso_date(c.OPN_DATE)},
           {"purchase_price", c.OPN_PRICE.to_string()},
           {"purchase_amount", c.OPN_AMT.to_string()},
           {"purchase_commission", c.OPN_COMM.to_string()},
           {"short_term", c.ST_FLAG.str()}});
    return true;
  }),
                "CLOSE: ", book.data().cls);
}

// A stored per_share is written out because the import, finding it blank, would work it out from
// the shares open at the time of the import.
std::string distributions(Book& book, Sink out) {
  Table t(out, {"kind", "symbol", "date", "distribution_type", "amount", "per_share", "notes"});
  return failed(book.data().dis.scan([&](const DisRec& d, int64_t) {
    t.row({{"kind", "distribution"},
           {"symbol", d.SYMBOL.str()},
           {"date", iso_date(d.DATE)},
           {"distribution_type", d.TYPE.str()},
           {"amount", d.AMT.to_string()},
           // A fee has none, and the import refuses one given.
           {"per_share", d.TYPE == Str<4>("FEE") ? std::string() : d.PER_SHARE.to_string()},
           {"notes", d.NOTES.str()}});
    return true;
  }),
                "DISTR: ", book.data().dis);
}

std::string prices(Book& book, Sink out) {
  Table t(out, {"kind", "symbol", "date", "price"});
  return failed(book.data().prc.scan([&](const PrcRec& p, int64_t) {
    t.row({{"kind", "price"},
           {"symbol", p.SYMBOL.str()},
           {"date", iso_date(p.PRICE_DATE)},
           {"price", p.PRICE.to_string()}});
    return true;
  }),
                "PRC_HST: ", book.data().prc);
}

}  // namespace

// Each name here needs its branch in export_csv, which otherwise answers "unknown kind". The list
// is static, so the reference stays valid after the call.
const std::vector<std::string>& export_kinds() {
  static const std::vector<std::string> kinds = {"securities",  "brokers",       "open-lots",
                                                 "closed-lots", "distributions", "prices"};
  return kinds;
}

const std::vector<std::string>& tax_export_kinds() {
  static const std::vector<std::string> kinds = {"form-8949", "txf"};
  return kinds;
}

std::string export_tax(Book& book, const std::string& kind, const TaxExport& options, std::ostream& stream,
                       bool terminal) {
  // Cleared first, so that a reason left by an earlier action is not reported as this one's.
  book.last_stop.clear();
  // The whole form is built before any output, so a failure here leaves the stream untouched.
  const std::optional<Form8949> form = form_8949(book, options.year, options.no_1099b);
  if (!form) return book.last_stop.empty() ? "the closed lots cannot be read" : book.last_stop;
  // Anything but "txf" gets the form-8949 table, so the caller must pass a kind from
  // tax_export_kinds.
  if (kind == "txf") {
    stream << txf_text(*form, book.today());
    return {};
  }
  Table t(Sink{stream, terminal}, {"symbol", "description", "date_acquired", "date_sold", "proceeds", "cost",
                                   "code", "adjustment", "gain", "term", "box"});
  for (const Form8949Row& row : form->rows) {
    const TaxRow& r = row.tax;
    // A wash sale has the code W and other rows a blank one, while the adjustment is written for
    // both. The box is a single character, made into a one-letter string.
    t.row({{"symbol", r.symbol.str()},
           {"description", row.description},
           {"date_acquired", iso_date(r.acquired)},
           {"date_sold", iso_date(r.sold)},
           {"proceeds", r.proceeds.to_string()},
           {"cost", r.cost.to_string()},
           {"code", r.wash ? "W" : ""},
           {"adjustment", r.disallowed.to_string()},
           {"gain", r.gain().to_string()},
           {"term", r.short_term ? "short" : "long"},
           {"box", std::string(1, row.box)}});
  }
  return {};
}

// Kinds are matched exactly, capitals included. An unknown one is refused before any Table exists,
// so nothing reaches the stream.
std::string export_csv(Book& book, const std::string& kind, std::ostream& stream, bool terminal) {
  const Sink out{stream, terminal};
  if (kind == "securities") return securities(book, out);
  if (kind == "brokers") return brokers(book, out);
  if (kind == "open-lots") return open_lots(book, out);
  if (kind == "closed-lots") return closed_lots(book, out);
  if (kind == "distributions") return distributions(book, out);
  if (kind == "prices") return prices(book, out);
  return "unknown kind " + kind;
}

}  // namespace quorix::cli

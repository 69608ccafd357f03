#include "data/chart_summary.h"

#include <algorithm>

#include "data/records.h"
#include "data/sqlite_util.h"

namespace quorix {
namespace {

constexpr const char* kStaleTable = "chart_stale";
constexpr const char* kSummaryTable = "chart_summary";
constexpr FileId kMarkingFiles[] = {FileId::kSec, FileId::kPrc, FileId::kOpn, FileId::kCls};

// A table whose rows the summary is worked out from, and the columns whose change can alter it: the
// changes of shares and cost, the prices, the sell method and the open totals a worked-out cost divides
// (empty: every column).
struct MarkedTable {
  FileId file;
  const char* table;
  const char* columns;
};
constexpr MarkedTable kMarkedTables[] = {
    {FileId::kSec, SecRec::kTable,
     "SYMBOL, SELL_METHOD, OPN_SHARES, OPN_AMT, ST_OPN_SHARE, ST_OPN_AMT, MIG_DATE, DCAT_SEL_FLG"},
    {FileId::kSec, SplRec::kTable, ""},
    {FileId::kPrc, PrcRec::kTable, "SYMBOL, PRICE_DATE, PRICE"},
    {FileId::kOpn, OpnRec::kTable, "SYMBOL, DATE, SHARES, AMT"},
    {FileId::kCls, ClsRec::kTable, "SYMBOL, DATE, OPN_DATE, SHARES, OPN_AMT"},
};

// One object of the program's own, as SQLite keeps its statement (without the schema's name).
struct Object {
  const char* type;
  std::string name;
  std::string rest;  // the statement after "CREATE <TYPE> <name>"
  std::string sql() const { return std::string("CREATE ") + type + " " + name + rest; }
  std::string create(const std::string& schema) const {
    return std::string("CREATE ") + type + " " + quote_ident(schema) + "." + name + rest;
  }
};

// A mark is one look-up in the small table when the symbol is marked already. The condition stands in the
// trigger's WHEN, which costs less than a statement in its body, and the insert it guards never conflicts, so
// that no writer's own conflict clause can turn it into a failure; "OR IGNORE" tells SQLite so, which then
// keeps no statement journal for it. The symbols are never NULL (NOT NULL columns).
std::string when_unmarked(const char* row) {
  return std::string(" WHEN NOT EXISTS (SELECT 1 FROM ") + kStaleTable + " WHERE SYMBOL = " + row +
         ".SYMBOL) BEGIN INSERT OR IGNORE INTO " + kStaleTable + " VALUES (" + row + ".SYMBOL); END";
}

std::vector<Object> objects_of(FileId id) {
  std::vector<Object> objects;
  objects.push_back({"TABLE", kStaleTable, " (SYMBOL TEXT PRIMARY KEY) STRICT, WITHOUT ROWID"});
  if (id == FileId::kSec) {
    objects.push_back({"TABLE", kSummaryTable,
                       " (SYMBOL TEXT PRIMARY KEY, BASIS INTEGER NOT NULL, FIRST INTEGER NOT NULL, "
                       "MONTHS BLOB NOT NULL) STRICT"});
  }
  for (const MarkedTable& t : kMarkedTables) {
    if (t.file != id) continue;
    const std::string table = t.table;
    const std::string of = *t.columns ? std::string(" OF ") + t.columns : "";
    objects.push_back({"TRIGGER", table + "_chart_add", " AFTER INSERT ON " + table + when_unmarked("NEW")});
    objects.push_back(
        {"TRIGGER", table + "_chart_change", " AFTER UPDATE" + of + " ON " + table + when_unmarked("NEW")});
    // A record moved to another symbol leaves its old one changed too; only a write that sets the symbol
    // looks at this one.
    objects.push_back({"TRIGGER", table + "_chart_move",
                       " AFTER UPDATE OF SYMBOL ON " + table +
                           " WHEN OLD.SYMBOL IS NOT NEW.SYMBOL AND NOT EXISTS "
                           "(SELECT 1 FROM " +
                           kStaleTable + " WHERE SYMBOL = OLD.SYMBOL) BEGIN INSERT OR IGNORE INTO " +
                           kStaleTable + " VALUES (OLD.SYMBOL); END"});
    objects.push_back(
        {"TRIGGER", table + "_chart_delete", " AFTER DELETE ON " + table + when_unmarked("OLD")});
  }
  return objects;
}

bool intact_in(sqlite3* db, const std::string& schema, const std::vector<Object>& objects, int& rc) {
  Stmt s(db, "SELECT type, sql FROM " + quote_ident(schema) + ".sqlite_schema WHERE name = ?1");
  if (!s) {
    rc = s.prepare_rc();
    return false;
  }
  for (const Object& o : objects) {
    sqlite3_bind_text(s.get(), 1, o.name.c_str(), -1, SQLITE_TRANSIENT);
    const int step = sqlite3_step(s.get());
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
      rc = step;
      return false;
    }
    const auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(s.get(), col);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    std::string type = step == SQLITE_ROW ? text(0) : "";
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
    const bool same = step == SQLITE_ROW && type == o.type && text(1) == o.sql();
    s.reset();
    if (!same) return false;
  }
  return true;
}

std::string text_of(sqlite3_stmt* s, int col) {
  const unsigned char* t = sqlite3_column_text(s, col);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, col)))
           : std::string();
}

}  // namespace

bool holds_chart_marks(FileId id) {
  return std::find(std::begin(kMarkingFiles), std::end(kMarkingFiles), id) != std::end(kMarkingFiles);
}

int keep_chart_marks(sqlite3* db, FileId id, bool read_only, bool& intact, std::string& error) {
  intact = true;
  if (!holds_chart_marks(id)) return SQLITE_OK;
  const std::string schema = schema_name(id);
  const std::vector<Object> objects = objects_of(id);
  int rc = SQLITE_OK;
  const std::string q = quote_ident(schema);
  const long long version = query_int(db, "PRAGMA " + q + ".user_version", &rc);
  if (rc == SQLITE_OK) intact = version >= kChartSummaryVersion && intact_in(db, schema, objects, rc);
  if (rc != SQLITE_OK) error = describe_sqlite_error(db, rc, file_name(id));
  if (rc != SQLITE_OK || intact || read_only) return rc;
  // Made again whole: a mark missed while a trigger was missing could be anywhere, so every row goes too.
  std::string sql = "BEGIN; ";
  for (const Object& o : objects) {
    sql += std::string("DROP ") + o.type + " IF EXISTS " + q + "." + o.name + "; " + o.create(schema) + "; ";
  }
  if (id != FileId::kSec && main_has_table(db, kSummaryTable, rc))
    sql += std::string("DELETE FROM main.") + kSummaryTable + "; ";
  if (version < kChartSummaryVersion)
    sql += "PRAGMA " + q + ".user_version=" + std::to_string(kChartSummaryVersion) + "; ";
  rc = exec_sql(db, sql + "COMMIT");
  if (rc != SQLITE_OK) {
    error = describe_sqlite_error(db, rc, file_name(id));  // taken first: the rollback clears the message
    exec_sql(db, "ROLLBACK");
    return rc;
  }
  intact = true;
  return SQLITE_OK;
}

bool read_stale_marks(Database& db, std::vector<StaleMark>& out, std::string& error) {
  out.clear();
  for (const FileId id : kMarkingFiles) {
    Stmt s(db.handle(),
           std::string("SELECT SYMBOL FROM ") + quote_ident(schema_name(id)) + "." + kStaleTable);
    int rc = s.prepare_rc();
    while (s && (rc = sqlite3_step(s.get())) == SQLITE_ROW)
      out.push_back(StaleMark{text_of(s.get(), 0), 1u << static_cast<int>(id)});
    if (rc != SQLITE_DONE) {
      error = describe_sqlite_error(db.handle(), rc, file_name(id));
      return false;
    }
  }
  std::sort(out.begin(), out.end(),
            [](const StaleMark& a, const StaleMark& b) { return a.symbol < b.symbol; });
  std::vector<StaleMark> merged;
  for (StaleMark& m : out) {
    if (!merged.empty() && merged.back().symbol == m.symbol) {
      merged.back().files |= m.files;
    } else {
      merged.push_back(std::move(m));
    }
  }
  out = std::move(merged);
  return true;
}

bool read_chart_summary(Database& db, const std::vector<std::string>& wanted,
                        const std::function<void(ChartSummaryRow&)>& each, std::string& error) {
  if (wanted.empty()) return true;
  const std::string select = std::string("SELECT SYMBOL, BASIS, FIRST, MONTHS FROM main.") + kSummaryTable;
  // A few securities are looked up one by one; many are read in one pass in symbol order.
  const bool by_one = wanted.size() < 32;
  Stmt s(db.handle(), select + (by_one ? " WHERE SYMBOL = ?1" : " ORDER BY SYMBOL"));
  int rc = s.prepare_rc();
  ChartSummaryRow row;
  auto take = [&] {
    row.symbol = text_of(s.get(), 0);
    row.basis = sqlite3_column_int64(s.get(), 1);
    row.first = static_cast<Date>(sqlite3_column_int64(s.get(), 2));
    const void* blob = sqlite3_column_blob(s.get(), 3);
    row.months.assign(blob ? static_cast<const char*>(blob) : "",
                      static_cast<size_t>(sqlite3_column_bytes(s.get(), 3)));
    each(row);
  };
  if (s && by_one) {
    for (const std::string& symbol : wanted) {
      sqlite3_bind_text(s.get(), 1, symbol.c_str(), static_cast<int>(symbol.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(s.get());
      if (rc == SQLITE_ROW) take();
      s.reset();
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) break;
      rc = SQLITE_DONE;
    }
  } else if (s) {
    size_t at = 0;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      const std::string symbol = text_of(s.get(), 0);
      while (at < wanted.size() && wanted[at] < symbol) ++at;
      if (at == wanted.size()) {
        rc = SQLITE_DONE;
        break;
      }
      if (wanted[at] == symbol) take();
    }
  }
  if (rc == SQLITE_DONE) return true;
  error = describe_sqlite_error(db.handle(), rc, SecRec::kFile);
  return false;
}

bool store_chart_summary(Database& db, const std::vector<ChartSummaryRow>& rows,
                         const std::vector<std::string>& gone, const std::vector<StaleMark>& cleared) {
  if (rows.empty() && gone.empty() && cleared.empty()) return true;
  if (db.in_transaction() || db.begin() != SQLITE_OK) return false;
  sqlite3* h = db.handle();
  // Every page the rows fill stays in the cache until the commit, rather than being spilled halfway.
  size_t bytes = 0;
  for (const ChartSummaryRow& r : rows) bytes += r.months.size() + r.symbol.size() + 16;
  db.reserve_cache("main", static_cast<int64_t>(bytes / 2048 + rows.size() + gone.size()));
  bool ok = true;
  {
    Stmt put(h, std::string("INSERT OR REPLACE INTO main.") + kSummaryTable +
                    " (SYMBOL, BASIS, FIRST, MONTHS) VALUES (?1, ?2, ?3, ?4)");
    ok = static_cast<bool>(put);
    for (size_t i = 0; ok && i < rows.size(); ++i) {
      const ChartSummaryRow& r = rows[i];
      sqlite3_bind_text(put.get(), 1, r.symbol.c_str(), static_cast<int>(r.symbol.size()), SQLITE_STATIC);
      sqlite3_bind_int64(put.get(), 2, r.basis);
      sqlite3_bind_int64(put.get(), 3, r.first);
      sqlite3_bind_blob(put.get(), 4, r.months.data(), static_cast<int>(r.months.size()), SQLITE_STATIC);
      ok = sqlite3_step(put.get()) == SQLITE_DONE;
      put.reset();
    }
    Stmt drop(h, std::string("DELETE FROM main.") + kSummaryTable + " WHERE SYMBOL = ?1");
    ok = ok && static_cast<bool>(drop);
    for (size_t i = 0; ok && i < gone.size(); ++i) {
      sqlite3_bind_text(drop.get(), 1, gone[i].c_str(), static_cast<int>(gone[i].size()), SQLITE_STATIC);
      ok = sqlite3_step(drop.get()) == SQLITE_DONE;
      drop.reset();
    }
    for (const FileId id : kMarkingFiles) {
      const unsigned bit = 1u << static_cast<int>(id);
      Stmt clear;
      for (size_t i = 0; ok && i < cleared.size(); ++i) {
        if (!(cleared[i].files & bit)) continue;
        if (!clear) {
          clear = Stmt(h, std::string("DELETE FROM ") + quote_ident(schema_name(id)) + "." + kStaleTable +
                              " WHERE SYMBOL = ?1");
          if (!(ok = static_cast<bool>(clear))) break;
        }
        const std::string& symbol = cleared[i].symbol;
        sqlite3_bind_text(clear.get(), 1, symbol.c_str(), static_cast<int>(symbol.size()), SQLITE_STATIC);
        ok = sqlite3_step(clear.get()) == SQLITE_DONE;
        clear.reset();
      }
    }
  }
  if (ok && db.commit() == SQLITE_OK) return true;
  db.rollback();
  return false;
}

}  // namespace quorix

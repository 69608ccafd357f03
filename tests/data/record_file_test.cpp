#include "data/record_file.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "data/database.h"
#include "support/data_fixture.h"

namespace quorix {
namespace {

using test::DataFixture;

class RecordFileTest : public DataFixture {
 protected:
  void add_lot(const char* symbol, Date date, const char* notes) {
    buf.OPN = OpnRec{};
    buf.OPN.SYMBOL = symbol;
    buf.OPN.DATE = date;
    buf.OPN.NOTES = notes;
    ASSERT_EQ(files->opn.add(), Rc::kOk) << files->opn.error();
  }
  // Notes of the lots read with next() (or previous()) until the end or another symbol.
  std::vector<std::string> walk(bool forward, const char* symbol = nullptr) {
    std::vector<std::string> seen;
    while ((forward ? files->opn.next() : files->opn.previous()) == Rc::kOk) {
      if (symbol && !(buf.OPN.SYMBOL == symbol)) break;
      seen.push_back(buf.OPN.NOTES.str());
    }
    return seen;
  }
  void set_at(const char* symbol, Date date) {
    buf.OPN.SYMBOL = symbol;
    buf.OPN.DATE = date;
    files->opn.set();
  }
};

using Notes = std::vector<std::string>;

TEST_F(RecordFileTest, KeyOrderWithDuplicatesInInsertionOrderBothWays) {
  add_lot("B", 20, "b20");
  add_lot("A", 10, "a10-1");
  add_lot("A", 5, "a5");
  add_lot("A", 10, "a10-2");  // same security and day: both kept, in the order added
  add_lot("A", 10, "a10-3");

  files->opn.set_start();
  EXPECT_EQ(walk(true), (Notes{"a5", "a10-1", "a10-2", "a10-3", "b20"}));
  EXPECT_EQ(files->opn.next(), Rc::kEnd);
  files->opn.set_end();
  EXPECT_EQ(walk(false), (Notes{"b20", "a10-3", "a10-2", "a10-1", "a5"}));
  EXPECT_EQ(files->opn.previous(), Rc::kEnd);  // beginning of file

  // Turning round in the middle reads the neighbours of the record last read.
  files->opn.set_start();
  files->opn.next();
  files->opn.next();
  files->opn.next();  // a10-2
  ASSERT_EQ(files->opn.previous(), Rc::kOk);
  EXPECT_EQ(buf.OPN.NOTES, "a10-1");
  ASSERT_EQ(files->opn.next(), Rc::kOk);
  EXPECT_EQ(buf.OPN.NOTES, "a10-2");

  // Past the end, previous() comes back to the last record; past the beginning, next() to the first.
  files->opn.set_end();
  EXPECT_EQ(files->opn.next(), Rc::kEnd);
  ASSERT_EQ(files->opn.previous(), Rc::kOk);
  EXPECT_EQ(buf.OPN.NOTES, "b20");
}

TEST_F(RecordFileTest, PositionByKey) {
  add_lot("A", 5, "a5");
  add_lot("A", 10, "a10-1");
  add_lot("A", 10, "a10-2");
  add_lot("B", 20, "b20");
  struct Case {
    const char* symbol;
    Date date;
    Notes forward;   // next() from the position
    Notes backward;  // previous() from the position
  } cases[] = {
      {"A", 10, {"a10-1", "a10-2", "b20"}, {"a10-2", "a10-1", "a5"}},  // >= going on, <= going back
      {"A", 7, {"a10-1", "a10-2", "b20"}, {"a5"}},
      {"A", 0, {"a5", "a10-1", "a10-2", "b20"}, {}},
      {"A", kMaxDate, {"b20"}, {"a10-2", "a10-1", "a5"}},  // the latest lot of A
      {"C", 0, {}, {"b20", "a10-2", "a10-1", "a5"}},
      {"", 0, {"a5", "a10-1", "a10-2", "b20"}, {}},
  };
  for (const Case& c : cases) {
    set_at(c.symbol, c.date);
    EXPECT_EQ(walk(true), c.forward) << c.symbol << " " << c.date;
    set_at(c.symbol, c.date);
    EXPECT_EQ(walk(false), c.backward) << c.symbol << " " << c.date;
  }
}

TEST_F(RecordFileTest, SymbolsCompareBlankPadded) {
  buf.SEC = SecRec{};
  buf.SEC.SYMBOL = "AB";
  buf.SEC.NAME = "Alpha Beta";
  ASSERT_EQ(files->sec.add(), Rc::kOk);
  buf.SEC = SecRec{};
  buf.SEC.SYMBOL = "AB   ";
  EXPECT_EQ(files->sec.add(), Rc::kDuplicate);
  EXPECT_EQ(files->sec.error(), "Creates duplicate key");
  buf.SEC.SYMBOL = "AB   ";
  ASSERT_EQ(files->sec.get_by_key(), Rc::kOk);
  EXPECT_EQ(buf.SEC.NAME, "Alpha Beta");
  EXPECT_EQ(buf.SEC.SYMBOL.padded(), "AB   ");
  buf.SEC.SYMBOL = "ABC";
  EXPECT_EQ(files->sec.get_by_key(), Rc::kNotFound);
}

TEST_F(RecordFileTest, UniquePriceKeyAndDuplicateOnRewrite) {
  buf.PRC = PrcRec{"X", 100, Price::parse("1.5").value()};
  ASSERT_EQ(files->prc.add(), Rc::kOk);
  buf.PRC = PrcRec{"X", 101, Price::parse("1.6").value()};
  ASSERT_EQ(files->prc.add(), Rc::kOk);
  buf.PRC = PrcRec{"X", 100, Price::parse("9").value()};
  EXPECT_EQ(files->prc.add(), Rc::kDuplicate);

  // Moving the second price onto the first one's day is refused and changes nothing.
  buf.PRC = PrcRec{"X", 101, {}};
  ASSERT_EQ(files->prc.get_by_key(), Rc::kOk);
  buf.PRC.PRICE_DATE = 100;
  EXPECT_EQ(files->prc.put(), Rc::kDuplicate);
  int64_t n = 0;
  ASSERT_EQ(files->prc.count(n), Rc::kOk);
  EXPECT_EQ(n, 2);
  buf.PRC = PrcRec{"X", 100, {}};
  ASSERT_EQ(files->prc.get_by_key(), Rc::kOk);
  EXPECT_EQ(buf.PRC.PRICE, Price::parse("1.5").value());
}

TEST_F(RecordFileTest, GetPutEraseByPosition) {
  add_lot("A", 1, "one");
  int64_t one = files->opn.position();
  add_lot("A", 2, "two");
  int64_t two = files->opn.position();
  EXPECT_NE(one, 0);
  EXPECT_NE(one, two);

  ASSERT_EQ(files->opn.get(one), Rc::kOk);
  EXPECT_EQ(buf.OPN.NOTES, "one");
  buf.OPN.NOTES = "uno";
  buf.OPN.SHARES = Shares::parse("12.5").value();
  ASSERT_EQ(files->opn.put(), Rc::kOk);
  ASSERT_EQ(files->opn.get(one), Rc::kOk);
  EXPECT_EQ(buf.OPN.NOTES, "uno");
  EXPECT_EQ(buf.OPN.SHARES.to_string(), "12.5000");

  ASSERT_EQ(files->opn.erase(two), Rc::kOk);
  EXPECT_EQ(files->opn.get(two), Rc::kNotFound);
  EXPECT_EQ(files->opn.erase(two), Rc::kError);  // already gone: never silently "done"
  ASSERT_EQ(files->opn.get(one), Rc::kOk);
  ASSERT_EQ(files->opn.erase(), Rc::kOk);
  int64_t n = -1;
  files->opn.count(n);
  EXPECT_EQ(n, 0);

  // Positions are never reused, so a remembered position cannot find another record.
  add_lot("A", 3, "three");
  EXPECT_GT(files->opn.position(), two);
}

TEST_F(RecordFileTest, RewritingEverySymbolWhileWalkingIt) {
  for (Date d : {3, 1, 2, 2}) add_lot("OLD", d, std::string("d").append(std::to_string(d)).c_str());
  add_lot("AAA", 1, "other-before");
  add_lot("ZZZ", 1, "other-after");
  // Rename to a symbol that sorts after OLD (met again if the walk were not safe) and to one before it.
  for (const char* to : {"PEW", "NEW"}) {
    const char* from = std::string(to) == "PEW" ? "OLD" : "PEW";
    set_at(from, 0);
    int visited = 0;
    while (files->opn.next() == Rc::kOk && buf.OPN.SYMBOL == from) {
      ++visited;
      buf.OPN.SYMBOL = to;
      ASSERT_EQ(files->opn.put(), Rc::kOk) << files->opn.error();
    }
    EXPECT_EQ(visited, 4) << to;
    set_at(to, 0);
    EXPECT_EQ(walk(true, to), (Notes{"d1", "d2", "d2", "d3"})) << to;
  }
  set_at("OLD", 0);
  EXPECT_EQ(walk(true, "OLD"), Notes{});
}

TEST_F(RecordFileTest, DeletingWhileWalking) {
  for (Date d = 1; d <= 5; ++d) add_lot("A", d, std::string("d").append(std::to_string(d)).c_str());
  set_at("A", 0);
  while (files->opn.next() == Rc::kOk) {
    if (buf.OPN.DATE % 2 == 1) {
      ASSERT_EQ(files->opn.erase(), Rc::kOk);
    }
  }
  files->opn.set_start();
  EXPECT_EQ(walk(true), (Notes{"d2", "d4"}));
}

TEST_F(RecordFileTest, PositionsOfAKeyPrefix) {
  add_lot("A", 2, "a2");
  add_lot("B", 1, "b1");
  add_lot("A", 1, "a1");
  buf.OPN.SYMBOL = "A";
  std::vector<int64_t> pos;
  ASSERT_EQ(files->opn.positions(1, pos), Rc::kOk);
  ASSERT_EQ(pos.size(), 2u);
  files->opn.get(pos[0]);
  EXPECT_EQ(buf.OPN.NOTES, "a1");
}

// The narrow reads: only the named fields, the rest left blank; in position order, or at chosen positions.
TEST_F(RecordFileTest, NamedFieldsInPositionOrder) {
  add_lot("B", 2, "b2");
  add_lot("A", 1, "a1");
  buf.OPN = OpnRec{};
  buf.OPN.SYMBOL = "A";
  buf.OPN.DATE = 3;
  buf.OPN.SHARES = Shares::parse("5").value();
  buf.OPN.NOTES = "a3";
  ASSERT_EQ(files->opn.add(), Rc::kOk);
  std::vector<std::string> seen;
  std::vector<int64_t> positions;
  ASSERT_EQ(files->opn.scan_fields({"SYMBOL", "SHARES"},
                                   [&](const OpnRec& r, int64_t pos) {
                                     EXPECT_EQ(r.DATE, 0);
                                     EXPECT_TRUE(r.NOTES.empty());
                                     seen.push_back(r.SYMBOL.str() + " " + std::to_string(r.SHARES.units()));
                                     positions.push_back(pos);
                                     return true;
                                   }),
            Rc::kOk);
  EXPECT_EQ(seen, (Notes{"B 0", "A 0", "A 50000"}));

  // At positions given out of order: read in position order; a position with no record ends it.
  seen.clear();
  ASSERT_EQ(files->opn.fields_at({positions[2], positions[0]}, {"NOTES"},
                                 [&](const OpnRec& r, int64_t) {
                                   seen.push_back(r.NOTES.str());
                                   return true;
                                 }),
            Rc::kOk);
  EXPECT_EQ(seen, (Notes{"b2", "a3"}));
  EXPECT_EQ(files->opn.fields_at({positions[2] + 1}, {"NOTES"}, [](const OpnRec&, int64_t) { return true; }),
            Rc::kNotFound);
  EXPECT_EQ(files->opn.scan_fields({"NOPE"}, [](const OpnRec&, int64_t) { return true; }), Rc::kError);
}

// The last record of a symbol on or before a key: never another symbol's, and none before the first.
TEST_F(RecordFileTest, LastPositionOnOrBeforeAKey) {
  int64_t at_a10 = 0, at_a20 = 0;
  for (const auto& [symbol, date, pos] : {std::tuple{"A", 10, &at_a10}, std::tuple{"A", 20, &at_a20},
                                          std::tuple{"B", 5, static_cast<int64_t*>(nullptr)}}) {
    buf.PRC = PrcRec{symbol, date, Price::parse("1").value()};
    ASSERT_EQ(files->prc.add(), Rc::kOk);
    if (pos) *pos = files->prc.position();
  }
  struct Case {
    const char* symbol;
    Date date;
    Rc rc;
    int64_t pos;
  };
  for (const Case& c :
       {Case{"A", 9, Rc::kNotFound, 0}, Case{"A", 10, Rc::kOk, at_a10}, Case{"A", 19, Rc::kOk, at_a10},
        Case{"A", 99, Rc::kOk, at_a20}, Case{"B", 4, Rc::kNotFound, 0}, Case{"AA", 99, Rc::kNotFound, 0}}) {
    int64_t pos = 0;
    EXPECT_EQ(files->prc.last_position(PrcRec{c.symbol, c.date, {}}, pos), c.rc) << c.symbol << c.date;
    EXPECT_EQ(pos, c.pos) << c.symbol << " " << c.date;
  }
}

// Many look-ups at once, more than one statement takes: each the same as its own last_position, and none
// looked for past the first value with no record.
TEST_F(RecordFileTest, LastPositionsOfManyValuesAtOnce) {
  for (const char* symbol : {"A", "B", "C"}) {
    for (Date date = 10; date <= 400; date += 10) {
      buf.PRC = PrcRec{symbol, date, Price::parse("1").value()};
      ASSERT_EQ(files->prc.add(), Rc::kOk);
    }
  }
  std::vector<int64_t> lasts;
  for (int64_t date = 420; date > 0; date -= 7) lasts.push_back(date);
  std::vector<int64_t> found;
  ASSERT_EQ(files->prc.last_positions(PrcRec{"B", 0, {}}, lasts, found), Rc::kOk) << files->prc.error();
  ASSERT_EQ(found.size(), lasts.size());
  for (size_t i = 0; i < lasts.size(); ++i) {
    int64_t pos = 0;
    const Rc rc = files->prc.last_position(PrcRec{"B", static_cast<Date>(lasts[i]), {}}, pos);
    EXPECT_EQ(found[i], rc == Rc::kOk ? pos : 0) << lasts[i];
  }
  EXPECT_EQ(found.back(), 0);
  ASSERT_EQ(files->prc.last_positions(PrcRec{"BB", 0, {}}, lasts, found), Rc::kOk);
  EXPECT_EQ(found, std::vector<int64_t>(lasts.size(), 0));
}

// One symbol range of a file in key order, of the named fields alone; and the records at many positions,
// some given twice, in more than one statement's share.
TEST_F(RecordFileTest, NamedFieldsOfASymbolRangeAndOfManyPositions) {
  std::vector<int64_t> positions;
  for (int i = 0; i < 50; ++i) {
    add_lot(i % 2 ? "B" : (i % 3 ? "A" : "C"), 100 - i, std::to_string(i).c_str());
    positions.push_back(files->opn.position());
  }
  add_lot("BA", 1, "ba");
  std::vector<std::string> seen;
  OpnRec from, to;
  from.SYMBOL = "B";
  to.SYMBOL = "C";
  ASSERT_EQ(files->opn.range_fields(from, to, {"SYMBOL", "DATE"},
                                    [&](const OpnRec& r, int64_t) {
                                      EXPECT_TRUE(r.NOTES.empty());
                                      seen.push_back(r.SYMBOL.str() + std::to_string(r.DATE));
                                      return seen.size() < 27;
                                    }),
            Rc::kOk);
  ASSERT_EQ(seen.size(), 27u);
  EXPECT_EQ(seen[0], "B51");
  EXPECT_EQ(seen[24], "B99");
  EXPECT_EQ(seen[25], "BA1");
  EXPECT_EQ(seen[26], "C52");

  std::vector<int64_t> wanted = positions;
  wanted.insert(wanted.end(), positions.begin() + 30, positions.begin() + 40);
  seen.clear();
  ASSERT_EQ(files->opn.fields_at(wanted, {"NOTES"},
                                 [&](const OpnRec& r, int64_t) {
                                   seen.push_back(r.NOTES.str());
                                   return true;
                                 }),
            Rc::kOk);
  ASSERT_EQ(seen.size(), 60u);
  EXPECT_EQ(seen[30], "30");
  EXPECT_EQ(seen[31], "30");
  EXPECT_EQ(seen.back(), "49");
  // A position with no record in a later share: the records before it are read, then it is not found.
  wanted = positions;
  wanted[45] = positions.back() + 100;
  size_t read = 0;
  EXPECT_EQ(files->opn.fields_at(wanted, {"NOTES"},
                                 [&](const OpnRec&, int64_t) {
                                   ++read;
                                   return true;
                                 }),
            Rc::kNotFound);
  EXPECT_EQ(read, 49u);
}

// A connection beside the program's reads what it committed, though the program holds every file's lock;
// a write still open is the program's alone.
// (The folder's name holds what a file's URI would take for its own.)
TEST_F(RecordFileTest, AConnectionBesideReadsWhatIsCommitted) {
  const std::filesystem::path odd = dir.path() / "a%41 b?c#d";
  std::filesystem::create_directory(odd);
  files.reset();
  files = std::make_unique<DataFiles>(odd, buf.refs());
  ASSERT_EQ(open_or_create_all(*files).result, OpenResult::kOpened);
  add_lot("A", 1, "kept");
  ASSERT_FALSE(files->db().writing());
  {
    OpnRec side_buf;
    RecordFile<OpnRec> opn(side_buf);
    Database beside;  // closed first, which detaches the file
    std::string error;
    ASSERT_TRUE(beside.open_beside(files->db(), {"opn"}, error)) << error;
    opn.attach(&beside, "opn");
    int64_t n = 0;
    ASSERT_EQ(opn.count(n), Rc::kOk) << opn.error();
    EXPECT_EQ(n, 1);
  }
  const Bulk group(files->db());
  add_lot("B", 2, "open");
  EXPECT_TRUE(files->db().writing());
  Database beside;
  std::string error;
  EXPECT_FALSE(beside.open_beside(files->db(), {"opn", "nope"}, error));
  EXPECT_FALSE(error.empty());
}

// A rewrite that keeps the key and one that changes it, and one at a position whose record is gone: the
// last is an error whichever way the record would have been written, and adds nothing.
TEST_F(RecordFileTest, RewriteByPositionKeepingOrChangingTheKey) {
  add_lot("A", 1, "one");
  const int64_t one = files->opn.position();
  OpnRec lot = files->opn.find_at(one).record;
  lot.NOTES = "kept";
  ASSERT_EQ(files->opn.put(one, lot), Rc::kOk) << files->opn.error();
  lot.DATE = 7;
  lot.NOTES = "moved";
  ASSERT_EQ(files->opn.put(one, lot), Rc::kOk) << files->opn.error();
  const Found<OpnRec> back = files->opn.find_at(one);
  EXPECT_EQ(back.record.DATE, 7);
  EXPECT_EQ(back.record.NOTES, "moved");

  ASSERT_EQ(files->opn.erase(one), Rc::kOk);
  for (Date d : {7, 8}) {
    lot.DATE = d;
    EXPECT_EQ(files->opn.put(one, lot), Rc::kError) << d;
    EXPECT_NE(files->opn.error().find("no longer there"), std::string::npos) << files->opn.error();
  }
  int64_t n = -1;
  files->opn.count(n);
  EXPECT_EQ(n, 0);
}

TEST_F(RecordFileTest, BulkRewriteOfCollectedPositions) {
  for (Date d : {3, 1, 2}) add_lot("A", d, "a");
  add_lot("B", 1, "b");
  buf.OPN.SYMBOL = "A";
  std::vector<int64_t> pos;
  ASSERT_EQ(files->opn.positions(1, pos), Rc::kOk);
  buf.OPN.NOTES = "buffer";
  ASSERT_EQ(files->opn.rewrite(pos, [](OpnRec& r) { r.NOTES = "x" + std::to_string(r.DATE); }), Rc::kOk);
  EXPECT_EQ(buf.OPN.NOTES, "buffer");
  set_at("A", 0);
  EXPECT_EQ(walk(true), (Notes{"x1", "x2", "x3", "b"}));

  // A position without a record stops it with kNotFound.
  ASSERT_EQ(files->opn.erase(pos[1]), Rc::kOk);
  EXPECT_EQ(files->opn.rewrite(pos, [](OpnRec& r) { r.NOTES = "y"; }), Rc::kNotFound);
}

// The file's page cache may hold the pages a group's rewrite dirties, and has its size back once the group
// is committed or undone.
TEST_F(RecordFileTest, BulkRewriteRaisesTheCacheUntilTheGroupEnds) {
  sqlite3* db = files->db().handle();
  const auto cache_size = [&] { return query_int(db, "PRAGMA opn.cache_size"); };
  ASSERT_EQ(exec_sql(db, "PRAGMA opn.cache_size=-16"), SQLITE_OK);  // 4 pages: a small file outgrows it
  std::vector<int64_t> pos;
  for (int d = 1; d <= 500; ++d) {
    add_lot("A", d, "n");
    pos.push_back(files->opn.position());
  }
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit);
    {
      Bulk bulk(files->db());
      ASSERT_EQ(files->opn.rewrite(pos, [](OpnRec& r) { r.NOTES = "m"; }), Rc::kOk);
      EXPECT_GT(cache_size(), 4);  // in pages now
      EXPECT_EQ(query_int(db, "PRAGMA main.cache_size"), -2000);
      if (commit) {
        EXPECT_EQ(bulk.commit(), "");
      }
    }
    EXPECT_EQ(cache_size(), -16);
  }
  // Outside a group each record is its own transaction: nothing is raised.
  ASSERT_EQ(files->opn.rewrite(pos, [](OpnRec& r) { r.NOTES = "o"; }), Rc::kOk);
  EXPECT_EQ(cache_size(), -16);
}

TEST_F(RecordFileTest, ValueTooLargeForItsFieldIsRefusedNotCut) {
  buf.SEC = SecRec{};
  buf.SEC.SYMBOL = "BIG";
  buf.SEC.OPN_AMT = Money::whole(10'000'000);  // 8 integer digits in a DECIMAL(9,2)
  EXPECT_EQ(files->sec.add(), Rc::kTooLarge);
  EXPECT_EQ(files->sec.error(), "Value too large for field OPN_AMT");
  buf.SEC.OPN_AMT = Money::from_units(999'999'999);  // 9,999,999.99 fits
  buf.SEC.NAME = std::string(26, 'N');               // one character too many
  EXPECT_EQ(files->sec.add(), Rc::kTooLarge);
  EXPECT_EQ(files->sec.error(), "Value too large for field NAME");
  buf.SEC.NAME = std::string(25, 'N');
  EXPECT_EQ(files->sec.add(), Rc::kOk);
  int64_t n = 0;
  files->sec.count(n);
  EXPECT_EQ(n, 1);
}

TEST_F(RecordFileTest, EveryFieldKindRoundTrips) {
  buf.CLS = ClsRec{};
  buf.CLS.SYMBOL = "Q";
  buf.CLS.DATE = kMaxDate;
  buf.CLS.ST_FLAG = "Y";
  buf.CLS.SHARES = Shares::from_units(-99'999'999'999);
  buf.CLS.PRICE = Price::parse("0.0001").value();
  buf.CLS.AMT = Money::parse("-1234567.89").value();
  buf.CLS.COMM = Comm::parse("999.99").value();
  buf.CLS.NOTES = "twenty characters..";
  buf.CLS.OPN_DATE = kMinDate;
  ClsRec written = buf.CLS;
  ASSERT_EQ(files->cls.add(), Rc::kOk);
  buf.CLS = ClsRec{};
  files->cls.set_start();
  ASSERT_EQ(files->cls.next(), Rc::kOk);
  EXPECT_EQ(buf.CLS.SHARES, written.SHARES);
  EXPECT_EQ(buf.CLS.PRICE, written.PRICE);
  EXPECT_EQ(buf.CLS.AMT, written.AMT);
  EXPECT_EQ(buf.CLS.COMM, written.COMM);
  EXPECT_EQ(buf.CLS.NOTES, written.NOTES);
  EXPECT_EQ(buf.CLS.DATE, kMaxDate);
  EXPECT_EQ(buf.CLS.OPN_DATE, kMinDate);
  EXPECT_EQ(buf.CLS.ST_FLAG, "Y");
}

TEST_F(RecordFileTest, BulkModeCommitsOrUndoesItsWrites) {
  {
    Bulk bulk(files->db());
    ASSERT_TRUE(bulk.ok());
    for (int i = 1; i <= 100; ++i) add_lot("A", i, "bulk");
    ASSERT_EQ(bulk.commit(), "");
  }
  {
    Bulk bulk(files->db());
    add_lot("A", 500, "undone");
  }  // not committed
  int64_t n = 0;
  files->opn.count(n);
  EXPECT_EQ(n, 100);
  reopen();
  files->opn.count(n);
  EXPECT_EQ(n, 100);
}

// find() may answer again without reading while nothing was written or undone: each case reads inside a
// write and then checks that the answer follows what the file holds afterwards.
TEST_F(RecordFileTest, FindFollowsWritesAndRollbacks) {
  RecordFile<SecRec>& sec = files->sec;
  SecRec key;
  key.SYMBOL = "A";
  const auto name = [&] {
    const Found<SecRec> f = sec.find(key);
    return f ? f.record.NAME.str() : std::string("none");
  };
  EXPECT_EQ(name(), "none");
  buf.SEC = SecRec{};
  buf.SEC.SYMBOL = "A";
  buf.SEC.NAME = "First";
  ASSERT_EQ(sec.add(), Rc::kOk);
  EXPECT_EQ(name(), "First");
  const int64_t pos = sec.find(key).pos;
  SecRec renamed = sec.find(key).record;
  renamed.NAME = "Second";
  {
    Bulk undone(files->db());
    ASSERT_EQ(sec.put(pos, renamed), Rc::kOk);
    EXPECT_EQ(name(), "Second");
  }
  EXPECT_EQ(name(), "First");
  ASSERT_EQ(files->db().begin(), SQLITE_OK);
  ASSERT_EQ(sec.put(pos, renamed), Rc::kOk);
  EXPECT_EQ(name(), "Second");
  ASSERT_EQ(files->db().rollback(), SQLITE_OK);
  EXPECT_EQ(name(), "First");
  ASSERT_EQ(sec.erase(pos), Rc::kOk);
  EXPECT_EQ(name(), "none");
}

// The securities file keeps every record it read or wrote across writes to the other files; each case
// changes the file by one route and checks that find() answers as the file holds it afterwards.
TEST_F(RecordFileTest, KeptSecuritiesFollowEveryRouteOfChange) {
  RecordFile<SecRec>& sec = files->sec;
  const auto name = [&](const char* symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    const Found<SecRec> f = sec.find(key);
    return f ? f.record.NAME.str() : std::string("none");
  };
  const auto add = [&](const char* symbol, const char* name) {
    buf.SEC = SecRec{};
    buf.SEC.SYMBOL = symbol;
    buf.SEC.NAME = name;
    ASSERT_EQ(sec.add(), Rc::kOk);
  };
  const auto rewrite = [&](const char* symbol, const char* to_symbol, const char* name) {
    SecRec key;
    key.SYMBOL = symbol;
    Found<SecRec> f = sec.find(key);
    ASSERT_TRUE(f);
    f.record.SYMBOL = to_symbol;
    f.record.NAME = name;
    ASSERT_EQ(sec.put(f.pos, f.record), Rc::kOk);
  };
  Database& db = files->db();
  ASSERT_EQ(db.begin(), SQLITE_OK);
  EXPECT_EQ(name("A"), "none");
  add("A", "Alpha");
  add("B", "Beta");
  EXPECT_EQ(name("A"), "Alpha");
  EXPECT_EQ(name("B"), "Beta");
  // Writes to another file leave what is kept; a write through this one is what it keeps next.
  add_lot("A", 1, "lot");
  rewrite("A", "A", "Alpha 2");
  add_lot("A", 2, "lot");
  EXPECT_EQ(name("A"), "Alpha 2");
  EXPECT_EQ(name("B"), "Beta");
  // A group undone: the record as it was before it.
  {
    Bulk line(db);
    Bulk entry(db);  // shares the line's savepoint: nothing written yet
    rewrite("B", "B", "Beta 2");
    add_lot("B", 3, "lot");
    EXPECT_EQ(name("B"), "Beta 2");
  }
  EXPECT_EQ(name("B"), "Beta");
  EXPECT_EQ(name("A"), "Alpha 2");
  // A key changed: the old key is gone, the new one found.
  rewrite("A", "C", "Gamma");
  EXPECT_EQ(name("A"), "none");
  EXPECT_EQ(name("C"), "Gamma");
  add("A", "Alpha 3");
  EXPECT_EQ(name("A"), "Alpha 3");
  // A row changed by another route than the file's own writes.
  ASSERT_EQ(exec_sql(db.handle(), "UPDATE main.security SET NAME = 'Beta 3' WHERE SYMBOL = 'B'"), SQLITE_OK);
  EXPECT_EQ(name("B"), "Beta 3");
  SecRec b;
  b.SYMBOL = "B";
  ASSERT_EQ(sec.erase(sec.find(b).pos), Rc::kOk);
  EXPECT_EQ(name("B"), "none");
  ASSERT_EQ(db.rollback(), SQLITE_OK);
  EXPECT_EQ(name("A"), "none");
  EXPECT_EQ(name("C"), "none");
}

// A group opened as the first thing inside another shares its savepoint; undone, it leaves the outer one
// open with nothing of its own, and each level keeps or undoes exactly its writes.
TEST_F(RecordFileTest, AGroupOpenedFirstInAnotherSharesItsSavepoint) {
  const auto notes = [&] {
    set_at("A", 0);
    return walk(true, "A");
  };
  for (const bool in_transaction : {false, true}) {
    SCOPED_TRACE(in_transaction ? "inside a transaction" : "the outer group begins the transaction");
    if (in_transaction) {
      ASSERT_EQ(files->db().begin(), SQLITE_OK);
    }
    {
      Bulk outer(files->db());
      {
        Bulk inner(files->db());  // shared
        add_lot("A", 1, "undone");
      }
      add_lot("A", 2, "outer");
      {
        Bulk inner(files->db());  // its own: the outer one has a write
        add_lot("A", 3, "undone");
      }
      {
        Bulk inner(files->db());
        add_lot("A", 4, "inner");
        ASSERT_EQ(inner.commit(), "");
      }
      ASSERT_EQ(outer.commit(), "");
    }
    {
      Bulk outer(files->db());
      Bulk inner(files->db());  // shared, kept, then the outer one undone
      add_lot("A", 5, "undone");
      ASSERT_EQ(inner.commit(), "");
    }
    if (in_transaction) {
      ASSERT_EQ(files->db().commit(), SQLITE_OK);
    }
    EXPECT_FALSE(files->db().in_transaction());
    EXPECT_EQ(notes(), (std::vector<std::string>{"outer", "inner"}));
    ASSERT_EQ(exec_sql(files->db().handle(), "DELETE FROM opn.open_lot"), SQLITE_OK);
  }
}

TEST_F(RecordFileTest, AroundReadsTheNearestOfOneSymbolOnBothSides) {
  const auto add_price = [&](const char* symbol, Date date) {
    buf.PRC = PrcRec{};
    buf.PRC.SYMBOL = symbol;
    buf.PRC.PRICE_DATE = date;
    ASSERT_EQ(files->prc.add(), Rc::kOk);
  };
  for (Date d : {50, 10, 40, 20, 30}) add_price("A", d);
  add_price("B", 35);
  add_price("AA", 31);
  const auto dates = [&](Date at, int below, int from) {
    PrcRec key;
    key.SYMBOL = "A";
    key.PRICE_DATE = at;
    std::vector<Found<PrcRec>> out;
    EXPECT_EQ(files->prc.around(key, below, from, out), Rc::kOk);
    std::vector<Date> seen;
    for (const Found<PrcRec>& f : out) seen.push_back(f.record.PRICE_DATE);
    return seen;
  };
  EXPECT_EQ(dates(30, 2, 3), (std::vector<Date>{10, 20, 30, 40, 50}));
  EXPECT_EQ(dates(35, 2, 3), (std::vector<Date>{20, 30, 40, 50}));
  EXPECT_EQ(dates(35, 1, 1), (std::vector<Date>{30, 40}));
  EXPECT_EQ(dates(5, 2, 2), (std::vector<Date>{10, 20}));
  EXPECT_EQ(dates(60, 2, 2), (std::vector<Date>{40, 50}));
}

}  // namespace
}  // namespace quorix

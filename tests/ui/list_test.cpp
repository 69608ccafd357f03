/*
 * Drives a List with keys queued on a virtual terminal, then checks the drawn rows, the highlight
 * bar and the ListEvent handed back. The fixture stores 50 lots of one symbol between lots of two
 * others and keeps the same labels in a plain table, so a record source and a table source can
 * face equal expectations. A test queues its keys, ending with one that the list hands back, and
 * then calls run(). What the list draws outside run() reaches the terminal only after flush(), so
 * checks on it need that call first.
 */
#include "ui/list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/utf8.h"
#include "support/data_fixture.h"
#include "ui/menu.h"
#include "ui/virtual_terminal.h"

namespace quorix {
namespace {

std::string label(int i) {
  char s[16];
  std::snprintf(s, sizeof s, "Entry %02d", i);
  return s;
}

// A whole row of the full-screen list window: the frame around `inner`.
std::string row(const std::string& inner) {
  // The 78 columns are the 80 of the window less the two frame columns. Length is counted in
  // decoded characters, not UTF-8 bytes, and `inner` must not exceed 78 of them because the
  // subtraction is unsigned.
  const std::string v = to_utf8(U"\u2551");
  return v + inner + std::string(78 - from_utf8(inner).size(), ' ') + v;
}

std::string entry_row(int i) {
  // Two blanks fill columns 2 and 3 after the frame, which puts the label at column 4, where
  // Harness draws it.
  return row("  " + label(i));
}

using Label = std::function<std::string(EntryId)>;

// The window of the list (25 x 80: window rows are screen rows), the list area on rows 6 to 23 with a key
// line on row 24, and each entry drawn at column 4.
ListDef page_def() {
  // Rows 6 to 23 hold 18 one-row entries, the page size that the expected tops and highlights
  // below are worked out from.
  return ListDef{.first_row = 6, .last_row = 23, .key_row = 24, .key_col = 3, .key_line = "INS:Add"};
}

struct Harness {
  // The draw callback captures `this`, so a Harness must stay where it was built. It ignores the
  // flag for the third argument and takes the text from `label`, whatever the source.
  Harness(Ui& ui, ListSource& src, Label lbl, ListDef def = page_def(), EmptyNotice empty = {})
      : window(ui.screen(), {.rows = 25, .cols = 80}, ui.colours(WinKind::kTables, Subject::kSecurity)),
        label(std::move(lbl)),
        list(
            ui, window, src, std::move(def),
            [this](EntryId id, int r, bool) { window.put_text(r, 4, label(id)); }, std::move(empty)) {}
  // Members are built in this order and destroyed in reverse: the list takes the window and draws
  // through both members above it, so it must come last.
  Window window;
  Label label;
  List list;
};

class ListTest : public test::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    Bulk bulk(files->db());
    // Lots of the symbol listed, between lots of others that must never show.
    for (int i = 1; i <= 5; ++i) add_lot("AAA", 100 + i, "Other before");
    // Dates run from 1010 to 1500 in steps of 10, which leaves room to add a lot between two
    // neighbours, such as 1035 between entries 3 and 4.
    for (int i = 1; i <= 50; ++i) add_lot("IBM", 1000 + 10 * i, label(i));
    for (int i = 1; i <= 5; ++i) add_lot("ZZZ", 100 + i, "Other after");
    ASSERT_EQ(bulk.commit(), "");
    // The table counts from 0 and the labels from 1, so index 18 holds "Entry 19".
    for (int i = 1; i <= 50; ++i) table.push_back(label(i));
  }

  // Builds the lot in the shared OPN buffer, overwriting the record that was there, and returns
  // its file position, which the record source uses as the entry's id.
  int64_t add_lot(const std::string& symbol, Date date, const std::string& notes) {
    buf.OPN = OpnRec{};
    buf.OPN.SYMBOL = symbol;
    buf.OPN.DATE = date;
    buf.OPN.NOTES = notes;
    EXPECT_EQ(files->opn.add(), Rc::kOk) << files->opn.error();
    return files->opn.position();
  }

  // The lots of one symbol, read from either end of its key range.
  RecordRange lots_of(std::string symbol, int* judged = nullptr) {
    // Puts the symbol and a date in the key fields and positions the file there. The symbol is
    // captured by value because the range's callbacks run after lots_of() has returned.
    auto seek = [this, symbol](Date date) {
      buf.OPN.SYMBOL = symbol;
      buf.OPN.DATE = date;
      files->opn.set();
    };
    // Dates 0 and INT32_MAX lie outside the dates the tests use, so the two seeks land before the
    // first and after the last lot of the symbol. The first record with another symbol stops the
    // reading in either direction.
    return RecordRange{
        .seek_first = [seek] { seek(0); },
        .seek_last = [seek] { seek(INT32_MAX); },
        .take =
            [this, symbol, judged] {
              // Counts the records looked at, including the one that stops the range.
              if (judged) ++*judged;
              return buf.OPN.SYMBOL == symbol ? Take::kTake : Take::kStop;
            },
    };
  }
  Label notes() {
    // Ignores the id and reads the record buffer, so the text is right only while the entry's
    // record is loaded there.
    return [this](EntryId) { return buf.OPN.NOTES.str(); };
  }
  Label table_label() {
    return [this](EntryId id) { return table[static_cast<size_t>(id)]; };
  }
  void flush() { ui.screen().flush(term); }
  // The screen row of the highlight bar in the list area, 0 when none.
  int bar_row(Colour selected) const {
    // Column 2 is a blank between the frame and the text, so its colour shows the bar and not the
    // label. This reads the terminal, so drawing that is still pending does not count.
    for (int r = 6; r <= 23; ++r) {
      if (term.colour_at(r, 2) == selected) return r;
    }
    return 0;
  }

  std::vector<std::string> table;
  VirtualTerminal term;
  // Takes the terminal by reference at construction, so `term` has to be declared before it.
  Ui ui{term};
};

// These stand before kMoves because its key sequences are built from them, and objects in one
// source file are initialised in order of definition.
const Key kDown = Key::of(KeyCode::kDown), kUp = Key::of(KeyCode::kUp), kPgDn = Key::of(KeyCode::kPgDn),
          kPgUp = Key::of(KeyCode::kPgUp), kCtrlPgDn = Key::of(KeyCode::kCtrlPgDn),
          kCtrlPgUp = Key::of(KeyCode::kCtrlPgUp), kEsc = Key::of(KeyCode::kEsc),
          kIns = Key::of(KeyCode::kIns), kDel = Key::of(KeyCode::kDel);

std::vector<Key> times(int n, Key k) {
  return std::vector<Key>(static_cast<size_t>(n), k);
}
// Lets a case join two runs of keys, such as 19 times Down and then 18 times Up.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 50 entries, 18 to a page; `top` is the first entry shown, `cur` the highlighted one.
const struct {
  const char* what;
  std::vector<Key> keys;
  // With 18 rows the top is at least the highlight less 17: 19 Downs reach entry 20, so the page
  // starts at 3. The last full page starts at 50 - 17 = 33, which is why a second PgDn from 19
  // stops there instead of at 37.
  int top;
  int cur;
} kMoves[] = {
    {"opens at the first entry", {}, 1, 1},
    {"Down moves the highlight", {kDown, kDown}, 1, 3},
    {"Up at the first entry does nothing", {kUp}, 1, 1},
    {"Down to the bottom row", times(17, kDown), 1, 18},
    {"Down at the bottom scrolls by one", times(19, kDown), 3, 20},
    {"Up at the top scrolls by one", times(19, kDown) + times(18, kUp), 2, 2},
    {"PgDn keeps the highlight's row", {kDown, kPgDn}, 19, 20},
    {"the last page ends at the last entry", {kDown, kPgDn, kPgDn}, 33, 34},
    {"PgDn at the end goes to the last entry", {kPgDn, kPgDn, kPgDn}, 33, 50},
    {"PgUp goes back a page", {kPgDn, kDown, kPgUp}, 1, 2},
    {"PgUp at the start goes to the first entry", {kDown, kDown, kPgUp}, 1, 1},
    {"CTRL-PgDn: last page, last entry", {kCtrlPgDn}, 33, 50},
    {"Down at the last entry does nothing", {kCtrlPgDn, kDown}, 33, 50},
    {"PgUp from the last page", {kCtrlPgDn, kPgUp}, 15, 32},
    {"Up from the top of the last page scrolls", std::vector<Key>{kCtrlPgDn} + times(18, kUp), 32, 32},
    {"CTRL-PgUp: first page, first entry", {kCtrlPgDn, kUp, kCtrlPgUp}, 1, 1},
};

// Runs each key sequence over both sources with the same expectations, so paging over a file must
// match paging over a table.
TEST_F(ListTest, KeyTableOverATableAndOverAKeyRange) {
  for (bool over_file : {false, true}) {
    for (const auto& c : kMoves) {
      SCOPED_TRACE(std::string(c.what) + (over_file ? " (file)" : " (table)"));
      std::unique_ptr<ListSource> src;
      if (over_file) {
        src = std::make_unique<RecordSource>(files->opn, lots_of("IBM"));
      } else {
        src = std::make_unique<TableSource>(table);
      }
      // A new list per case starts at the first entry, so no case depends on where the one before
      // it ended.
      Harness h(ui, *src, over_file ? notes() : table_label());
      for (const Key& k : c.keys) term.push(k);
      // ESC makes run() return. The terminal then holds the page as it stood when that key was
      // read, so no flush is needed.
      term.push(kEsc);
      const ListEvent ev = h.list.run();
      ASSERT_TRUE(ev.entry);
      EXPECT_EQ(ev.key, kEsc);
      EXPECT_EQ(h.label(*ev.entry), label(c.cur));  // handed back loaded
      EXPECT_EQ(term.row_text(6), entry_row(c.top));
      EXPECT_EQ(term.row_text(23), entry_row(c.top + 17));
      // Row 6 shows entry `top`. With top 3 and highlight 20 the bar is on row 6 + 20 - 3 = 23.
      EXPECT_EQ(bar_row(selected_colour(h.window.colour())), 6 + c.cur - c.top);
      EXPECT_EQ(term.row_text(6 + c.cur - c.top), entry_row(c.cur));
      EXPECT_EQ(term.row_text(24), row(" INS:Add"));
    }
  }
}

TEST_F(ListTest, HandsBackItsKeysWithTheEntryAndIgnoresOthers) {
  RecordSource src(files->opn, lots_of("IBM"));
  ListDef def = page_def();
  // F3 comes back only because it is added here, while F4 stays unlisted and is ignored. The other
  // six keys come back without page_def() naming them.
  def.keys.push_back(Key::function(3));
  Harness h(ui, src, notes(), def);
  const Key handed[] = {kIns,
                        Key::of(KeyCode::kEnter),
                        Key::of(KeyCode::kCtrlEnter),
                        kDel,
                        kEsc,
                        Key::of(KeyCode::kCtrlEsc),
                        Key::function(3)};
  int highlighted = 1;
  for (const Key& k : handed) {
    SCOPED_TRACE(key_name(k));
    // The list keeps its place between runs, so one Down per round moves the highlight from entry
    // 2 in the first round to entry 8 in the last.
    term.push({kDown, Key::character('x'), Key::function(4), k});
    const ListEvent ev = h.list.run();
    EXPECT_EQ(ev.key, k);
    EXPECT_EQ(ev.entry, h.list.current());
    EXPECT_EQ(buf.OPN.NOTES.str(), label(++highlighted));  // the buffer holds the highlighted lot
  }
  // The ignored keys were read and dropped, not left in the queue for the next reader.
  EXPECT_EQ(term.keys_left(), 0u);
}

TEST_F(ListTest, RedrawAtAChangedOrAddedRecord) {
  RecordSource src(files->opn, lots_of("IBM"));
  Harness h(ui, src, notes());
  // Four Downs from the first entry stop on "Entry 05", whose position is kept for the second half
  // of the test.
  term.push({kDown, kDown, kDown, kDown, Key::of(KeyCode::kEnter)});
  const int64_t fifth = *h.list.run().entry;

  // A record added within the page: the page stays, the new record highlighted.
  const int64_t added = add_lot("IBM", 1035, "New");
  // Date 1035 sorts after entry 3 (1030) and before entry 4 (1040), so the new lot takes row 9 and
  // entry 4 moves down to row 10.
  h.list.show_at(added);
  flush();
  EXPECT_EQ(term.row_text(6), entry_row(1));
  EXPECT_EQ(term.row_text(9), row("  New"));
  EXPECT_EQ(bar_row(selected_colour(h.window.colour())), 9);
  EXPECT_EQ(term.row_text(10), entry_row(4));

  // A record changed to sort after every other: the list follows it to the end.
  ASSERT_EQ(files->opn.get(fifth), Rc::kOk);
  // The date moves from 1050 to 9000, past the last lot at 1500. The record was loaded first, so
  // the notes are written back unchanged and it still reads "Entry 05".
  buf.OPN.DATE = 9000;
  ASSERT_EQ(files->opn.put(), Rc::kOk);
  h.list.show_at(fifth);
  flush();
  EXPECT_EQ(term.row_text(23), entry_row(5));
  EXPECT_EQ(term.row_text(22), entry_row(50));
  EXPECT_EQ(bar_row(selected_colour(h.window.colour())), 23);
  // The position survives the change of key, so it still identifies the entry after the record has
  // moved in the order.
  EXPECT_EQ(h.list.current(), fifth);
}

TEST_F(ListTest, DeleteRedrawsFromTheEntryAbove) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    // Deleting entry 19 at the top of a page brings 18 into the top row. Entry 1 has nothing above
    // it, so 2 takes over. After deleting 50 the page slides back to 32 to 49 to stay full.
    int top;  // after the delete
    int cur;
  } cases[] = {
      {"within the page", times(4, kDown), 1, 4},
      {"at the top of a page", {kPgDn}, 18, 18},
      {"the first entry", {}, 2, 2},
      {"the last entry", {kCtrlPgDn}, 32, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bulk undo(files->db());  // rolled back: every case starts from the 50 lots
    RecordSource src(files->opn, lots_of("IBM"));
    Harness h(ui, src, notes());
    for (const Key& k : c.keys) term.push(k);
    term.push(kDel);
    const ListEvent ev = h.list.run();
    ASSERT_EQ(files->opn.erase(*ev.entry), Rc::kOk);
    // Called only once the record is gone: the list rereads the range around the gap, so the erase
    // must come first.
    h.list.redraw_after_delete();
    flush();
    EXPECT_EQ(term.row_text(6), entry_row(c.top));
    EXPECT_EQ(term.row_text(6 + c.cur - c.top), entry_row(c.cur));
    EXPECT_EQ(bar_row(selected_colour(h.window.colour())), 6 + c.cur - c.top);
    EXPECT_EQ(h.list.page().size(), 18u);
  }
}

TEST_F(ListTest, DeleteFromATableAtTheTopOfAPage) {
  TableSource src(table);
  Harness h(ui, src, table_label());
  term.push({kPgDn, kDel});
  const ListEvent ev = h.list.run();
  // PgDn moved the highlight from index 0 to index 18, the top of the second page.
  ASSERT_EQ(ev.entry, 18);  // "Entry 19"
  // Later entries slide down one index: 17 is still "Entry 18", but 18 now holds "Entry 20".
  table.erase(table.begin() + *ev.entry);
  h.list.redraw_after_delete();
  flush();
  EXPECT_EQ(term.row_text(6), entry_row(18));
  EXPECT_EQ(term.row_text(7), entry_row(20));
  EXPECT_EQ(bar_row(selected_colour(h.window.colour())), 6);
}

// A table rebuilt shorter under the list: restart() shows it from its first entry; without it, a key on an
// entry past the new end is not handed back, and the page is shown again from the first.
TEST_F(ListTest, ATableRebuiltShorterIsNeverIndexedPastItsEnd) {
  for (bool restarted : {true, false}) {
    SCOPED_TRACE(restarted ? "restarted" : "not restarted");
    // A copy, so that shrinking it leaves the fixture's table whole for the second pass.
    std::vector<std::string> rebuilt = table;
    TableSource src(rebuilt);
    // at() throws on an index past the end, so a stale id used while drawing fails the test
    // instead of reading stray memory.
    Harness h(ui, src, [&](EntryId id) { return rebuilt.at(static_cast<size_t>(id)); });
    term.push({kCtrlPgDn, kEsc});
    ASSERT_EQ(h.list.run().entry, 49);
    // The highlight was on index 49 and only 0 to 3 remain, so both the page and the highlight are
    // out of date.
    rebuilt.resize(4);
    if (restarted) h.list.restart();
    term.push(kDel);
    if (!restarted) term.push(kDel);  // the first is swallowed by the showing again
    const ListEvent ev = h.list.run();
    EXPECT_EQ(ev.key, kDel);
    EXPECT_EQ(ev.entry, 0);
    EXPECT_EQ(term.keys_left(), 0u);
    flush();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(term.row_text(6 + i), entry_row(i + 1));
    // The row after the fourth entry must be blank, which shows that the longer page was wiped.
    EXPECT_EQ(term.row_text(10), row(""));
    EXPECT_EQ(bar_row(selected_colour(h.window.colour())), 6);
  }
}

TEST_F(ListTest, EmptyRangeShowsTheNoticeUntilAKeyOfTheList) {
  RecordSource src(files->opn, lots_of("III"));  // between AAA and IBM: no lots
  int notices = 0;
  // The notice is handed to the Harness before its window can be reached, so it goes through this
  // pointer, which must be set before the first run().
  Window* win = nullptr;
  // The notice draws its own text and reads the key itself. 'x' and Down bring it up again and Ins
  // ends the run, which makes three calls.
  auto notice = [&] {
    ++notices;
    win->put_text(6, 4, "No Records");
    return ui.read_key();
  };
  Harness h(ui, src, notes(), page_def(), notice);
  win = &h.window;
  term.push({Key::character('x'), kDown, kIns});
  ListEvent ev = h.list.run();
  EXPECT_EQ(ev.key, kIns);
  EXPECT_FALSE(ev.entry);
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(term.row_text(6), row("  No Records"));
  for (int r = 7; r <= 23; ++r) EXPECT_EQ(term.row_text(r), row("")) << r;

  // The caller adds the first record and shows it.
  const int64_t first = add_lot("III", 500, "First");
  h.list.show_at(first);
  term.push(kEsc);
  ev = h.list.run();
  EXPECT_EQ(ev.entry, first);
  // Once a record is shown the list reads its keys itself, so the count stays at three.
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(term.row_text(6), row("  First"));
  EXPECT_EQ(term.row_text(7), row(""));
}

TEST_F(ListTest, MultiLineEntriesAndASwitchedKeyLine) {
  TableSource src(table);
  // Sixteen rows at four per entry make four entries to a page. The bar covers three of the four,
  // leaving the last as an unhighlighted spacer.
  ListDef def{.first_row = 5,
              .last_row = 20,
              .entry_rows = 4,
              .bar_rows = 3,
              .key_row = 24,
              .key_col = 2,
              .key_width = 78,
              .key_line = "F2:One  F10:More"};
  Window w(ui.screen(), {.rows = 25, .cols = 80}, ui.colours(WinKind::kTables, Subject::kSecurity));
  List list(ui, w, src, def, [&](EntryId id, int r, bool) {
    w.put_text(r, 3, "Symbol: " + table[static_cast<size_t>(id)]);
    w.put_text(r + 1, 7, "Shares :");
    w.put_text(r + 2, 7, "Value :");
  });
  EXPECT_EQ(list.per_page(), 4);
  // The fourth Down goes past the four entries shown, so the page scrolls by one and shows entries
  // 2 to 5.
  term.push({kDown, kDown, kDown, kDown, kEsc});
  list.run();
  const std::vector<std::string> expected = {
      row(" Symbol: Entry 02"), row("     Shares :"), row("     Value :"), row(""),
      row(" Symbol: Entry 03"), row("     Shares :"), row("     Value :"), row(""),
      row(" Symbol: Entry 04"), row("     Shares :"), row("     Value :"), row(""),
      row(" Symbol: Entry 05"), row("     Shares :"), row("     Value :"), row(""),
  };
  for (int r = 5; r <= 20; ++r) EXPECT_EQ(term.row_text(r), expected[static_cast<size_t>(r - 5)]) << r;
  const Colour sel = selected_colour(w.colour());
  // Entry 5 starts on row 17. Rows 20 and 16, the spacers of entries 5 and 4, keep the window
  // colour.
  for (int r = 17; r <= 19; ++r) EXPECT_EQ(term.colour_at(r, 40), sel) << r;
  EXPECT_EQ(term.colour_at(20, 40), w.colour());
  EXPECT_EQ(term.colour_at(16, 40), w.colour());
  // The 16-character key line is centred in its 78 columns: (78 - 16) / 2 = 31 blanks on the left.
  EXPECT_EQ(term.row_text(24), row(std::string(31, ' ') + "F2:One  F10:More"));

  list.set_key_line("F4:Two  F10:More");
  flush();
  EXPECT_EQ(term.row_text(24), row(std::string(31, ' ') + "F4:Two  F10:More"));
}

// Guards the cost of paging: the number of records read must depend on the page size and not on
// the 20000 lots in the range.
TEST_F(ListTest, ReadsOnlyWhatThePageNeeds) {
  {
    Bulk bulk(files->db());
    for (int i = 0; i < 20000; ++i) add_lot("BIG", 1000 + i, "Big");
    ASSERT_EQ(bulk.commit(), "");
  }
  int judged = 0;
  RecordSource src(files->opn, lots_of("BIG", &judged));
  Harness h(ui, src, notes());
  const struct {
    const char* what;
    std::vector<Key> keys;
  } steps[] = {
      {"first page", {}},         {"last page", {kCtrlPgDn}},        {"page up", {kPgUp}},
      {"scroll", times(18, kUp)}, {"first page again", {kCtrlPgUp}}, {"page down", {kPgDn}},
  };
  for (const auto& s : steps) {
    // The count restarts at each step but the list does not: after the page up the bar is on the
    // bottom row, so 17 Ups reach the top and the 18th scrolls.
    judged = 0;
    for (const Key& k : s.keys) term.push(k);
    term.push(kEsc);
    h.list.run();
    // A page and the record that ends it, twice at most (a page is filled from both sides).
    EXPECT_LE(judged, 2 * (18 + 1)) << s.what;
  }
  judged = 0;
  // Showing an entry by its position must keep to the same bound, even though it refills the page.
  h.list.show_at(*h.list.current());
  EXPECT_LE(judged, 2 * (18 + 1));
}

}  // namespace
}  // namespace quorix

// The screen walk: the program's own main procedure on a virtual terminal whose keys come from the walk and
// whose every key read, while no write is under way, checks the books and the rows on the screen.
#include <cstdlib>
#include <iostream>
#include <set>

#include "app/quorix.h"
#include "book/state/open_files.h"
#include "cli/session.h"
#include "data/database.h"
#include "data/display_format.h"
#include "data/utf8.h"
#include "support/temp_dir.h"
#include "ui/virtual_terminal.h"
#include "walk/walk.h"

namespace quorix::walk {

namespace {

// Thrown through the program when an invariant broke: the walk ends there.
struct Broken {
  Fault fault;
};

std::string cells(const VirtualTerminal& t, int row, int col, int width) {
  std::u32string s;
  for (int c = col; c < col + width && c <= kScreenCols; ++c) s.push_back(t.cell(row, c).ch);
  return to_utf8(s);
}

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool looks_like_date(const std::string& s) {
  if (s.size() != 8) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 2 || i == 5 ? s[i] != '/' : s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// A window drawn over the list covers its rows: only rows whose texts are plain are read.
bool plain(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A log or the price history in front: each row it shows must be a record of the security it names.
struct ListShape {
  const char* title;
  int first_row;  // window rows of the entries
  int last_row;
  int date_col;  // window columns
  int key_col;   // what tells the record apart besides its date
  int key_width;
};
constexpr ListShape kOpenLog{"Open Shares Log", 8, 20, 3, 12, 12};
constexpr ListShape kClosedLog{"Sold Shares Log", 8, 20, 3, 12, 12};
constexpr ListShape kDistrLog{"Distribution Log", 8, 20, 3, 13, 4};
constexpr ListShape kPriceHistory{"Price History", 7, 20, 6, 17, 11};

std::optional<Fault> rows_fault(const VirtualTerminal& t, const Snapshot& s, const ListShape& shape,
                                const std::function<std::set<std::string>(const Str<5>&)>& rows_of) {
  for (int r = 1; r + shape.last_row - 2 <= kScreenRows; ++r) {
    const std::string row = t.row_text(r);
    const size_t at = row.find(shape.title);
    if (at == std::string::npos) continue;
    // The frame's column: the last double bar before the title on its row.
    int left = 0;
    for (int c = 1; c <= kScreenCols; ++c) {
      if (cells(t, r, c, 1) == "║" && cells(t, r, c + 1, kScreenCols).find(shape.title) != std::string::npos)
        left = c;
    }
    if (left == 0) continue;
    const int top = r - 1;  // the window's row 1
    const std::string symbol_row = cells(t, top + 3, left, kScreenCols - left + 1);
    const size_t sym = symbol_row.find("Symbol :");
    if (sym == std::string::npos) continue;
    const Str<5> symbol(trimmed(
        cells(t, top + 3, left + static_cast<int>(from_utf8(symbol_row.substr(0, sym)).size()) + 8, 5)));
    if (symbol.empty()) continue;
    const std::set<std::string> known = rows_of(symbol);
    for (int w = shape.first_row; w <= shape.last_row; ++w) {
      const std::string date = cells(t, top + w - 1, left + shape.date_col - 1, 8);
      if (!looks_like_date(date)) continue;
      const std::string key = trimmed(cells(t, top + w - 1, left + shape.key_col - 1, shape.key_width));
      if (!plain(key) || (key.empty() && std::string_view(shape.title) == kPriceHistory.title)) continue;
      if (!known.contains(date + "|" + key)) {
        return Fault{"a list shows only the rows of the security it names",
                     std::string(shape.title) + " of " + symbol.str() + " shows " + date + " " + key +
                         ", which is no record of " + symbol.str()};
      }
    }
  }
  (void)s;
  return std::nullopt;
}

std::optional<Fault> screen_fault(const VirtualTerminal& t, const Snapshot& s) {
  const std::string screen = t.dump();
  if (screen.find("Program Stop") != std::string::npos && screen.find("Ctrl-Break") == std::string::npos) {
    for (int r = 1; r <= kScreenRows; ++r) {
      if (t.row_text(r).find("Program Stop") != std::string::npos)
        return Fault{"no record-level failure", trimmed(t.row_text(r))};
    }
  }
  if (screen.find("Internal Error") != std::string::npos)
    return Fault{"no internal error", "Internal Error shown"};
  if (t.cursor_visible()) return std::nullopt;  // typing: the rows may still be the last symbol's
  // The Ctrl-Break prompt hides the cursor of a form being typed in: the rows around it are as they were.
  if (screen.find("Program Stop  Ctrl-Break") != std::string::npos) return std::nullopt;
  const auto by = [&s](auto member_rows) {
    return [&s, member_rows](const Str<5>& symbol) {
      std::set<std::string> out;
      member_rows(s, symbol, out);
      return out;
    };
  };
  if (auto f =
          rows_fault(t, s, kOpenLog, by([](const Snapshot& x, const Str<5>& sym, std::set<std::string>& o) {
                       for (const auto& [p, l] : x.opn)
                         if (l.SYMBOL == sym)
                           o.insert(fmt_date(l.DATE) + "|" + trimmed(fmt_shares(l.SHARES)));
                     })))
    return f;
  if (auto f =
          rows_fault(t, s, kClosedLog, by([](const Snapshot& x, const Str<5>& sym, std::set<std::string>& o) {
                       for (const auto& [p, c] : x.cls)
                         if (c.SYMBOL == sym)
                           o.insert(fmt_date(c.DATE) + "|" + trimmed(fmt_shares(c.SHARES)));
                     })))
    return f;
  if (auto f =
          rows_fault(t, s, kDistrLog, by([](const Snapshot& x, const Str<5>& sym, std::set<std::string>& o) {
                       for (const auto& [p, d] : x.dis)
                         if (d.SYMBOL == sym) o.insert(fmt_date(d.DATE) + "|" + d.TYPE.str());
                     })))
    return f;
  return rows_fault(t, s, kPriceHistory,
                    by([](const Snapshot& x, const Str<5>& sym, std::set<std::string>& o) {
                      for (const auto& [p, pr] : x.prc)
                        if (pr.SYMBOL == sym)
                          o.insert(fmt_date(pr.PRICE_DATE) + "|" + trimmed(fmt_price(pr.PRICE)));
                    }));
}

class WalkTerminal : public VirtualTerminal {
 public:
  explicit WalkTerminal(const std::vector<Key>& keys) : keys_(keys) {}

  Key read_key() override {
    if (suspended()) throw std::logic_error("a key was read while a child has the terminal");
    check();
    Key k = next_ < keys_.size() ? keys_[next_++] : leave_key();
    // The fix-up form writes a security's totals as typed, apart from its lots by design: it is left unsaved.
    if (dump().find("Fixup Security") != std::string::npos) k = Key::of(KeyCode::kCtrlEsc);
    if (trace_) std::cerr << dump() << "---- key " << next_ << ": " << key_name(k) << "\n";
    return k;
  }

  App* app = nullptr;
  Ledger ledger;
  int checks = 0;
  size_t read() const { return next_; }
  bool used_up() const { return next_ >= keys_.size(); }

 private:
  void check() {
    if (!app || !app->files || app->data().db().in_transaction()) return;
    ++checks;
    if (auto f = ledger.step(*app)) throw Broken{*f};
    const Snapshot s = take_snapshot(*app);
    if (auto f = screen_fault(*this, s)) throw Broken{*f};
  }

  // Once the walk's keys are used up: out of every screen, then "E" on the main menu.
  Key leave_key() {
    if (++leaving_ > 400)
      throw Broken{Fault{"the program can be left", "400 keys of ESC and E did not end it"}};
    const bool main_menu = !cursor_visible() && dump().find("1) Activity") != std::string::npos && app &&
                           app->ui.help_topic() == "MENU";
    if (main_menu && leaving_ % 2 == 0) return Key::character(U'E');
    // "N" ENTER answers a question that takes a typed answer (a deleted sale's "Add back open shares ?").
    static const Key cycle[] = {Key::of(KeyCode::kCtrlEsc), Key::of(KeyCode::kEsc), Key::character(U'N'),
                                Key::of(KeyCode::kEnter), Key::of(KeyCode::kEsc)};
    return cycle[leaving_ % std::size(cycle)];
  }

  const std::vector<Key>& keys_;
  const bool trace_ = std::getenv("QUORIX_WALK_TRACE") != nullptr;  // each screen and the key read on it
  size_t next_ = 0;
  int leaving_ = 0;
};

// Stand-ins for everything outside: the call is recorded and reported as done.
Outside stand_ins(std::vector<std::string>& calls) {
  Outside o;
  o.program = [&calls](const std::vector<std::string>& argv, const std::filesystem::path&) {
    calls.push_back("program " + (argv.empty() ? std::string() : argv.front()));
    return CommandResult{0, true, 0, 0};
  };
  o.shell_command = [&calls](const std::string& command, const std::filesystem::path&) {
    calls.push_back("shell " + command);
    return CommandResult{0, true, 0, 0};
  };
  o.spool = [&calls](const std::string& text) {
    calls.push_back("spool " + std::to_string(text.size()) + " bytes");
    return std::string();
  };
  return o;
}

}  // namespace

WalkResult walk_screens(const std::vector<Key>& keys) {
  test::TempDir dir;
  seed_folder(dir.path());
  WalkResult result;
  WalkTerminal term(keys);
  const auto fail = [&](Fault f) {
    result.fault = std::move(f);
    result.steps_done = term.read();
  };
  while (!result.fault) {
    App app(dir.path(), term);
    app.clock = walk_today;
    app.outside = stand_ins(result.outside);
    term.app = &app;
    ++result.starts;
    try {
      QUORIX(app);
    } catch (const EndProgram&) {
      // ESC at the stop prompt
    } catch (const Broken& b) {
      fail(b.fault);
    } catch (const std::exception& e) {
      fail(Fault{"every key is handled", std::string("the program ended with an exception: ") + e.what()});
    }
    term.app = nullptr;
    CLOSE_FILES(app);
    if (result.fault) break;
    // As the next start would find the folder.
    Book book(dir.path());
    book.clock = walk_today;
    if (const std::string e = cli::open_book(book); !e.empty()) {
      fail(Fault{"the folder opens again", e});
      break;
    }
    if (auto f = term.ledger.step(book)) fail(*f);
    CLOSE_FILES(book);
    if (term.used_up()) break;
  }
  if (!result.fault) result.steps_done = term.read();
  result.checks = term.checks;
  return result;
}

}  // namespace quorix::walk

// The lot picker of the sell method "ID": the shares to sell from each open lot, in picking order.
#include <algorithm>
#include <string>
#include <vector>

#include "data/display_format.h"
#include "screens/holdings/sell_form.h"
#include "shell/prompts.h"
#include "ui/form.h"
#include "ui/list.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kHelpTopic = "SELL";

// The security's lots open on the sale date, in key order; false after a failed read, which stopped.
bool read_lots(App& app, const Str<5>& symbol, Date sold_on, std::vector<Found<OpnRec>>& lots) {
  // The progress window closes on return, before the picker opens its own.
  ProgressWindow progress(app.ui, app.ui.colours(WinKind::kOther, Subject::kBuy));
  progress.show("Building Open Table");
  return lots_open_on(app, symbol, sold_on, lots);
}

// Null when the lot has no pick. The pointer leads into the vector, so it must not be used after a
// pick is added or erased.
Pick* pick_of(std::vector<Pick>& picks, int64_t pos) {
  const auto it = std::find_if(picks.begin(), picks.end(), [pos](const Pick& p) { return p.lot_pos == pos; });
  return it == picks.end() ? nullptr : &*it;
}

Shares total_of(const std::vector<Pick>& picks) {
  Shares total;
  for (const Pick& p : picks) total += p.shares;
  return total;
}

}  // namespace

// Keeps at most one pick for each lot, named by its file position. After picks of 50 from A and 30
// from B, changing A to 20 leaves A first and a total of 50; setting A to zero and picking it
// again puts it after B.
Shares PICK_OPEN(App& app, std::vector<Pick>& picks, Date sold_on) {
  // A copy, so the heading does not depend on what is later read into SEC.
  const SecRec sec = app.SEC;
  std::vector<Found<OpnRec>> lots;
  // Every opening of the picker starts from no pick.
  picks.clear();
  // A failed read gives zero and no picks, the same result as leaving without a choice.
  if (!read_lots(app, sec.SYMBOL, sold_on, lots)) return Shares{};

  HelpTopic help(app.ui, kHelpTopic);
  Window w(app.ui.screen(), WindowShape{23, 58}, app.ui.colours(WinKind::kTables, Subject::kBuy));
  w.put_text(2, 20, "Select Shares to Sell");
  w.put_text(4, 3, "Symbol :");
  w.put_text(4, 11, sec.SYMBOL.str());
  w.put_text(4, 17, sec.NAME.str());
  w.put_text(6, 4, "Shares to Sell   Date    Shares Left     Price");
  w.single_separator(7);
  w.put_text(20, 3, "Total Shares to Sell :");
  w.put_text(22, 3, "ENTER:Sell Shares     ESC,CNTL-ESC,CNTL-ENTER:Continue");
  const auto show_total = [&] { w.put_text(20, 26, fmt_shares(total_of(picks))); };
  show_total();
  app.ui.screen().show_cursor(false);

  TableSource source(lots);
  ListDef def;
  def.first_row = 8;
  def.last_row = 19;
  // Replaces the default keys, where the logs add to them.
  def.keys = {Key::of(KeyCode::kEnter), Key::of(KeyCode::kCtrlEnter), Key::of(KeyCode::kEsc),
              Key::of(KeyCode::kCtrlEsc)};
  List list(
      app.ui, w, source, def,
      [&](EntryId id, int row, bool) {
        const Found<OpnRec>& lot = lots[static_cast<size_t>(id)];
        const Pick* p = pick_of(picks, lot.pos);
        const Shares picked = p ? p->shares : Shares{};
        w.put_text(row, 4, fmt_shares(picked));
        w.put_text(row, 19, fmt_date(lot.record.DATE));
        // The file is not changed here, so the pick is taken off for display: 100 open with 40
        // picked shows 40 and 60.
        w.put_text(row, 28, fmt_shares(lot.record.SHARES - picked));
        w.put_text(row, 41, fmt_price(lot.record.PRICE));
      },
      [&] { return NO_RECS(app, w.screen_row(8), w.screen_col(4), false); });
  for (;;) {
    const ListEvent e = list.run();
    // ESC does not undo anything: every key but ENTER, and ENTER with no entry, returns the picks
    // made so far.
    if (!e.key.is(KeyCode::kEnter) || !e.entry) return total_of(picks);
    const size_t i = static_cast<size_t>(*e.entry);
    const Found<OpnRec>& lot = lots[i];
    Pick* p = pick_of(picks, lot.pos);
    // A lot not yet picked is offered whole; a picked one starts from its earlier figure.
    Shares to_sell = p ? p->shares : lot.record.SHARES;
    if (ASK_SELL_SH(app, lot.record.SHARES, to_sell) == 0) {
      if (p && to_sell.is_zero()) {
        // Zero withdraws the pick, so no pick of zero shares stays in the list.
        std::erase_if(picks, [&](const Pick& q) { return q.lot_pos == lot.pos; });
      } else if (p) {
        p->shares = to_sell;
      } else if (!to_sell.is_zero()) {
        picks.push_back(Pick{lot.pos, to_sell});
      }
      show_total();
    }
    list.redraw();
    // Moves on to the next lot even when the entry was cancelled.
    list.move(Key::of(KeyCode::kDown));
  }
}

// Returns 0 with the accepted figure in `to_sell`, or -1 with `to_sell` as it was.
int ASK_SELL_SH(App& app, Shares open, Shares& to_sell) {
  Ui& ui = app.ui;
  Window w(ui.screen(), WindowShape{.rows = 6, .cols = 35}, ui.colours(WinKind::kForms, Subject::kSell));
  w.put_text(2, 3, "Enter Number of Shares to Sell");
  w.put_text(4, 3, "Open Shares    :");
  w.put_text(4, 19, fmt_shares(open));
  w.put_text(5, 3, "Shares To Sell :");
  // The form edits a copy, so that a cancelled entry cannot reach the caller's figure.
  Shares entry = to_sell;
  Form form(ui, w, kHelpTopic);
  form.set_reporter([&app](const std::string& m) { SHOW_ERROR(app, m); });
  form.add(start_field());
  form.add(number_field(5, 19, entry, 12).with_check([&](Form&) {
    const Verdict refused = check_lot_shares(entry, open);
    if (!refused) return Next::next();
    // A refused figure is replaced by the lot's open shares, whatever was typed.
    entry = open;
    return Next::refuse(refused->message);
  }));
  form.add(end_field());
  if (form.run() != Outcome::kAccepted) return -1;
  to_sell = entry;
  return 0;
}

}  // namespace quorix

// The sale preview over the sale display: the same sale under every method the security may take, one line
// each, the sale's method marked; a line chosen becomes the sale's method.
#include <algorithm>
#include <string>
#include <vector>

#include "book/state/sell_methods.h"
#include "book/tax/wash_notices.h"
#include "book/trades/categories.h"
#include "book/trades/sale_preview.h"
#include "data/display_format.h"
#include "data/utf8.h"
#include "screens/holdings/sell_form.h"
#include "shell/prompts.h"
#include "ui/glyphs.h"
#include "ui/list.h"
#include "ui/window.h"

namespace quorix {

namespace {

// The heading stands on row 4 and its separator on row 5, so the first method line goes on row 6.
constexpr int kFirstRow = 6;

// The method code reads the same for both DCAT orders, so the label adds which category is sold
// first.
std::string label(const PreviewRow& r) {
  if (!is_method(r.method, SellMethodKind::kDcat)) return r.method.str();
  return r.short_term_first ? "DCAT ST first" : "DCAT LT first";
}

// A refused method shows its reason from column 19, where the figures would start, and returns
// before any figure is drawn. The mark and label come first, so they appear on refused rows too.
void draw_row(Window& w, const PreviewRow& r, int row, Money disallowed) {
  if (r.chosen) w.put_text(row, 3, to_utf8(std::u32string(1, glyph::kCheckMark)));
  w.put_text(row, 5, label(r));
  if (!r.refusal.empty()) {
    w.put_text(row, 19, r.refusal);
    return;
  }
  w.put_text(row, 19, format_picture(r.lots, 0, {4, 0}));
  w.put_text(row, 24, fmt_money13(r.cost));
  w.put_text(row, 38, fmt_signed_money14(r.gain));
  w.put_text(row, 53, fmt_signed_money12(r.short_term_gain));
  w.put_text(row, 66, fmt_signed_money12(r.long_term_gain));
  if (!disallowed.is_zero()) w.put_text(row, 79, "W");
}

}  // namespace

bool SALE_PREVIEW(App& app, Sale& sale) {
  std::string refusal;
  const std::vector<PreviewRow> rows = preview_sale(app, sale, refusal);
  if (!refusal.empty()) {
    SHOW_ERROR(app, refusal);
    return false;
  }
  if (rows.empty()) return false;  // the stop prompt has been shown
  // Indexed by row number when the list draws, so it must hold one amount for each preview row, in
  // the same order.
  const std::optional<std::vector<Money>> disallowed = preview_disallowed(app, sale, rows);
  if (!disallowed) return false;
  const bool wash = std::any_of(disallowed->begin(), disallowed->end(), [](Money m) { return !m.is_zero(); });
  HelpTopic help(app.ui, "SELL");
  const int last_row = kFirstRow + static_cast<int>(rows.size()) - 1;
  // With five methods the last line is on row 10. The key line then goes on row 12, or on row 13
  // when any row has a disallowed loss, leaving row 12 for the wash line.
  const int key_row = last_row + (wash ? 3 : 2);
  Window w(app.ui.screen(), WindowShape{.rows = key_row + 1, .cols = 80, .top = 4, .left = 1},
           app.ui.colours(WinKind::kOther, Subject::kSell));
  w.put_centred(2, 2, 78, "Sale Preview: the same sale under each sell method");
  w.put_text(4, 5, "Method");
  w.put_text(4, 19, "Lots");
  w.put_text(4, 33, "Cost");
  w.put_text(4, 43, "Gain/Loss");
  w.put_text(4, 55, "Short Term");
  w.put_text(4, 69, "Long Term");
  w.single_separator(5);
  w.put_text(key_row, 3, "ENTER:Use This Method                                       ESC:Back");
  app.ui.screen().show_cursor(false);

  TableSource source(rows);
  ListDef def;
  def.first_row = kFirstRow;
  def.last_row = last_row;
  def.keys = {Key::of(KeyCode::kEnter), Key::of(KeyCode::kCtrlEnter), Key::of(KeyCode::kEsc),
              Key::of(KeyCode::kCtrlEsc)};
  List list(app.ui, w, source, def, [&](EntryId id, int row, bool current) {
    const size_t i = static_cast<size_t>(id);
    draw_row(w, rows[i], row, (*disallowed)[i]);
    if (wash && current) {
      // The wash line follows the current row, so the old text is blanked first; otherwise a
      // shorter line would leave the tail of a longer one behind.
      w.put_text(last_row + 2, 3, std::string(76, ' '));
      w.put_text(last_row + 2, 3, preview_wash_line(rows[i], (*disallowed)[i]));
    }
  });
  for (;;) {
    const ListEvent e = list.run();
    if (e.key.is(KeyCode::kEsc) || e.key.is(KeyCode::kCtrlEsc) || !e.entry) return false;
    const PreviewRow& r = rows[static_cast<size_t>(*e.entry)];
    // A refused method stays selectable, but choosing it only shows the reason and returns to the
    // list.
    if (!r.refusal.empty()) {
      SHOW_ERROR(app, r.refusal);
      continue;
    }
    // Choosing the method the sale already has counts as no change, so the caller gets the same
    // false as for ESC.
    if (r.chosen) return false;
    // The warning only informs: the method is still applied after it.
    if (const std::string warning = method_change_warning(app.SEC, r.method); !warning.empty())
      SHOW_ERROR(app, warning);
    sale.method = r.method;
    sale.short_term_first = r.short_term_first;
    // Picks held from before the change are dropped, so the sale returns with its new method and
    // no picks.
    sale.picks.clear();
    return true;
  }
}

}  // namespace quorix

/*
 * Asks two short questions in small windows over the sale form and hands the typed entry to the
 * book's functions to be interpreted. The category question can be cancelled, and then returns the
 * caller's own value; the add-back question loops until it has an answer.
 */
#include "screens/holdings/sale_questions.h"

#include <optional>
#include <string>

#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

namespace {

constexpr const char* kHelpTopic = "SELL";

}  // namespace

int CLS_DCAT_SH(App& app, int cancel_value, bool& st_first, std::string_view note) {
  Ui& ui = app.ui;
  const Colour colour = ui.colours(WinKind::kForms, Subject::kSell);
  Window window(ui.screen(), WindowShape{.rows = 7, .cols = 40}, colour);
  window.put_text(2, 14, "Select Category");
  window.put_text(4, 3, "Sell Shares Beginning With");
  window.put_text(5, 3, "Long-Term Category (LT) or");
  window.put_text(6, 3, "Short-Term Category (ST) ?");
  // Declared outside the block so that the note's window stays open until the question is
  // answered.
  std::optional<Window> beside;
  if (!note.empty()) {
    constexpr int kRows = 3;
    const int below = window.top() + window.rows();
    // A 7-row question at top 10 puts the note at row 17. At top 17 the note would span rows 24 to
    // 26, past row 25, so it goes above, at row 14.
    const int top = below + kRows - 1 <= 25 ? below : window.top() - kRows;
    beside.emplace(
        ui.screen(),
        WindowShape{
            .rows = kRows, .cols = static_cast<int>(note.size()) + 4, .top = top, .left = window.left()},
        colour);
    beside->put_text(2, 3, note);
  }
  Str<2> entry;
  Form form(ui, window, kHelpTopic);
  form.add(start_field());
  form.add(text_field(6, 30, entry, true));
  form.add(end_field());
  // On cancel st_first keeps the value the caller passed in.
  if (form.run() != Outcome::kAccepted) return cancel_value;
  st_first = short_term_first(entry.view());
  return 0;
}

bool UNSELL_FOR(App& app) {
  Ui& ui = app.ui;
  Window window(ui.screen(), WindowShape{.rows = 3, .cols = 33}, ui.colours(WinKind::kForms, Subject::kSell));
  window.put_text(2, 3, "Add back open shares");
  window.put_text(2, 24, "?");
  Str<1> entry;
  std::optional<bool> answer;
  Form form(ui, window, kHelpTopic);
  form.add(start_field());
  form.add(text_field(2, 26, entry, true)
               .with_check([&](Form&) {
                 // Accept is returned only when answer holds a value, which the final dereference
                 // relies on.
                 answer = add_back_answer(entry.view());
                 return answer ? Next::accept() : Next::refuse();
               })
               .with_escape([](Form&) { return Next::refuse(); }));
  form.add(end_field());
  while (form.run() != Outcome::kAccepted) ui.beep();  // CTRL-ESC
  return *answer;
}

}  // namespace quorix

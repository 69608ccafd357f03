// What the purchase and sale forms share around their own fields: the run of entries, each in a transaction
// of its own and counted when it adds; the invisible first field, which sends each action to its first
// field; and the symbol field of kAddMany, whose lookup may choose or add the security.
#pragma once

#include <functional>

#include "book/state/actions.h"
#include "data/fixed_string.h"
#include "screens/holdings/form_security.h"
#include "shell/app.h"
#include "ui/form.h"
#include "ui/window.h"

namespace quorix {

class TradeEntry {
 public:
  struct Layout {
    int date_field = 0;    // where kAdd, kChange and kReinvest start
    int pause_field = 0;   // where kDelete waits for its confirmation
    int symbol_field = 0;  // where each entry of kAddMany after the first starts
    int name_col = 0;      // SEC:NAME on row 5
    int counter_col = 0;   // the record counter on row 2 (kAdd, kAddMany)
  };

  // `symbol` is the form's symbol (the caller's), `counter` the form's record counter.
  TradeEntry(App& app, Window& window, Form& form, FormSecurity& security, FormAction action, Str<5>& symbol,
             int& counter, Layout layout);

  bool adds() const { return action_ == kAdd || action_ == kAddMany; }

  // Opening: the security of the symbol into SEC (its position remembered), its name shown.
  void open();

  // Each entry begins a transaction and runs the form, the first from the invisible first field, those after
  // it (kAddMany) from Symbol with the last entry's values proposed. An accepted form is handed to `accept`,
  // which asks for and makes its writes: true when written; the transaction is then committed, the counter
  // goes up (kAdd, kAddMany) and `committed` runs; otherwise it is rolled back. 0 when written (kAddMany: the
  // last entry), else the action.
  int run(const std::function<bool()>& accept, const std::function<void()>& committed = {});

  // The invisible first field. kDelete: the security read again, on to the pause field; kAddMany: on to
  // Symbol; otherwise the security read again and on to Date, kAdd first calling `propose` (the security's
  // latest price and what follows from it).
  Next start(const std::function<void()>& propose);

  // The symbol field: the security of the symbol typed, or the lookup's choice; without a choice the cursor
  // stays. The name is shown and `taken` proposes the entry's values for the security now in SEC.
  Next symbol(const std::function<void()>& taken);

 private:
  void show_name();

  App& app_;
  Window& window_;
  Form& form_;
  FormSecurity& security_;
  FormAction action_;
  Str<5>& symbol_;
  int& counter_;
  Layout layout_;
};

}  // namespace quorix

// The security an entry form works on: found by its symbol into SEC, and read again by its position when a
// lookup or a nested form has read other securities into SEC meanwhile.
#pragma once

#include <cstdint>

#include "book/state/transactions.h"
#include "data/fixed_string.h"
#include "screens/holdings/security.h"
#include "shell/app.h"

namespace quorix {

// The security lookup that an entry's symbol field opens (at SEC:SYMBOL): 0 when a security was chosen, in
// SEC. A security added or deleted there was written in a transaction of its own, which ended the entry's;
// the entry's transaction begins again (nothing of the entry is written before its symbol), so that one stays
// open from the start of each entry to its commit or roll-back.
inline int lookup_for_entry(App& app) {
  const int result = SECLOOK_TAB(app, kLookupMode);
  TX_LOG(app);
  return result;
}

class FormSecurity {
 public:
  explicit FormSecurity(App& app) : app_(app) {}

  // The security of the symbol into SEC (cleared when there is none); false when there is none. A failed
  // read stops with kSecurityStop.
  bool find(const Str<5>& symbol) {
    SecRec key;
    key.SYMBOL = symbol;
    const Found<SecRec> f = app_.data().sec.find(key);
    if (f.rc == Rc::kError) PROGRAM_STOP(app_, kSecurityStop, app_.data().sec.error());
    app_.SEC = f ? f.record : SecRec{};
    pos_ = f ? f.pos : 0;
    return static_cast<bool>(f);
  }

  enum class Pick { kFound, kChosen, kNone };

  // The security of the symbol into SEC; when there is none, the entry's lookup opens at the symbol typed and
  // the security chosen (or added) there becomes the symbol's. kNone when the lookup was left without a
  // choice.
  Pick pick(Str<5>& symbol) {
    if (find(symbol)) return Pick::kFound;
    return choose(symbol) ? Pick::kChosen : Pick::kNone;
  }

  // The lookup of a symbol find() did not find, opened at the symbol typed: true when a security was chosen
  // (or added) there, which becomes the symbol's and is read into SEC.
  bool choose(Str<5>& symbol) {
    app_.SEC = SecRec{};
    app_.SEC.SYMBOL = symbol;
    if (lookup_for_entry(app_) != 0) return false;
    symbol = app_.SEC.SYMBOL;
    find(symbol);
    return true;
  }

  // Into SEC again by its position (nothing when none was found, unless the entry `needs` one); false after
  // a failed read, which stops with "Security: ".
  bool reread(bool needs = false) {
    if (pos_ == 0 && !needs) return true;
    const Found<SecRec> f = app_.data().sec.find_at(pos_);
    if (!f) {
      PROGRAM_STOP(app_, "Security: ", app_.data().sec.error());
      return false;
    }
    app_.SEC = f.record;
    return true;
  }

  int64_t pos() const { return pos_; }

 private:
  App& app_;
  int64_t pos_ = 0;
};

}  // namespace quorix

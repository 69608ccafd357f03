// PLACEHOLDER in this branch only: the real purchase form is written elsewhere and replaces this file.
#include "holdings/buy_form.h"

namespace quorix {

int BUY_FOR(App&, Str<5>&, FormAction action, Price, Date&) {
  return action;
}

}  // namespace quorix

#include "app/setup.h"

#include "book/state/sell_methods.h"
#include "book/state/transactions.h"
#include "book/state/types.h"
#include "screens/holdings/category_progress.h"

namespace quorix {

void INV_SETUP(App& app) {
  app.work_date = app.today();
  if (app.settings.log_tx) ROLLBACK_TX(app);
  // Only up to the first "DCAT" security: the flag, once set, stays for the run.
  if (app.files && app.data().is_open(FileId::kSec)) {
    RecordFileBase& sec = app.data().sec;
    sec.set_start();
    while (sec.next() == Rc::kOk) {
      if (is_method(app.SEC.SELL_METHOD, SellMethodKind::kDcat)) {
        app.dcat_in_use = true;
        break;
      }
    }
  }
  if (app.dcat_in_use) DCAT_MIG(app, 1, app.today());
  BLD_SEC_TYPE(app);
  BLD_SEL_METH(app);
  BLD_DIS_TYPE(app);
}

}  // namespace quorix

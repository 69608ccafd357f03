// TEMPORARY: stands in for the security form until it is merged; the list tests script what it does.
#include "holdings/security.h"
#include "security_data.h"

namespace quorix {

std::function<int(App&, int)>& test::security_form_double() {
  static std::function<int(App&, int)> form;
  return form;
}

int SECURITY_FOR(App& app, int action) {
  auto& form = test::security_form_double();
  return form ? form(app, action) : action;
}

std::string GET_SEC_NM(App& app) {
  return app.SEC.IRA == Str<1>("Y") ? app.SEC.NAME.str() + " (IRA)" : app.SEC.NAME.str();
}

}  // namespace quorix

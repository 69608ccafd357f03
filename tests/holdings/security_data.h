// The securities of the list tests, with their lots, distributions and prices, and how to read a list's
// rows off the screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "ui/menu.h"

namespace quorix::test {

// TEMPORARY: what the stand-in for the security form does (nothing when empty).
std::function<int(App&, int)>& security_form_double();

class SecurityData : public AppFixture {
 protected:
  void TearDown() override {
    security_form_double() = nullptr;
    AppFixture::TearDown();
  }
  void add_security(const char* symbol, const char* name, const char* shares = "0", const char* amount = "0",
                    const char* comm = "0", int div_per_year = 0, const char* ira = "N") {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = name;
    app->SEC.IRA = ira;
    app->SEC.DIV_PER_YEAR = static_cast<int16_t>(div_per_year);
    app->SEC.OPN_SHARES = *Shares::parse(shares);
    app->SEC.OPN_AMT = *Money::parse(amount);
    app->SEC.OPN_COMM = *Money::parse(comm);
    ASSERT_EQ(app->data().sec.add(), Rc::kOk) << app->data().sec.error();
  }
  void add_lot(const char* symbol, Date date) {
    app->OPN = OpnRec{};
    app->OPN.SYMBOL = symbol;
    app->OPN.DATE = date;
    ASSERT_EQ(app->data().opn.add(), Rc::kOk);
  }
  void add_sale(const char* symbol, Date date, Date opened) {
    app->CLS = ClsRec{};
    app->CLS.SYMBOL = symbol;
    app->CLS.DATE = date;
    app->CLS.OPN_DATE = opened;
    ASSERT_EQ(app->data().cls.add(), Rc::kOk);
  }
  void add_distribution(const char* symbol, Date date, const char* type, const char* per_share) {
    app->DIS = DisRec{};
    app->DIS.SYMBOL = symbol;
    app->DIS.DATE = date;
    app->DIS.TYPE = type;
    app->DIS.PER_SHARE = *Price::parse(per_share);
    ASSERT_EQ(app->data().dis.add(), Rc::kOk);
  }
  void add_price(const char* symbol, Date date, const char* price) {
    app->PRC = PrcRec{};
    app->PRC.SYMBOL = symbol;
    app->PRC.PRICE_DATE = date;
    app->PRC.PRICE = *Price::parse(price);
    ASSERT_EQ(app->data().prc.add(), Rc::kOk);
  }

  // IBM holds shares, has a price and a dividend; NOPR holds shares but has no price at all; NOSH has a
  // price but no shares and no log entries. The lots and distributions of the neighbours lie on both sides
  // of each security's key range.
  void add_portfolio() {
    add_security("IBM", "Intl Business Machines", "100", "1000.00", "25.00", 4, "Y");
    add_security("NOPR", "No Price Co", "10", "250.00", "12.50");
    add_security("NOSH", "No Shares Inc");
    add_lot("IBM", make_date(2026, 6, 1));
    add_lot("IBM", make_date(2026, 3, 1));
    add_lot("NOPR", make_date(2025, 2, 3));
    add_sale("IBM", make_date(2026, 5, 1), make_date(2026, 1, 5));
    add_sale("IBM", make_date(2026, 5, 1), make_date(2026, 2, 5));
    add_distribution("IBM", make_date(2026, 3, 15), "DIV", "0.2000");
    add_distribution("IBM", make_date(2026, 6, 15), "DIV", "0.2500");
    add_distribution("IBM", make_date(2026, 9, 15), "FEE", "0.0000");
    add_price("IBM", make_date(2026, 12, 1), "38.0000");
    add_price("IBM", make_date(2026, 12, 18), "40.0000");
    add_price("NOSH", make_date(2026, 12, 1), "12.5000");
  }

  // The rows of a list window in the selected colour (the highlight), looked at in column `col`.
  static std::vector<int> highlighted_rows(const VirtualTerminal& shot, int col = 3) {
    const Colour normal = shot.colour_at(2, 2);
    std::vector<int> rows;
    for (int r = 2; r <= 24; ++r) {
      if (shot.colour_at(r, col) == selected_colour(normal)) rows.push_back(r);
    }
    return rows;
  }
};

}  // namespace quorix::test

// The securities of the list tests, with their lots, distributions and prices, and how to read a list's
// rows off the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/state/sell_methods.h"
#include "book/state/types.h"
#include "support/app_fixture.h"
#include "support/key_script.h"
#include "ui/menu.h"

namespace quorix::test {

class SecurityData : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    BLD_SEC_TYPE(*app);
    BLD_SEL_METH(*app);
    app->BRK = BrkRec{};
    app->BRK.NAME = kBroker;
    ASSERT_EQ(app->data().brk.add(), Rc::kOk);
  }

  static Key key(KeyCode c) { return Key::of(c); }

  using Input = test::Input;
  // Pushes the script; returns the index of its first key (term.shots[i] is the screen as key i was read).
  size_t keys(const test::Script& script) {
    const size_t first = pushed_;
    pushed_ += test::push_script(term, script);
    return first;
  }
  // What a user types into the security form to add a stock without a price.
  static std::vector<Input> add_form(const char* symbol, const char* name) {
    const KeyCode enter = KeyCode::kEnter;
    return {symbol, enter, name,   enter, kBroker, enter, enter, "S",
            enter,  enter, "FIFO", enter, "N",     enter, enter};
  }
  // The list is left and opened again: key indexes count from the next run.
  void restart_keys() {
    term.shots.clear();
    pushed_ = 0;
  }

  void add_security(const char* symbol, const char* name, const char* shares = "0", const char* amount = "0",
                    const char* comm = "0", int div_per_year = 0, const char* ira = "N") {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.NAME = name;
    app->SEC.IRA = ira;
    app->SEC.BROKER = kBroker;
    app->SEC.TYPE = "S";
    app->SEC.SELL_METHOD = "FIFO";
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

  static constexpr const char* kBroker = "Acme Brokers";

  // The rows of a list window in the selected colour (the highlight), looked at in column `col`.
  static std::vector<int> highlighted_rows(const VirtualTerminal& shot, int col = 3) {
    const Colour normal = shot.colour_at(2, 2);
    std::vector<int> rows;
    for (int r = 2; r <= 24; ++r) {
      if (shot.colour_at(r, col) == selected_colour(normal)) rows.push_back(r);
    }
    return rows;
  }

 private:
  size_t pushed_ = 0;
};

}  // namespace quorix::test

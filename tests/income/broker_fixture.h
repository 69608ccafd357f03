// Brokers and securities on a test App, and the windows of the broker screens found in the screen shots.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/income/brokers.h"
#include "support/app_fixture.h"
#include "support/broker_records.h"
#include "support/screen_shots.h"
#include "ui/window.h"

namespace quorix::test {

inline constexpr Key kEnter = Key::of(KeyCode::kEnter);
inline constexpr Key kCtrlEnter = Key::of(KeyCode::kCtrlEnter);
inline constexpr Key kEsc = Key::of(KeyCode::kEsc);
inline constexpr Key kCtrlEsc = Key::of(KeyCode::kCtrlEsc);
inline constexpr Key kIns = Key::of(KeyCode::kIns);
inline constexpr Key kDel = Key::of(KeyCode::kDel);
inline constexpr Key kDown = Key::of(KeyCode::kDown);

class BrokerFixture : public AppFixture {
 protected:
  void add_broker(const BrkRec& b) {
    app->BRK = b;
    ASSERT_EQ(app->data().brk.add(), Rc::kOk);
  }
  void add_broker(const char* name) { add_broker(brk(name)); }
  void add_security(const char* symbol, const char* broker) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.BROKER = broker;
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  }
  // Into the BRK buffer, with the file at its position, as a list hands a broker to the form.
  void load(const char* name) {
    app->BRK = BrkRec{};
    app->BRK.NAME = name;
    ASSERT_EQ(app->data().brk.get_by_key(), Rc::kOk);
  }
  BrkRec broker(const char* name) {
    const BrkRec kept = app->BRK;
    load(name);
    const BrkRec found = app->BRK;
    app->BRK = kept;
    return found;
  }
  std::vector<std::string> broker_names() {
    const BrkRec kept = app->BRK;
    std::vector<std::string> names;
    app->data().brk.set_start();
    while (app->data().brk.next() == Rc::kOk) names.push_back(app->BRK.NAME.str());
    app->BRK = kept;
    return names;
  }
  std::string broker_of(const char* symbol) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    EXPECT_EQ(app->data().sec.get_by_key(), Rc::kOk) << symbol;
    return app->SEC.BROKER.str();
  }
};

// Where a window of this size stands in the shot: the frame whose four corners match (the last such frame in
// reading order; 0, 0 when there is none).
inline Position find_window(const VirtualTerminal& shot, int rows, int cols) {
  Position found{0, 0};
  for (int top = 1; top + rows - 1 <= 25; ++top) {
    for (int left = 1; left + cols - 1 <= 80; ++left) {
      const int bottom = top + rows - 1, right = left + cols - 1;
      if (text_at(shot, top, left, 1) == "╔" && text_at(shot, top, right, 1) == "╗" &&
          text_at(shot, bottom, left, 1) == "╚" && text_at(shot, bottom, right, 1) == "╝") {
        found = Position{top, left};
      }
    }
  }
  return found;
}

// The window's rows as shown, each `cols` characters wide.
inline std::vector<std::string> window_rows(const VirtualTerminal& shot, Position at, int rows, int cols) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) out.push_back(text_at(shot, at.top + r, at.left, cols));
  return out;
}

}  // namespace quorix::test

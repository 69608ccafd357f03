// The one object that holds everything program-wide: the data folder, the open files with their record
// buffers, the settings with the colour table, the code tables, the working symbol and date, the clock.
// Created once by main (and once per test) and passed to every procedure as its first argument.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/data_files.h"
#include "data/date.h"
#include "data/records.h"
#include "data/settings.h"
#include "shell/code_tables.h"
#include "ui/ui.h"

namespace quorix {

inline constexpr const char* kProgramVersion = " 2.2";

struct App {
  App(std::filesystem::path folder, Terminal& terminal)
      : dir(std::move(folder)), ui(terminal), stop([this](const std::string& m) { ui.stop(m); }) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  std::filesystem::path dir;  // the data folder (the current folder of the program)

  // The record buffers, one per file; forms and lists pass records to each other through them.
  SecRec SEC;
  PrcRec PRC;
  OpnRec OPN;
  ClsRec CLS;
  DisRec DIS;
  BrkRec BRK;
  std::unique_ptr<DataFiles> files;  // null while the files are closed

  Settings settings;
  Ui ui;  // screen, terminal, colours, help, keys

  // Handed by the activity menu to the entry forms, which update them with what the user typed.
  Str<5> work_symbol;
  Date work_date = 0;

  bool dcat_in_use = false;  // some security uses "DCAT"

  // The report date range (0 and 0: all dates), set by the log maintenance menu and the report menu.
  Date report_from = 0;
  Date report_to = 0;
  int log_dates_choice = 0;  // the log maintenance menu's "For Dates :" choice: 0 "ALL", 1 "RANGE"

  CodeTables codes;  // security types, sell methods, distribution types; built at start-up

  // Today's date; tests set a fixed clock.
  std::function<Date()> clock = system_today;
  Date today() const { return clock(); }

  // The stop prompt for a record-level failure: the message is the file's prefix and the error text. Returns
  // when the user chooses to continue; ending the program unwinds through EndProgram. Tests may record
  // instead.
  std::function<void(const std::string& message)> stop;

  RecordBuffers buffers() { return RecordBuffers{SEC, PRC, OPN, CLS, DIS, BRK}; }
  DataFiles& data() { return *files; }
};

// Shows the stop prompt with prefix + text ("NO REASON GIVEN" when the text is empty).
void PROGRAM_STOP(App& app, const std::string& prefix, const std::string& text);

}  // namespace quorix

// The large data set the benchmarks run on: years of use of a big portfolio, written through the record
// files the program itself uses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "data/date.h"

namespace quorix::bench {

// Sizes and shape of the data set. The chosen security has exactly `chosen_open_lots` open lots; the other
// lots are spread at random over the other securities.
struct DataSetShape {
  int securities = 2000;  // "S0001" .. "S2000"
  int brokers = 50;
  int open_lots = 200000;
  int closed_lots = 200000;
  // Of the sales, this many fall in busy_year (a year of heavy trading for the tax worksheets); the others
  // are spread over the whole span.
  int busy_year = 2023;
  int busy_year_sales = 52000;
  int distributions = 300000;
  int prices_per_security = 1000;  // on distinct trading days out of price_days
  int price_days = 1500;           // the weekdays before last_date
  int chosen_open_lots = 1000;
  Date first_date = days_from_civil(1996, 1, 2);  // first lot, sale or distribution
  Date last_date = days_from_civil(2024, 12, 31);
  uint64_t seed = 19960102;
};

inline constexpr const char* kChosenSymbol = "S0001";

// "S0001" for security 1.
std::string symbol_of(int security);

// The days that have prices, oldest first (the weekdays before shape.last_date).
struct PriceDays {
  Date first = 0, last = 0;
};
PriceDays price_days(const DataSetShape& shape);

// Writes the six files into `dir` (created when missing; it must not hold data files yet), adding the
// records in the order years of use would: dates increasing, securities mixed. The same shape always gives
// the same records. False with `error` set when a file could not be created or a record not added.
bool generate_data_set(const std::filesystem::path& dir, const DataSetShape& shape, std::string& error);

// Gives `dir` the settings file of this version, when it has none, as a folder the program has been used in
// has: without it the command line finds the files of an older version and asks for the upgrade first.
bool write_settings(const std::filesystem::path& dir, std::string& error);

}  // namespace quorix::bench

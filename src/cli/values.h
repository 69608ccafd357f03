// The values a command takes as text: dates as yyyy-mm-dd or mm/dd/yyyy, decimals with a point, and the
// forms they are written back in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/date.h"
#include "data/decimal.h"

namespace quorix::cli {

// The date, or an error text; a two-digit year is refused, since a file outlives the window that would
// place it.
struct DateValue {
  Date date = 0;
  std::string error;
};
DateValue parse_cli_date(std::string_view text);

// yyyy-mm-dd; empty for 0.
std::string iso_date(Date d);

// A decimal of the field's shape, not negative; the error text when refused.
template <class D>
std::optional<D> parse_amount(std::string_view text, std::string& error) {
  const ParsedUnits p = D::parse_units(text, false);
  if (p.error != DecError::kNone) {
    error = dec_error_text(p.error);
    return std::nullopt;
  }
  return D::from_units(p.units);
}

std::string_view trim(std::string_view s);

// A tax year of four digits, 1801 to 2099; 0 for any other text.
int tax_year_value(std::string_view text);
inline constexpr const char* kTaxYearError = "--year: a year of four digits, 1801 to 2099";

}  // namespace quorix::cli

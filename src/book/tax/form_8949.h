// Form 8949 of a tax year: the year's tax rows (wash sales adjusted) in their boxes, short term in Part I
// (boxes A, B, C), long term in Part II (D, E, F), for the report, the CSV and the TXF file alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/tax/wash_sales.h"

namespace quorix {

struct Form8949Row {
  TaxRow tax;
  std::string description;  // (a): "100 sh ACME"
  char box = 'A';
};

struct Form8949 {
  int year = 0;
  std::vector<Form8949Row> rows;  // by box, then symbol, then sale date
  bool wash = false;              // some row is a wash sale
  bool pooled_wash = false;       // some wash sale is of an average-cost fund (not carried into its pool)
};

// "100 sh ACME": the shares without trailing zeros, then the symbol.
std::string lot_description(Shares shares, const Str<5>& symbol);

// The first day a lot of the security type is covered (its basis reported to the tax authority): 01/01/2011
// for a stock or other type, 01/01/2012 for a fund type, 01/01/2014 for a bond type.
Date covered_from(int type_number);

// The box of a row: A or D when its purchase is covered, B or E when older, C or F when there is no Form
// 1099-B (`no_1099b`).
char form_box(int type_number, const TaxRow& row, bool no_1099b);

// The year's rows of every security not held in an IRA, with the wash-sale rule applied over the whole
// history. nullopt after a read failure, which stopped. A year outside the dates kept has no rows.
std::optional<Form8949> form_8949(Book& book, int year, bool no_1099b);

// A security that sold in the year, as the year's closed lots show it: `loss` when one of them was sold at a
// loss before any adjustment.
struct YearSeller {
  Str<5> symbol;
  bool loss = false;
};

// The securities not held in an IRA that sold in the year, in symbol order; nullopt after a read failure.
std::optional<std::vector<YearSeller>> year_sellers(Book& book, int year);

// Whether some sale of the year is a wash sale, asked of the year's sellers: the same answer as Form 8949's,
// with the history read only of a security that can have one. nullopt after a read failure, which stopped.
std::optional<bool> year_has_wash_sales(Book& book, int year, const std::vector<YearSeller>& sellers);

}  // namespace quorix

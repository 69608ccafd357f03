// The figures of a security as the lists show them, from the price history and the distributions, and the
// portfolio's totals over the security file.
#pragma once

#include "book/figures/security_figures.h"
#include "book/state/book.h"

namespace quorix {

// Price, price date, yield, average price, value and unrealised gain of the security.
SecFigures security_figures(Book& book, const SecRec& sec);

// One pass over the security file; it reads values, so the buffers and the file's cursor stay. A failed
// read stops with "SECURITY: " and gives the totals so far.
SecTotals portfolio_totals(Book& book);

}  // namespace quorix

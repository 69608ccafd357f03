// The tax exchange file (TXF, version 042) of a tax year's Form 8949 rows, for tax software to import.
#pragma once

#include <string>

#include "book/tax/form_8949.h"
#include "data/date.h"

namespace quorix {

// The refnum of a row's box and term: 321 / 323 (A, D), 711 / 713 (B, E), 712 / 714 (C, F).
int txf_refnum(char box);

// The header record (V042, the program and its version, the export date `today`), then one detail record per
// row in record format 5. Lines end with CR LF.
std::string txf_text(const Form8949& form, Date today);

}  // namespace quorix

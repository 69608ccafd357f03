#include "book/tax/txf.h"

#include <cstdio>

#include "book/state/book.h"

namespace quorix {

namespace {

// MM/DD/YYYY.
std::string txf_date(Date d) {
  const Ymd ymd = to_ymd(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", ymd.month, ymd.day, ymd.year);
  return buf;
}

void line(std::string& out, char field, const std::string& value) {
  out += field;
  out += value;
  out += "\r\n";
}

}  // namespace

// Every row goes under the refnum of its box and term, with the disallowed wash-sale amount (0.00 when none)
// in the sixth field of format 5, which these refnums take. The format's own "wash" refnums (682, 718) name
// neither the term nor box C or F, so a wash sale under them would land on no line of its own box.
int txf_refnum(char box) {
  switch (box) {
    case 'A':
      return 321;
    case 'D':
      return 323;
    case 'B':
      return 711;
    case 'E':
      return 713;
    case 'C':
      return 712;
    default:
      return 714;
  }
}

// Amounts as the format's description shows them for a sale: the cost, the sales net and the disallowed
// amount each as a positive figure after "$".
std::string txf_text(const Form8949& form, Date today) {
  std::string out;
  out += "V042\r\n";
  line(out, 'A', std::string("QUORIX") + kProgramVersion);
  line(out, 'D', txf_date(today));
  out += "^\r\n";
  for (const Form8949Row& row : form.rows) {
    const TaxRow& r = row.tax;
    out += "TD\r\n";
    line(out, 'N', std::to_string(txf_refnum(row.box)));
    out += "C1\r\nL1\r\n";
    line(out, 'P', row.description);
    line(out, 'D', txf_date(r.acquired));
    line(out, 'D', txf_date(r.sold));
    line(out, '$', r.cost.to_string());
    line(out, '$', r.proceeds.to_string());
    line(out, '$', r.disallowed.to_string());
    out += "^\r\n";
  }
  return out;
}

}  // namespace quorix

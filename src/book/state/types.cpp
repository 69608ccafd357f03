/*
 * Builds the book's security-type and distribution-type tables from constant rows and looks codes
 * up in them. The security table mixes group headings with real types, ordered by number, and its
 * lookup passes over the headings. Both lookups share one search that copies the match into the
 * current entry, and the descriptions, the taxable flag and the CHK functions read their answer
 * from that entry. The tables must be built first, since a search of an empty table clears the
 * entry and returns -1.
 */
#include "book/state/types.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace quorix {

namespace {

// Code page 437 0xAF and 0xAE, the runs on either side of a group heading.
constexpr std::string_view kRunLeft = "\u00BB";   // »
constexpr std::string_view kRunRight = "\u00AB";  // «
constexpr std::string_view kHeadingCode = "****";

struct GroupHeading {
  int16_t number;
  int left;  // characters of the run before the name
  std::string_view name;
  int right;  // after it; the heading is 30 characters in all
};

// left + 1 + name + 1 + right must come to 30: STOCK TYPES has 11 characters, so 8 + 1 + 11 + 1 +
// 9 = 30.
constexpr GroupHeading kHeadings[] = {
    {100, 8, "STOCK TYPES", 9},     {200, 6, "STOCK FUND TYPES", 6}, {300, 9, "BOND TYPES", 9},
    {400, 7, "BOND FUND TYPES", 6}, {500, 9, "OTHER TYPES", 8},      {600, 6, "OTHER FUND TYPES", 6},
};

struct TypeRow {
  int16_t number;
  std::string_view code;
  std::string_view description;
  bool taxable;
};

// The hundreds of a number place a row under its heading and decide whether IS_FUND holds, so a
// new type must take a number in its own group: 305 falls under 300 and is no fund, 402 falls
// under 400 and is one.
constexpr TypeRow kSecTypes[] = {
    {101, "S", "Stock", true},
    {102, "SCS", "Small Company Stock", true},
    {103, "LCS", "Large Company Stock", true},
    {104, "FS", "Foreign Stock", true},
    {105, "GS", "Gold/Mining Stock", true},
    {201, "SF", "Stock Fund", true},
    {202, "INSF", "Income Stock Fund", true},
    {203, "GRSF", "Growth Stock Fund", true},
    {204, "LCSF", "Large Company Stock Fund", true},
    {205, "SCSF", "Small Company Stock Fund", true},
    {206, "FSF", "Foreign Stock Fund", true},
    {207, "GLSF", "Global Stock Fund", true},
    {208, "SIF", "Stock Index Fund", true},
    {209, "GSF", "Gold/Mining Stock Fund", true},
    {210, "SECF", "Sector Fund", true},
    {211, "CLSF", "Closed-End Stock Fund", true},
    {301, "B", "Bond", true},
    {302, "LTB", "Long Term Bond", true},
    {303, "MTB", "Medium Term Bond", true},
    {304, "STB", "Short Term Bond", true},
    {305, "MB", "Tax Free Municipal Bond", false},
    {306, "BILL", "Treasury Bill", true},
    {307, "NOTE", "Treasury Note", true},
    {308, "TB", "Treasury Bond", true},
    {309, "FAB", "Federal Agency Bond", true},
    {310, "FOB", "Foreign Bond", true},
    {311, "CVB", "Convertible Bond", true},
    {401, "BF", "Bond Fund", true},
    {402, "MMF", "Money Market Fund", true},
    {403, "TMMF", "Tax Free Money Market Fund", false},
    {404, "LTBF", "Long Term Bond Fund", true},
    {405, "MTBF", "Medium Term Bond Fund", true},
    {406, "STBF", "Short Term Bond Fund", true},
    {407, "TFBF", "Tax Free Bond Fund", false},
    {408, "TFLF", "Tax Free Long Term Bond Fund", false},
    {409, "TFMF", "Tax Free Med Term Bond Fund", false},
    {410, "TFSF", "Tax Free Short Term Bond Fund", false},
    {411, "BIF", "Bond Index Fund", true},
    {412, "GBF", "Government Bond Fund", true},
    {413, "FABF", "Federal Agency Bond Fund", true},
    {414, "FOBF", "Foreign Bond Fund", true},
    {415, "GLBF", "Global Bond Fund", true},
    {416, "HYBF", "High-Yield Bond Fund", true},
    {417, "CLBF", "Closed-End Bond Fund", true},
    {418, "CVBF", "Convertible Bond Fund", true},
    {419, "UNIT", "Unit Trust", true},
    {501, "OTHR", "Other", true},
    {502, "TFOT", "Tax Free Other", false},
    {601, "F", "Mutual Fund", true},
    {602, "TFF", "Tax Free Mutual Fund", false},
    {603, "PAF", "Portfolio Allocation Fund", true},
    {604, "BALF", "Balanced Fund", true},
};

struct DisRow {
  std::string_view code;
  std::string_view description;
};

// The order here gives the numbers, DIV 1 to FEE 4, so a row put in between shifts those after it.
constexpr DisRow kDisTypes[] = {
    {"DIV", "Dividend"},
    {"STCG", "Short Term Capital Gain"},
    {"LTCG", "Long Term Capital Gain"},
    {"FEE", "Fee"},
};

std::string heading_text(const GroupHeading& h) {
  std::string s;
  for (int i = 0; i < h.left; ++i) s += kRunLeft;
  s += ' ';
  s += h.name;
  s += ' ';
  for (int i = 0; i < h.right; ++i) s += kRunRight;
  return s;
}

// Empties the table and runs fill; running out of memory brings the stop prompt with the table's prefix.
template <class Row, class Fill>
void build_table(Book& book, std::vector<Row>& table, const char* stop_prefix, Fill fill) {
  // Clearing first lets a table be built again without doubling its rows.
  table.clear();
  try {
    fill();
  } catch (const std::bad_alloc& e) {
    PROGRAM_STOP(book, stop_prefix, e.what());
  }
}

bool is_heading(const SecType& t) {
  return t.code == Str<4>(kHeadingCode);
}

// The index of the first entry with the code, or -1; the current entry becomes that entry or is cleared.
template <class Row>
int find_code(const std::vector<Row>& table, Row& current, const Str<4>& code, bool (*skip)(const Row&)) {
  for (size_t i = 0; i < table.size(); ++i) {
    // skip may be null, in which case the code alone decides the match.
    if (table[i].code == code && !(skip && skip(table[i]))) {
      current = table[i];
      return static_cast<int>(i);
    }
  }
  current = Row{};
  return -1;
}

// The answer is read from current, not from the lookup's index, so current must be the entry that
// lookup sets. It is cleared first because a blank code skips the lookup and would otherwise leave
// an earlier entry to pass as valid.
template <class Row>
bool check_code(Book& book, Row& current, const Str<4>& code, int (*lookup)(Book&, const Str<4>&),
                const CodePickList& pick_list) {
  current = Row{};
  if (!code.empty()) lookup(book, code);
  if (!current.code.empty()) return true;
  int mode = kLookupMode;
  return pick_list(mode) == 0;
}

}  // namespace

void BLD_SEC_TYPE(Book& book) {
  std::vector<SecType>& table = book.codes.sec_types;
  build_table(book, table, "Security Type Table: ", [&] {
    for (const GroupHeading& h : kHeadings) {
      table.push_back(SecType{h.number, Str<4>(kHeadingCode), Str<30>(heading_text(h)), true});
      for (const TypeRow& r : kSecTypes) {
        // Integer division drops the last two digits: 211 / 100 and 200 / 100 are both 2.
        if (r.number / 100 == h.number / 100) {
          table.push_back(SecType{r.number, Str<4>(r.code), Str<30>(r.description), r.taxable});
        }
      }
    }
  });
  // A heading's number is the lowest of its group, 300 before 301, so it sorts ahead of its types.
  std::ranges::stable_sort(table, {}, &SecType::number);
}

void BLD_DIS_TYPE(Book& book) {
  std::vector<DisType>& table = book.codes.dis_types;
  build_table(book, table, "Distr Type Table : ", [&] {
    int16_t number = 0;
    for (const DisRow& r : kDisTypes)
      table.push_back(DisType{++number, Str<4>(r.code), Str<25>(r.description)});
  });
}

int GET_SEC_TYPE(Book& book, const Str<4>& code) {
  return find_code(book.codes.sec_types, book.codes.sec_type, code, &is_heading);
}

int GET_DIS_TYPE(Book& book, const Str<4>& code) {
  // The row type is spelled out because it can't be deduced from a nullptr passed for skip.
  return find_code<DisType>(book.codes.dis_types, book.codes.dis_type, code, nullptr);
}

bool CHK_SEC_TYPE(Book& book, const Str<4>& code, const CodePickList& pick_list) {
  return check_code(book, book.codes.sec_type, code, &GET_SEC_TYPE, pick_list);
}

bool CHK_DIS_TYPE(Book& book, const Str<4>& code, const CodePickList& pick_list) {
  return check_code(book, book.codes.dis_type, code, &GET_DIS_TYPE, pick_list);
}

// Moves the current security type to this code, so a caller that still needs the earlier entry
// must copy it first.
Str<30> GET_STY_DESC(Book& book, const Str<4>& code) {
  GET_SEC_TYPE(book, code);
  return book.codes.sec_type.description;
}

Str<25> GET_DTY_DESC(Book& book, const Str<4>& code) {
  GET_DIS_TYPE(book, code);
  return book.codes.dis_type.description;
}

// Also changes the current security type, like GET_STY_DESC.
bool TAXABLE(Book& book, const Str<4>& code) {
  GET_SEC_TYPE(book, code);
  return book.codes.sec_type.taxable;
}

}  // namespace quorix

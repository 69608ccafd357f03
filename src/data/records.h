// The record layouts of the six data files and of the splits kept in SECURITY.DAT. Members keep the field
// names (SEC.OPN_SHARES is SEC:OPN_SHARES). Each layout lists its fields once, in visit(); the record files
// build their tables, keys and statements from it.
#pragma once

#include <cstdint>

#include "data/date.h"
#include "data/decimal.h"
#include "data/fixed_string.h"

namespace quorix {

// One field as the record files see it: its column name, whether it belongs to the key, and the schema
// version that added it (a file of an earlier version gains it, blank, when it opens).
struct FieldTag {
  const char* name;
  bool key;
  int since = 1;
};

struct SecRec {
  Str<5> SYMBOL;
  Str<25> NAME;
  Str<30> BROKER;
  Str<20> ACCT_NO;
  Str<4> TYPE;
  Str<1> IRA;
  int16_t DIV_PER_YEAR = 0;
  Str<4> SELL_METHOD;
  Shares OPN_SHARES;
  Money OPN_AMT;
  Money OPN_COMM;
  Shares ST_OPN_SHARE;
  Money ST_OPN_AMT;
  Money ST_OPN_COMM;
  Date MIG_DATE = 0;
  int32_t DCAT_SEL_FLG = 0;

  static constexpr const char* kFile = "SECURITY.DAT";
  static constexpr const char* kTable = "security";
  static constexpr bool kUniqueKey = true;
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"SYMBOL", true}, r.SYMBOL);
    f(FieldTag{"NAME", false}, r.NAME);
    f(FieldTag{"BROKER", false}, r.BROKER);
    f(FieldTag{"ACCT_NO", false}, r.ACCT_NO);
    f(FieldTag{"TYPE", false}, r.TYPE);
    f(FieldTag{"IRA", false}, r.IRA);
    f(FieldTag{"DIV_PER_YEAR", false}, r.DIV_PER_YEAR);
    f(FieldTag{"SELL_METHOD", false}, r.SELL_METHOD);
    f(FieldTag{"OPN_SHARES", false}, r.OPN_SHARES);
    f(FieldTag{"OPN_AMT", false}, r.OPN_AMT);
    f(FieldTag{"OPN_COMM", false}, r.OPN_COMM);
    f(FieldTag{"ST_OPN_SHARE", false}, r.ST_OPN_SHARE);
    f(FieldTag{"ST_OPN_AMT", false}, r.ST_OPN_AMT);
    f(FieldTag{"ST_OPN_COMM", false}, r.ST_OPN_COMM);
    f(FieldTag{"MIG_DATE", false}, r.MIG_DATE);
    f(FieldTag{"DCAT_SEL_FLG", false}, r.DCAT_SEL_FLG);
  }
};

struct OpnRec {
  Str<5> SYMBOL;
  Date DATE = 0;
  Shares SHARES;
  Price PRICE;
  Money AMT;
  Comm COMM;
  Str<20> NOTES;

  static constexpr const char* kFile = "OPEN.DAT";
  static constexpr const char* kTable = "open_lot";
  static constexpr bool kUniqueKey = false;
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"SYMBOL", true}, r.SYMBOL);
    f(FieldTag{"DATE", true}, r.DATE);
    f(FieldTag{"SHARES", false}, r.SHARES);
    f(FieldTag{"PRICE", false}, r.PRICE);
    f(FieldTag{"AMT", false}, r.AMT);
    f(FieldTag{"COMM", false}, r.COMM);
    f(FieldTag{"NOTES", false}, r.NOTES);
  }
};

struct ClsRec {
  Str<5> SYMBOL;
  Date DATE = 0;
  Str<1> ST_FLAG;
  Shares SHARES;
  Price PRICE;
  Money AMT;
  Comm COMM;
  Str<20> NOTES;
  Date OPN_DATE = 0;
  Price OPN_PRICE;
  Money OPN_AMT;
  Comm OPN_COMM;

  static constexpr const char* kFile = "CLOSE.DAT";
  static constexpr const char* kTable = "closed_lot";
  static constexpr bool kUniqueKey = false;
  // The key is SYMBOL, DATE, OPN_DATE: visit lists key fields first, in key order.
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"SYMBOL", true}, r.SYMBOL);
    f(FieldTag{"DATE", true}, r.DATE);
    f(FieldTag{"OPN_DATE", true}, r.OPN_DATE);
    f(FieldTag{"ST_FLAG", false}, r.ST_FLAG);
    f(FieldTag{"SHARES", false}, r.SHARES);
    f(FieldTag{"PRICE", false}, r.PRICE);
    f(FieldTag{"AMT", false}, r.AMT);
    f(FieldTag{"COMM", false}, r.COMM);
    f(FieldTag{"NOTES", false}, r.NOTES);
    f(FieldTag{"OPN_PRICE", false}, r.OPN_PRICE);
    f(FieldTag{"OPN_AMT", false}, r.OPN_AMT);
    f(FieldTag{"OPN_COMM", false}, r.OPN_COMM);
  }
};

struct DisRec {
  Str<5> SYMBOL;
  Date DATE = 0;
  Str<4> TYPE;
  Money AMT;
  Price PER_SHARE;
  Str<20> NOTES;

  static constexpr const char* kFile = "DISTR.DAT";
  static constexpr const char* kTable = "distribution";
  static constexpr bool kUniqueKey = false;
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"SYMBOL", true}, r.SYMBOL);
    f(FieldTag{"DATE", true}, r.DATE);
    f(FieldTag{"TYPE", false}, r.TYPE);
    f(FieldTag{"AMT", false}, r.AMT);
    f(FieldTag{"PER_SHARE", false}, r.PER_SHARE);
    f(FieldTag{"NOTES", false}, r.NOTES);
  }
};

struct PrcRec {
  Str<5> SYMBOL;
  Date PRICE_DATE = 0;
  Price PRICE;
  // What stored the price: blank the user (typed, or stored before the history kept this), "B" a
  // purchase, "S" a sale. Only a price a trade stored may go with the trade.
  Str<1> STORED_BY{};

  static constexpr const char* kFile = "PRC_HST.DAT";
  static constexpr const char* kTable = "price";
  static constexpr bool kUniqueKey = true;
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"SYMBOL", true}, r.SYMBOL);
    f(FieldTag{"PRICE_DATE", true}, r.PRICE_DATE);
    f(FieldTag{"PRICE", false}, r.PRICE);
    f(FieldTag{"STORED_BY", false, 2}, r.STORED_BY);
  }
};

// One side of a split ratio: DECIMAL(5,1).
using SplitRatio = Dec<5, 1>;

// A stock split as it took effect: NEW_SHARES for OLD_SHARES of the security on DATE. Kept in SECURITY.DAT
// beside the securities. A row whose two numbers are 0 is no split: it marks the day the splits of a security
// filed before this record existed began to be recorded, so the splits before that day have no row.
struct SplRec {
  Str<5> SYMBOL;
  Date DATE = 0;
  SplitRatio OLD_SHARES;
  SplitRatio NEW_SHARES;

  bool unrecorded_before() const { return OLD_SHARES.is_zero() && NEW_SHARES.is_zero(); }

  static constexpr const char* kFile = "SECURITY.DAT";
  static constexpr const char* kTable = "split";
  static constexpr bool kUniqueKey = false;
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"SYMBOL", true}, r.SYMBOL);
    f(FieldTag{"DATE", true}, r.DATE);
    f(FieldTag{"OLD_SHARES", false}, r.OLD_SHARES);
    f(FieldTag{"NEW_SHARES", false}, r.NEW_SHARES);
  }
};

// A statement transaction the import booked: the account it belongs to (the broker's id and the account
// number) and the broker's id of the transaction, so that a statement imported again, or one that overlaps
// it, books each transaction once. Kept in SECURITY.DAT beside the securities, so that it is written in the
// same transaction as the entries it stands for.
struct FitRec {
  Str<60> ACCOUNT;
  Str<255> FITID;
  Date DATE = 0;  // the day it was booked

  static constexpr const char* kFile = "SECURITY.DAT";
  static constexpr const char* kTable = "booked";
  static constexpr bool kUniqueKey = true;
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"ACCOUNT", true}, r.ACCOUNT);
    f(FieldTag{"FITID", true}, r.FITID);
    f(FieldTag{"DATE", false}, r.DATE);
  }
};

struct BrkRec {
  Str<30> NAME;
  Str<30> ADDRESS1;
  Str<30> ADDRESS2;
  Str<15> CITY;
  Str<2> STATE;
  Str<10> ZIP;
  Str<12> PHONE;

  static constexpr const char* kFile = "BROKER.DAT";
  static constexpr const char* kTable = "broker";
  static constexpr bool kUniqueKey = true;
  template <class R, class F>
  static void visit(R& r, F&& f) {
    f(FieldTag{"NAME", true}, r.NAME);
    f(FieldTag{"ADDRESS1", false}, r.ADDRESS1);
    f(FieldTag{"ADDRESS2", false}, r.ADDRESS2);
    f(FieldTag{"CITY", false}, r.CITY);
    f(FieldTag{"STATE", false}, r.STATE);
    f(FieldTag{"ZIP", false}, r.ZIP);
    f(FieldTag{"PHONE", false}, r.PHONE);
  }
};

}  // namespace quorix

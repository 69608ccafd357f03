/*
 * Checks that a broker's name is free, writes the broker file and carries a changed name into the
 * securities. write_broker() runs the broker write and then UPD_SEC_BRK() inside one group, and a
 * false from either step makes the group fail. The address functions only build text from a
 * record.
 */
#include "book/trades/brokers.h"

#include <vector>

#include "book/trades/securities.h"
#include "data/utf8.h"

namespace quorix {

namespace {

constexpr size_t kAddressWidth = 60;

// The line as the list and the report show it: cut to its 60 characters.
std::string fit(const std::string& line) {
  // The width counts characters, not bytes, so the cut can't fall inside a multi-byte character.
  std::u32string chars = from_utf8(line);
  if (chars.size() <= kAddressWidth) return line;
  chars.resize(kAddressWidth);
  return to_utf8(chars);
}

}  // namespace

// The fields hold no trailing blanks, so joining them trims them.
std::string BRK_ADDR1(const BrkRec& brk) {
  if (brk.ADDRESS2.empty()) return brk.ADDRESS1.str();
  return fit(brk.ADDRESS1.str() + ", " + brk.ADDRESS2.str());
}

std::string BRK_ADDR2(const BrkRec& brk) {
  std::string line = brk.CITY.str();
  if (!brk.STATE.empty()) line += ", " + brk.STATE.str();
  if (!brk.ZIP.empty()) line += "  " + brk.ZIP.str();
  return fit(line);
}

Verdict check_broker_name(Book& book, const Str<30>& name, int64_t pos) {
  if (name.empty()) return refuse_entry("name", "");
  BrkRec key;
  key.NAME = name;
  Found<BrkRec> other;
  const Written read = written_by(book, [&] {
    other = book.data().brk.find(key);
    if (other.rc != Rc::kError) return true;
    PROGRAM_STOP(book, kBrokerStop, book.data().brk.error());
    return false;
  });
  if (!read) return read.refused;
  // A broker being changed finds its own record under an unchanged name, which is allowed because
  // the positions agree.
  if (other && other.pos != pos) return refuse_entry("name", "Creates duplicate key.");
  return {};
}

Written write_broker(Book& book, FormAction action, int64_t pos, const Str<30>& old_name) {
  RecordFile<BrkRec>& file = book.data().brk;
  return written_by(book, [&] {
    return write_group(book, kBrokerStop, [&] {
      const Rc rc = action == kAdd      ? file.add()
                    : action == kChange ? file.put(pos, book.BRK)
                                        : file.erase(pos);
      if (rc != Rc::kOk) {
        PROGRAM_STOP(book, kBrokerStop, file.error());
        return false;
      }
      // A delete passes a blank new name, which clears the broker in its securities. An add has no
      // former name to replace, so it skips the cascade.
      const Str<30> new_name = action == kDelete ? Str<30>() : book.BRK.NAME;
      return action == kAdd || UPD_SEC_BRK(book, old_name, new_name);
    });
  });
}

bool UPD_SEC_BRK(Book& book, const Str<30>& old_name, const Str<30>& new_name) {
  // A blank old name would match every security without a broker and give them all the new one.
  if (old_name.empty() || old_name == new_name) return true;
  RecordFile<SecRec>& file = book.data().sec;
  // The securities named first, then the writes by position.
  std::vector<Found<SecRec>> named;
  if (file.scan([&](const SecRec& sec, int64_t pos) {
        if (sec.BROKER == old_name) named.push_back(Found<SecRec>{Rc::kOk, sec, pos});
        return true;
      }) != Rc::kOk) {
    PROGRAM_STOP(book, kSecurityStop, file.error());
    return false;
  }
  return write_group(book, kSecurityStop, [&] {
    // The scan has finished before the first put, so no record is rewritten while the file is
    // being walked. Each put writes back the whole record as scanned, with only BROKER changed.
    for (Found<SecRec>& f : named) {
      f.record.BROKER = new_name;
      if (file.put(f.pos, f.record) != Rc::kOk) {
        PROGRAM_STOP(book, kSecurityStop, file.error());
        return false;
      }
    }
    return true;
  });
}

}  // namespace quorix

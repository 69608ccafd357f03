// An entry refused by its check: the field it concerns, under the book's name for it (a form maps it to its
// own field, the import to its CSV column), and the message the user sees. One check per entry returns a
// `Verdict`: nothing when the entry may be written, else the refusal; its write gives back a `Written`. The
// message literal of each refusal stands once, in the book's check that makes it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quorix {

struct Refusal {
  std::string field;  // empty: the entry as a whole
  std::string message;
};

using Verdict = std::optional<Refusal>;

inline Verdict refuse_entry(std::string field, std::string message) {
  return Refusal{std::move(field), std::move(message)};
}

// What a write of an entry gives back: kept, or why not: its check's refusal, or the stop text of a failure
// of the files (field empty). True when kept.
struct Written {
  Verdict refused;
  explicit operator bool() const { return !refused.has_value(); }
};

}  // namespace quorix

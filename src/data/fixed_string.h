// Text fields of a record: n characters (UTF-8), blank-padded in meaning. The value is kept without trailing
// blanks, so "AB" and "AB   " are the same symbol; a text longer than the field is kept as typed and refused
// by fits() (the record files never store it), so nothing is cut silently.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace quorix {

inline std::string_view trim_right(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

template <size_t N>
class Str {
 public:
  static constexpr size_t kWidth = N;
  Str() = default;
  Str(std::string_view s) : s_(trim_right(s)) {}  // NOLINT: implicit on purpose, like the field itself
  Str(const char* s) : Str(std::string_view(s)) {}
  Str(const std::string& s) : Str(std::string_view(s)) {}

  const std::string& str() const { return s_; }
  std::string_view view() const { return s_; }
  const char* c_str() const { return s_.c_str(); }
  bool empty() const { return s_.empty(); }
  // Characters, not bytes: a text is UTF-8, and "é" is one character of the field.
  size_t length() const {
    size_t n = 0;
    for (unsigned char c : s_) n += (c & 0xC0) != 0x80;
    return n;
  }
  bool fits() const { return length() <= N; }
  // The stored form: exactly N characters.
  std::string padded() const { return length() >= N ? s_ : s_ + std::string(N - length(), ' '); }

  friend bool operator==(const Str& a, const Str& b) = default;
  friend auto operator<=>(const Str& a, const Str& b) = default;
  friend std::ostream& operator<<(std::ostream& os, const Str& v) { return os << '"' << v.s_ << '"'; }

 private:
  std::string s_;
};

}  // namespace quorix

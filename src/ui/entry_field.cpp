#include "ui/entry_field.h"

#include <algorithm>

namespace quorix {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool typable_number(const EntryPicture& p, std::string_view text) {
  bool point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-') {
      if (!p.is_signed || i != 0) return false;
    } else if (c == '.') {
      if (point || p.decimals == 0) return false;
      point = true;
    } else if (!is_digit(c)) {
      return false;
    }
  }
  return true;
}

bool typable_date(std::string_view text) {
  int separators = 0;
  for (char c : text) {
    if (c == '/' || c == '-' || c == '.') {
      if (++separators > 2) return false;
    } else if (!is_digit(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool typable(const EntryPicture& p, std::string_view text) {
  if (static_cast<int>(text.size()) > p.max_length()) return false;
  switch (p.kind) {
    case EntryKind::kText:
      return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    case EntryKind::kNumber:
      return typable_number(p, text);
    case EntryKind::kDate:
      return typable_date(text);
  }
  return false;
}

void LineEditor::start(const EntryPicture& picture, std::string text) {
  picture_ = picture;
  text_ = std::move(text);
  cursor_ = 0;
  offset_ = 0;
  fresh_ = true;
  changed_ = false;
}

LineEditor::Result LineEditor::key(const Key& k, bool& overwrite) {
  const int size = static_cast<int>(text_.size());
  if (k.is(KeyCode::kChar)) {
    // The record fields hold one byte per character: printable ASCII only.
    if (k.ch < U' ' || k.ch > U'~') return Result::kRefused;
    char c = static_cast<char>(k.ch);
    if (picture_.upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return put(c, overwrite);
  }
  Result r = Result::kEdited;
  switch (k.code) {
    case KeyCode::kBackspace:
      if (cursor_ == 0) return Result::kRefused;
      r = set(text_.substr(0, cursor_ - 1) + text_.substr(cursor_), cursor_ - 1);
      break;
    case KeyCode::kDel:
      if (cursor_ == size) return Result::kRefused;
      r = set(text_.substr(0, cursor_) + text_.substr(cursor_ + 1), cursor_);
      break;
    case KeyCode::kHome:
      cursor_ = 0;
      break;
    case KeyCode::kEnd:
      cursor_ = size;
      break;
    case KeyCode::kLeft:
      cursor_ = std::max(0, cursor_ - 1);
      break;
    case KeyCode::kRight:
      cursor_ = std::min(size, cursor_ + 1);
      break;
    case KeyCode::kIns:
      overwrite = !overwrite;
      break;
    default:
      return Result::kNotMine;
  }
  fresh_ = false;
  scroll();
  return r;
}

LineEditor::Result LineEditor::put(char c, bool overwrite) {
  if (fresh_) return set(std::string(1, c), 1);
  std::string t = text_;
  if (overwrite && cursor_ < static_cast<int>(t.size())) {
    t[cursor_] = c;
  } else {
    t.insert(t.begin() + cursor_, c);
  }
  return set(std::move(t), cursor_ + 1);
}

LineEditor::Result LineEditor::set(std::string text, int cursor) {
  if (!typable(picture_, text)) return Result::kRefused;
  changed_ = changed_ || text != text_;
  text_ = std::move(text);
  cursor_ = cursor;
  fresh_ = false;
  scroll();
  return Result::kEdited;
}

void LineEditor::scroll() {
  const int size = static_cast<int>(text_.size()), width = picture_.width;
  if (size <= width) {  // all of it shows; a full field keeps its cursor on its last column
    offset_ = 0;
    return;
  }
  offset_ = std::clamp(offset_, cursor_ - width + 1, cursor_);
  offset_ = std::clamp(offset_, 0, std::max(0, size - width + 1));
}

std::string LineEditor::visible() const {
  std::string v = text_.substr(std::min(static_cast<size_t>(offset_), text_.size()), picture_.width);
  v.resize(static_cast<size_t>(picture_.width), ' ');
  return v;
}

}  // namespace quorix

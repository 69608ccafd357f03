/*
 * Edits one line of text under a picture that limits its length and characters. Each key builds a
 * candidate text, and `set` takes it only if `typable` accepts it, so a refused key leaves the
 * value and cursor unchanged. Text is held as code points and converted from and to UTF-8 at the
 * edges, so the cursor counts characters, not bytes.
 */
#include "ui/entry_field.h"

#include <algorithm>

#include "data/entry_text.h"
#include "data/utf8.h"

namespace quorix {
namespace {

bool is_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// Judges text that may still be half typed, so an empty text, "-" and "." can pass. The minus must
// come first and needs a signed picture; a second point is refused, as is any point when the
// picture has no decimals.
bool typable_number(const EntryPicture& p, std::u32string_view text) {
  bool point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'-') {
      if (!p.is_signed || i != 0) return false;
    } else if (c == U'.') {
      if (point || p.decimals == 0) return false;
      point = true;
    } else if (!is_digit(c)) {
      return false;
    }
  }
  return true;
}

// Checks characters only, not whether the date exists: "12/" passes, while "1/2/3/" fails on its
// third separator.
bool typable_date(std::u32string_view text) {
  int separators = 0;
  for (char32_t c : text) {
    if (c == U'/' || c == U'-' || c == U'.') {
      if (++separators > 2) return false;
    } else if (!is_digit(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool typable(const EntryPicture& p, std::u32string_view text) {
  if (static_cast<int>(text.size()) > p.max_length()) return false;
  switch (p.kind) {
    case EntryKind::kText:
      return std::all_of(text.begin(), text.end(), entry_char);
    case EntryKind::kNumber:
      return typable_number(p, text);
    case EntryKind::kDate:
      return typable_date(text);
  }
  return false;
}

bool typable(const EntryPicture& p, std::string_view utf8) {
  return typable(p, from_utf8(utf8));
}

// A value that is not valid UTF-8 shows its bad bytes as U+FFFD, and is stored so only if it is edited.
void LineEditor::start(const EntryPicture& picture, std::string text) {
  picture_ = picture;
  text_ = from_utf8(text);
  cursor_ = 0;
  offset_ = 0;
  fresh_ = true;
  changed_ = false;
}

// Makes the value fresh again, so the next typed character replaces it; the text and the changed
// mark stay.
void LineEditor::rewind() {
  cursor_ = 0;
  offset_ = 0;
  fresh_ = true;
}

std::string LineEditor::text() const {
  return to_utf8(text_);
}

// `overwrite` belongs to the caller and is flipped here by INS, so the mode can outlast this
// field.
LineEditor::Result LineEditor::key(const Key& k, bool& overwrite) {
  const int size = static_cast<int>(text_.size());
  if (k.is(KeyCode::kChar)) {
    if (!entry_char(k.ch)) return Result::kRefused;
    return put(picture_.upper ? entry_capital(k.ch) : k.ch, overwrite);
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
      // Returns before the fresh mark is cleared, so a key handled elsewhere does not stop the
      // next character from replacing the value.
      return Result::kNotMine;
  }
  fresh_ = false;
  scroll();
  return r;
}

LineEditor::Result LineEditor::put(char32_t c, bool overwrite) {
  // The first character typed into a fresh value replaces all of it: "125" and then 7 gives "7".
  // Moving the cursor first clears the mark, and typing then edits the old text.
  if (fresh_) return set(std::u32string(1, c), 1);
  std::u32string t = text_;
  if (overwrite && cursor_ < static_cast<int>(t.size())) {
    t[cursor_] = c;
  } else {
    t.insert(t.begin() + cursor_, c);
  }
  return set(std::move(t), cursor_ + 1);
}

LineEditor::Result LineEditor::set(std::u32string text, int cursor) {
  if (!typable(picture_, text)) return Result::kRefused;
  // Once set, the mark stays until the next start, even if the old text is typed back.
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
  // The first clamp brings the cursor into view; the second leaves at most one blank column after
  // the text, for a cursor at the end. With width 5, eight characters and the cursor at 8, the
  // offset becomes 4: the last four characters show, then the cursor.
  offset_ = std::clamp(offset_, cursor_ - width + 1, cursor_);
  offset_ = std::clamp(offset_, 0, std::max(0, size - width + 1));
}

std::string LineEditor::visible() const {
  // The start is capped because substr throws beyond the end; the blanks added below keep the
  // result at the field's full width.
  std::u32string v = text_.substr(std::min(static_cast<size_t>(offset_), text_.size()), picture_.width);
  v.resize(static_cast<size_t>(picture_.width), U' ');
  return to_utf8(v);
}

}  // namespace quorix

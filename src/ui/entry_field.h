// The typing inside one entry field of a form: the picture that says what may be typed, and the line editor
// that applies the editing keys to the text.
//
// When the cursor comes to a field, its text is the field's value and the cursor stands on its first column;
// the first character typed replaces the whole value, as it does in every form of the program. Any editing
// key (BACKSPACE, DEL, HOME, END, the arrows, INS) keeps the value for editing instead. Typing inserts at the
// cursor; INS switches to overwriting and back, for every field of the form until pressed again. While a
// field is typed its text stands at the field's left, numbers too; a number is shown in its picture (right-
// aligned) again once the field is left.
//
// A character that could never stand in the field is refused as it is typed (the caller beeps): a character
// past the field's length, a letter or a second point in a number, a minus sign in an unsigned number or
// anywhere but first. Whether the text is a value the field can hold (a number too large, too many decimals,
// an impossible date) is decided only when the field completes.
//
// A text field takes the characters of data/entry_text.h: one terminal cell each, no control character. Its
// length, the cursor and the columns count characters (code points), as the record fields do, and its text is
// UTF-8. Number and date fields take ASCII digits and signs only. An upper-casing text field turns letters
// into capitals as they are typed, by the same rule.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/key.h"

namespace quorix {

enum class EntryKind : uint8_t { kText, kNumber, kDate };

struct EntryPicture {
  EntryKind kind = EntryKind::kText;
  int width = 1;           // columns on the screen
  int decimals = 0;        // numbers: digits after the point
  bool is_signed = false;  // numbers: a minus sign may be typed
  bool upper = false;      // text: letters become upper case as they are typed

  // A date shows in 8 columns (mm/dd/yy) but may be typed as mm/dd/yyyy; its text scrolls in the field.
  int max_length() const { return kind == EntryKind::kDate ? 10 : width; }
};

// Whether `text` may stand in the field while it is being typed; its length counts characters.
bool typable(const EntryPicture& picture, std::u32string_view text);
bool typable(const EntryPicture& picture, std::string_view utf8);

class LineEditor {
 public:
  enum class Result : uint8_t {
    kEdited,   // the key changed the text or moved the cursor
    kRefused,  // an editing key that cannot act here (the caller beeps)
    kNotMine,  // not an editing key
  };

  // Starts on a field's value; the next character typed replaces it.
  void start(const EntryPicture& picture, std::string text);
  // After a refused value: the text stays (still counting as typed) and the cursor goes back to its first
  // column, so that the next character typed replaces it.
  void rewind();
  // `overwrite` is the form's INS state; INS toggles it.
  Result key(const Key& k, bool& overwrite);

  // UTF-8.
  std::string text() const;
  bool changed() const { return changed_; }
  // What the field's columns show: exactly width characters, in UTF-8.
  std::string visible() const;
  // The cursor's column within the field, 0 for its first.
  int cursor_column() const { return std::min(cursor_ - offset_, picture_.width - 1); }

 private:
  Result put(char32_t c, bool overwrite);
  Result set(std::u32string text, int cursor);
  void scroll();

  EntryPicture picture_;
  std::u32string text_;
  int cursor_ = 0;     // index into text_, 0..size
  int offset_ = 0;     // first character shown (a date typed with four-digit year scrolls)
  bool fresh_ = true;  // untouched since start: typing replaces the value
  bool changed_ = false;
};

}  // namespace quorix

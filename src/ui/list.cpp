/*
 * Shows a scrolling list of entries a page at a time and hands chosen keys back with the
 * highlighted entry. List knows entries only by id: it asks a ListSource for the ids before or
 * after a given one, and has the source load an id just before drawing it or handing it back.
 * TableSource serves indexes of a table in memory, RecordSource the records of a file that its
 * range accepts. run() moves the highlight itself and returns on a key the caller asked for; the
 * caller then acts and calls one of the redraw methods, or restart(), before running again if
 * entries changed.
 */
#include "ui/list.h"

#include <algorithm>

#include "ui/menu.h"

namespace quorix {

// ---- in-memory table

std::vector<EntryId> TableSource::forward(std::optional<EntryId> from, bool inclusive, int n) {
  // The size is asked for on each call, so a table that grew or shrank is seen at once.
  const auto size = static_cast<EntryId>(size_());
  if (from && (*from < 0 || *from >= size)) return {};
  std::vector<EntryId> out;
  // From 3, not inclusive, with n = 2 this gives 4 and 5; without a start it begins at 0.
  for (EntryId i = from ? *from + (inclusive ? 0 : 1) : 0; i < size && static_cast<int>(out.size()) < n;
       ++i) {
    out.push_back(i);
  }
  return out;
}

// Ids come nearest first, so descending: the last two of ten entries are 9, 8. Callers that build
// a page reverse them.
std::vector<EntryId> TableSource::backward(std::optional<EntryId> from, bool inclusive, int n) {
  const auto size = static_cast<EntryId>(size_());
  if (from && (*from < 0 || *from >= size)) return {};
  std::vector<EntryId> out;
  for (EntryId i = from ? *from - (inclusive ? 0 : 1) : size - 1; i >= 0 && static_cast<int>(out.size()) < n;
       --i) {
    out.push_back(i);
  }
  return out;
}

bool TableSource::load(EntryId id) {
  return id >= 0 && id < static_cast<EntryId>(size_());
}

// ---- key range of a record file

RecordSource::RecordSource(RecordFileBase& file, RecordRange range,
                           std::function<void(const std::string&)> on_error)
    : file_(file), range_(std::move(range)), on_error_(std::move(on_error)) {}

// Judges the record the file stands on, so a successful read must come first. A range without a
// take function accepts every record.
Take RecordSource::judge() const {
  return range_.take ? range_.take() : Take::kTake;
}

// Goes on from wherever the file stands, so the caller positions it first. Records passed over do
// not count towards n; kStop ends the range, and a failed step ends the search, with on_error told
// only of real errors.
void RecordSource::collect(bool forward, int n, std::vector<EntryId>& out) {
  while (static_cast<int>(out.size()) < n) {
    const Rc rc = forward ? file_.next() : file_.previous();
    if (rc == Rc::kError && on_error_) on_error_(file_.error());
    if (rc != Rc::kOk) return;
    const Take t = judge();
    if (t == Take::kStop) return;
    if (t == Take::kTake) out.push_back(file_.position());
  }
}

std::vector<EntryId> RecordSource::read(bool forward, std::optional<EntryId> from, bool inclusive, int n) {
  std::vector<EntryId> out;
  if (n <= 0) return out;
  if (from) {
    // Besides checking the record, this puts the file on it, and collect steps on from there.
    const Rc rc = file_.get(*from);
    if (rc == Rc::kError && on_error_) on_error_(file_.error());
    // A record that left the range (or the file) is no longer an entry.
    if (rc != Rc::kOk || judge() != Take::kTake) return out;
    if (inclusive) out.push_back(*from);
  } else if (forward) {
    // collect begins with a step, so seek_first must leave the file where next() gives the first
    // record of the range; seek_last is its mirror for previous().
    range_.seek_first ? range_.seek_first() : file_.set_start();
  } else {
    range_.seek_last ? range_.seek_last() : file_.set_end();
  }
  collect(forward, n, out);
  return out;
}

std::vector<EntryId> RecordSource::forward(std::optional<EntryId> from, bool inclusive, int n) {
  return read(true, from, inclusive, n);
}

std::vector<EntryId> RecordSource::backward(std::optional<EntryId> from, bool inclusive, int n) {
  return read(false, from, inclusive, n);
}

bool RecordSource::load(EntryId id) {
  const Rc rc = file_.get(id);
  if (rc == Rc::kError && on_error_) on_error_(file_.error());
  return rc == Rc::kOk;
}

// Positions the file with set() and takes the first record from there that the range accepts;
// nullopt if the range stops or the file ends before one is found.
std::optional<EntryId> RecordSource::first_at_key() {
  file_.set();
  std::vector<EntryId> out;
  collect(true, 1, out);
  if (out.empty()) return std::nullopt;
  return out.front();
}

// ---- the list

List::List(Ui& ui, Window& window, ListSource& source, ListDef def, DrawEntry draw, EmptyNotice empty)
    : ui_(ui),
      window_(window),
      source_(source),
      def_(std::move(def)),
      draw_(std::move(draw)),
      empty_(std::move(empty)) {
  // Zero in right and bar_rows stands for a default: the column before the window's last, and the
  // full height of an entry.
  if (def_.right == 0) def_.right = window_.cols() - 1;
  if (def_.bar_rows == 0) def_.bar_rows = def_.entry_rows;
  // Rows 5 to 19 with 2 rows an entry give 15 / 2 = 7 entries and one row left blank. entry_rows
  // must not be 0.
  per_page_ = std::max(1, (def_.last_row - def_.first_row + 1) / def_.entry_rows);
  set_key_line(def_.key_line);
}

void List::set_key_line(std::string text) {
  def_.key_line = std::move(text);
  // Without a key row the text is only stored.
  if (def_.key_row == 0) return;
  window_.screen().set_colour(window_.colour());
  // The whole row is cleared, so a shorter text leaves nothing of the longer one.
  window_.clear(def_.key_row, 2, def_.key_row, window_.cols() - 1);
  if (def_.key_width > 0) {
    window_.put_centred(def_.key_row, def_.key_col, def_.key_width, def_.key_line);
  } else {
    window_.put_text(def_.key_row, def_.key_col, def_.key_line);
  }
}

std::optional<EntryId> List::current() const {
  if (page_.empty()) return std::nullopt;
  return page_[cur_];
}

void List::draw_entry(int i) {
  Screen& s = window_.screen();
  const int row = def_.first_row + i * def_.entry_rows;
  s.set_colour(window_.colour());
  window_.clear(row, def_.left, row + def_.entry_rows - 1, def_.right);
  const bool current = i == cur_;
  if (current) {
    s.set_colour(selected_colour(window_.colour()));
    // Only bar_rows of the entry's rows get the highlight; the others keep the window's colour
    // from the clear above.
    window_.clear(row, def_.left, row + def_.bar_rows - 1, def_.right);
  }
  // An entry that can no longer be loaded leaves its rows blank.
  if (source_.load(page_[i])) draw_(page_[i], row, current);
  s.set_colour(window_.colour());
}

void List::draw_page() {
  window_.screen().set_colour(window_.colour());
  window_.clear(def_.first_row, def_.left, def_.last_row, def_.right);
  // The highlighted entry last, so that it is the area last written.
  for (int i = 0; i < static_cast<int>(page_.size()); ++i) {
    if (i != cur_) draw_entry(i);
  }
  if (!page_.empty()) draw_entry(cur_);
}

void List::set_page(std::vector<EntryId> page, int cur) {
  page_ = std::move(page);
  // An empty page gives 0 here, also when show_last passes -1.
  cur_ = std::clamp(cur, 0, std::max(0, static_cast<int>(page_.size()) - 1));
  shown_ = true;
  draw_page();
}

// cur_ changes before the drawing, because draw_entry compares with it to choose the colour. The
// new entry is drawn second and so is the area last written.
void List::move_to(int i) {
  if (i == cur_) return;
  const int old = cur_;
  cur_ = i;
  draw_entry(old);
  draw_entry(cur_);
}

// A page starting at id, filled up from above when too few entries follow. With 5 to a page and
// entries 0 to 9, id 8 gives 8, 9, then 7, 6, 5 go in front reversed: 5 to 9. Empty if the source
// no longer has id.
std::vector<EntryId> List::fill_from(EntryId id) {
  std::vector<EntryId> page = source_.forward(id, true, per_page_);
  if (page.empty()) return page;
  const int missing = per_page_ - static_cast<int>(page.size());
  if (missing > 0) {
    const std::vector<EntryId> before = source_.backward(page.front(), false, missing);
    page.insert(page.begin(), before.rbegin(), before.rend());
  }
  return page;
}

void List::show_first() {
  set_page(source_.forward(std::nullopt, true, per_page_), 0);
}

void List::show_last() {
  std::vector<EntryId> page = source_.backward(std::nullopt, true, per_page_);
  std::ranges::reverse(page);
  const int last = static_cast<int>(page.size()) - 1;
  set_page(std::move(page), last);
}

// Draws nothing; the cleared shown_ makes the next run() begin with the first page.
void List::restart() {
  shown_ = false;
  page_.clear();
  cur_ = 0;
  above_.reset();
}

void List::show_at(EntryId id) {
  auto place = [&](std::vector<EntryId> page) {
    const auto at = std::ranges::find(page, id);
    if (at == page.end()) return false;
    const int cur = static_cast<int>(at - page.begin());
    set_page(std::move(page), cur);
    return true;
  };
  // The page keeps its top entry if id is still on it, so the list does not jump; otherwise id
  // itself becomes the top where enough entries follow.
  if (!page_.empty() && place(fill_from(page_.front()))) return;
  if (place(fill_from(id))) return;
  show_first();
}

void List::redraw() {
  if (const auto id = current()) {
    show_at(*id);
  } else {
    show_first();
  }
}

// Uses the neighbour run() noted when it handed the entry back, as the deleted id can no longer be
// looked up.
void List::redraw_after_delete() {
  if (above_) {
    show_at(*above_);
  } else {
    show_first();
  }
}

// True for each movement key, even if the list is empty or already at its end, so run() does not
// hand these back while a page is shown.
bool List::move(const Key& k) {
  const int size = static_cast<int>(page_.size());
  switch (k.code) {
    case KeyCode::kDown:
      if (size == 0) break;
      if (cur_ + 1 < size) {
        move_to(cur_ + 1);
      } else if (const auto more = source_.forward(page_.back(), false, 1); !more.empty()) {
        std::vector<EntryId> page = page_;
        page.push_back(more.front());
        // The top entry goes only when the page is overfull; a short page grows instead.
        if (static_cast<int>(page.size()) > per_page_) page.erase(page.begin());
        const int last = static_cast<int>(page.size()) - 1;
        set_page(std::move(page), last);
      }
      break;
    case KeyCode::kUp:
      if (size == 0) break;
      if (cur_ > 0) {
        move_to(cur_ - 1);
      } else if (const auto more = source_.backward(page_.front(), false, 1); !more.empty()) {
        std::vector<EntryId> page = page_;
        page.insert(page.begin(), more.front());
        if (static_cast<int>(page.size()) > per_page_) page.pop_back();
        set_page(std::move(page), 0);
      }
      break;
    case KeyCode::kPgDn:
      if (size == 0) break;
      if (auto more = source_.forward(page_.back(), false, per_page_); more.empty()) {
        move_to(size - 1);
      } else {
        std::vector<EntryId> page = page_;
        page.insert(page.end(), more.begin(), more.end());
        // Joins old and new and keeps the last per_page_. Page 0 to 4 with 5, 6, 7 following
        // becomes 3 to 7, so the last page stays full; the highlight keeps its row.
        page.erase(page.begin(), page.end() - std::min<ptrdiff_t>(per_page_, std::ssize(page)));
        set_page(std::move(page), cur_);
      }
      break;
    case KeyCode::kPgUp:
      if (size == 0) break;
      if (auto more = source_.backward(page_.front(), false, per_page_); more.empty()) {
        move_to(0);
      } else {
        // The ids come nearest first and are turned round. Page 3 to 7 with 2, 1, 0 before it
        // joins to 0 to 7, and the first five stay.
        std::vector<EntryId> page(more.rbegin(), more.rend());
        page.insert(page.end(), page_.begin(), page_.end());
        page.resize(std::min<size_t>(per_page_, page.size()));
        set_page(std::move(page), cur_);
      }
      break;
    case KeyCode::kCtrlPgDn:
      show_last();
      break;
    case KeyCode::kCtrlPgUp:
      show_first();
      break;
    default:
      return false;
  }
  return true;
}

bool List::handed(const Key& k) const {
  // Whole keys are compared, character and modifier included: 'a' is not 'A', nor F3 SHIFT-F3.
  return std::ranges::find(def_.keys, k) != def_.keys.end();
}

ListEvent List::run() {
  window_.screen().show_cursor(false);
  for (;;) {
    // An empty page is asked for again on each pass, so entries added meanwhile appear.
    if (!shown_ || page_.empty()) show_first();
    if (page_.empty()) {
      const Key k = empty_ ? empty_() : ui_.read_key();
      // With no entry there is no neighbour, and an old one must not steer redraw_after_delete.
      above_.reset();
      if (handed(k)) return ListEvent{k, std::nullopt};
      continue;
    }
    const Key k = ui_.read_key();
    if (move(k) || !handed(k)) continue;
    const EntryId id = page_[cur_];
    // A table rebuilt under the list without restart(): its entry is not handed back, whatever was shown.
    if (!source_.load(id)) {
      show_first();
      continue;
    }
    // The neighbour is noted now, while the entry still exists; at the top of the page it has to
    // come from the source.
    if (cur_ > 0) {
      above_ = page_[cur_ - 1];
    } else {
      const auto before = source_.backward(id, false, 1);
      above_ = before.empty() ? std::nullopt : std::optional<EntryId>(before.front());
    }
    // Finding the entry above may have read another record: the one handed back is loaded again.
    source_.load(id);
    return ListEvent{k, id};
  }
}

}  // namespace quorix

// The list engine: a page of entries in an area of a window the caller opened (and drew its headings and
// totals in), over a source of entries: an in-memory table or a key range of a record file.
//
// Keys: Down and Up move the highlight and scroll by one entry at the bottom or top of the page, and do
// nothing at the last or first entry. PgDn shows the next page, and puts the highlight on the last entry
// when there is none; PgUp the previous page, or the highlight on the first entry. A page keeps the
// highlight's row and is always as full as the source allows, so the last page ends at the last entry.
// CTRL-PgDn shows the last page with the last entry highlighted, CTRL-PgUp the first with the first. The keys
// of ListDef::keys (INS, ENTER, CTRL-ENTER, DEL, ESC, CTRL-ESC unless the caller says otherwise, and any
// F-keys it adds) are handed back with the highlighted entry; other keys are ignored. An entry is handed back
// only when its source still has it: a page that outlived its entries is shown again from the first.
//
// The list's reading changes the source's record buffer; every entry handed back is loaded into it again.
// A list over a record file reads only the page it shows: an entry is known by its record position, a page
// by the positions of its entries, and paging reads onward from the first or last of them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "ui/key.h"
#include "ui/ui.h"
#include "ui/window.h"

namespace quorix {

// An entry of a list: the index into an in-memory table, or the record position in a file.
using EntryId = int64_t;

class ListSource {
 public:
  virtual ~ListSource() = default;
  // Up to n entries in list order from `from` (included when `inclusive`), or from the first entry when
  // there is no `from`; empty when `from` is no longer in the source.
  virtual std::vector<EntryId> forward(std::optional<EntryId> from, bool inclusive, int n) = 0;
  // The same towards the first entry, nearest first; from the last entry when there is no `from`.
  virtual std::vector<EntryId> backward(std::optional<EntryId> from, bool inclusive, int n) = 0;
  // Makes the entry the one its reader sees (a record file's buffer then holds it); false when it is gone.
  virtual bool load(EntryId id) = 0;
};

// Entries 0 .. size()-1 of a table the caller keeps (and sorts) itself.
class TableSource : public ListSource {
 public:
  explicit TableSource(std::function<size_t()> size) : size_(std::move(size)) {}
  template <class T>
  explicit TableSource(const std::vector<T>& table) : size_([&table] { return table.size(); }) {}

  std::vector<EntryId> forward(std::optional<EntryId> from, bool inclusive, int n) override;
  std::vector<EntryId> backward(std::optional<EntryId> from, bool inclusive, int n) override;
  bool load(EntryId id) override;

 private:
  std::function<size_t()> size_;
};

// What a record the file's reading met is to the list.
enum class Take { kTake, kSkip, kStop };

// A key range of a record file: where reading starts from either end, and which records belong to it.
struct RecordRange {
  std::function<void()> seek_first = {};  // sets the file before the first entry; default set_start()
  std::function<void()> seek_last = {};   // sets the file after the last entry; default set_end()
  std::function<Take()> take = {};        // judges the record in the buffer; default kTake
};

class RecordSource : public ListSource {
 public:
  // A failed read ends the reading there and is reported with the file's error text.
  RecordSource(RecordFileBase& file, RecordRange range = {},
               std::function<void(const std::string& error)> on_error = {});

  std::vector<EntryId> forward(std::optional<EntryId> from, bool inclusive, int n) override;
  std::vector<EntryId> backward(std::optional<EntryId> from, bool inclusive, int n) override;
  bool load(EntryId id) override;

  // The first entry at or after the key in the file's buffer (the file set() there), if any: a lookup opens
  // there with List::show_at, or with List::show_last when there is none.
  std::optional<EntryId> first_at_key();

 private:
  std::vector<EntryId> read(bool forward, std::optional<EntryId> from, bool inclusive, int n);
  void collect(bool forward, int n, std::vector<EntryId>& out);
  Take judge() const;

  RecordFileBase& file_;
  RecordRange range_;
  std::function<void(const std::string&)> on_error_;
};

struct ListDef {
  int first_row = 0;  // window rows of the list area
  int last_row = 0;
  int left = 2;  // window columns of the list area; right 0: the last column inside the frame
  int right = 0;
  int entry_rows = 1;  // rows each entry takes
  int bar_rows = 0;    // rows of an entry the highlight bar covers; 0: entry_rows
  int key_row = 0;     // the key line; 0: none
  int key_col = 2;
  int key_width = 0;  // > 0: the key line is centred in that many columns from key_col
  std::string key_line = {};
  std::vector<Key> keys = {Key::of(KeyCode::kIns), Key::of(KeyCode::kEnter), Key::of(KeyCode::kCtrlEnter),
                           Key::of(KeyCode::kDel), Key::of(KeyCode::kEsc),   Key::of(KeyCode::kCtrlEsc)};
};

// Draws one entry from window row `row` on, in the screen's current colour (the selected colour when
// `current`; the entry's rows are blank). The entry has been loaded from its source. `current` is also where
// a list that follows its highlight (a working symbol, say) learns of it: every drawing of the page draws it.
using DrawEntry = std::function<void(EntryId id, int row, bool current)>;
// Shows the empty-list notice and returns the key that ended it.
using EmptyNotice = std::function<Key()>;

struct ListEvent {
  Key key;
  std::optional<EntryId> entry;  // the highlighted entry, loaded; none when the list is empty
};

class List {
 public:
  List(Ui& ui, Window& window, ListSource& source, ListDef def, DrawEntry draw, EmptyNotice empty = {});

  // Moves through the list until a key of ListDef::keys, and hands it back. A list not shown yet (or
  // empty) shows its first page first; an empty list shows the notice and hands back the key that ended it.
  ListEvent run();
  bool move(const Key& k);  // acts on a movement key; false for any other key

  // Redraws after the caller's change: with `id` highlighted (the page keeps its first entry when `id`
  // is still on it, else starts at `id`); at the highlighted entry; after the highlighted entry was deleted,
  // at the entry above it (or at the first entry when it was the first).
  void show_at(EntryId id);
  void redraw();
  void redraw_after_delete();
  void show_first();
  void show_last();
  // After the caller rebuilt its table: the page held is forgotten, and the next run() shows the first page.
  void restart();

  std::optional<EntryId> current() const;
  int per_page() const { return per_page_; }
  const std::vector<EntryId>& page() const { return page_; }
  void set_key_line(std::string text);

 private:
  std::vector<EntryId> fill_from(EntryId id);
  void set_page(std::vector<EntryId> page, int cur);
  void draw_page();
  void draw_entry(int i);
  void move_to(int i);
  bool handed(const Key& k) const;

  Ui& ui_;
  Window& window_;
  ListSource& source_;
  ListDef def_;
  DrawEntry draw_;
  EmptyNotice empty_;
  int per_page_;
  bool shown_ = false;
  std::vector<EntryId> page_ = {};
  int cur_ = 0;
  std::optional<EntryId> above_;  // the entry above the one last handed back
};

}  // namespace quorix

// The settings file SETTINGS.DAT: one 255-byte record with the global settings and the screen colour table.
//
// Layout (offset, width): signature 0/8 "SETTINGS", version 8/4, holding period 12/2, the six Y/N
// flags 14..19, backup command 20/60, price-history interval 80/2, lines per page 82/2, line drawing 84/1,
// colour table 85/42; bytes 127..254 carry nothing and are kept as read. Texts are blank-padded, 16-bit
// values signed little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/fixed_string.h"

namespace quorix {

inline constexpr const char* kSettingsFile = "SETTINGS.DAT";
inline constexpr const char* kSettingsSignature = "SETTINGS";
inline constexpr const char* kSettingsVersion = " 2.2";  // the running program
inline constexpr size_t kSettingsSize = 255;             // the whole record
inline constexpr size_t kSettingsUsed = 127;             // the bytes that hold settings
inline constexpr size_t kColourTableSize = 42;

// Colour table coordinates: part, kind column and subject row, all counted from 1.
inline constexpr int kColourFore = 1;
inline constexpr int kColourBack = 2;

inline constexpr int kColForms = 1;   // data-entry forms and dialogs
inline constexpr int kColTables = 2;  // browse lists
inline constexpr int kColOther = 3;   // menus, progress windows, messages

inline constexpr int kRowSecurity = 1;
inline constexpr int kRowActivityAll = 2;
inline constexpr int kRowBuy = 3;
inline constexpr int kRowSell = 4;
inline constexpr int kRowDistr = 5;
inline constexpr int kRowBroker = 6;
inline constexpr int kRowOther = 7;

inline constexpr int kColourRows = 7;
inline constexpr int kColourCols = 3;

using ColourTable = std::array<uint8_t, kColourTableSize>;
using SettingsBytes = std::array<uint8_t, kSettingsSize>;

// The table of a new file: per row FORMS, TABLES, OTHER as foreground/background.
constexpr ColourTable default_colour_table() {
  constexpr uint8_t kRows[kColourRows][6] = {
      {1, 7, 4, 7, 4, 7},  // Security
      {7, 1, 7, 6, 7, 1},  // Activity All
      {7, 1, 7, 6, 7, 1},  // Buy Activity
      {7, 1, 7, 6, 7, 1},  // Sell Activity
      {7, 1, 7, 6, 7, 1},  // Distr Activity
      {7, 4, 7, 4, 7, 4},  // Broker/Inv Co
      {7, 6, 7, 1, 7, 4},  // Other
  };
  ColourTable t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kRows[i / 6][i % 6];
  return t;
}

constexpr std::array<uint8_t, kSettingsSize - kSettingsUsed> blank_trailing() {
  std::array<uint8_t, kSettingsSize - kSettingsUsed> t{};
  t.fill(' ');
  return t;
}

// The bytes the Y/N flags were read from, in record order (the six flags, then "Line Draw Chars"). A flag
// that still means what its byte meant is written back as that byte, so a record read and written again keeps
// every byte; one set otherwise is written "Y" or "N". They tell nothing the flags do not: two settings never
// differ by them.
struct FlagCodes {
  std::array<uint8_t, 7> bytes = {'N', 'N', 'Y', 'Y', 'N', 'Y', 'Y'};
  friend bool operator==(const FlagCodes&, const FlagCodes&) { return true; }
};

// The settings in memory. A default-constructed Settings holds the values of a new file.
struct Settings {
  Str<8> signature = kSettingsSignature;
  Str<4> version = kSettingsVersion;
  int16_t hold_days = 365;  // long-term holding period; 0 makes every lot long term
  // The Y/N flags, stored as "Y" and "N".
  bool confirm_add = false;
  bool confirm_update = false;
  bool confirm_delete = true;
  bool reinvest = true;
  bool log_tx = false;
  bool append_reports = true;
  Str<60> backup_cmd = "QUORIXBU A";
  int16_t history_interval = 28;
  int16_t lines_per_page = 60;
  bool line_draw = true;
  ColourTable colours = default_colour_table();
  std::array<uint8_t, kSettingsSize - kSettingsUsed> trailing = blank_trailing();  // kept, never interpreted
  FlagCodes flag_codes;

  friend bool operator==(const Settings&, const Settings&) = default;
};

inline Settings default_settings() {
  return Settings{};
}

// The record as stored. A text longer than its field is cut here; save_settings refuses it before that.
SettingsBytes encode_settings(const Settings& s);
// Reads the record from the first `size` bytes; bytes past the end read as blanks. A flag is set when its
// byte is "Y", except "Reinvest Distr", which is set unless it is "N".
Settings decode_settings(const uint8_t* bytes, size_t size);

// The byte of part p (kColourFore/kColourBack), column k and row r: table offset (r-1)*6 + (k-1)*2 + (p-1).
constexpr size_t colour_offset(int part, int kind_col, int row) {
  return static_cast<size_t>((row - 1) * 6 + (kind_col - 1) * 2 + (part - 1));
}
int colour(const Settings& s, int part, int kind_col, int row);
void set_colour(Settings& s, int part, int kind_col, int row, int value);

struct ColourPair {
  int fore = 7;
  int back = 0;
};
// The colours of a window of kind column k about the subject of row r.
ColourPair window_colours(const Settings& s, int kind_col, int row);

enum class SettingsOutcome {
  kLoaded,    // read (and its version field brought up to date)
  kCreated,   // there was no file, or an empty one: the defaults were written
  kDefaults,  // the file cannot be read as ours (see error): the defaults are in use, the file left as it was
  kError,     // see error; the file was left as it was
};

struct LoadedSettings {
  SettingsOutcome outcome = SettingsOutcome::kError;
  // The record read, else the defaults. After a failed version update it is the record read.
  Settings settings;
  // The version the file held before this load: four blanks when there was none or it could not be read.
  std::string previous_version = "    ";
  // A sentence for the stop prompt ("SETTINGS.DAT is not a settings file"); empty unless kDefaults or kError.
  std::string error;
};

// Loads dir/SETTINGS.DAT, creating it with the defaults when it does not exist. A stored version other than
// the running one is rewritten in place, every other byte kept. Never throws.
LoadedSettings load_settings(const std::filesystem::path& dir);

inline constexpr const char* kDamagedSettingsFile = "SETTINGS.DAT.bad";

// Writes the whole record through SETTINGS.DAT.new and a rename, so the old file survives any failure; a
// file of that name that is read-only or another program's is never replaced. One of ours that cannot be
// read (too short, unreadable) is first kept as SETTINGS.DAT.bad, or .bad1, .bad2 ... when that name is
// taken, so no earlier keep is lost. Returns the error sentence
// ("cannot write SETTINGS.DAT: Permission denied"), empty when written. Never throws.
[[nodiscard]] std::string save_settings(const std::filesystem::path& dir, const Settings& s);

}  // namespace quorix

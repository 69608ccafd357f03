/*
 * Checks the settings record both as raw bytes on disk and as values in memory. The file tests
 * work on SETTINGS.DAT in a directory of their own: they write bytes with spit, call load_settings
 * or save_settings, then compare the outcome, the error text and the bytes left behind. Loading
 * can write too, since it creates a missing or empty file and updates the stored version. After a
 * refused load the defaults are in use, and the next save judges the file on disk again. The
 * record tests at the end go through encode_settings and decode_settings without a file.
 */
#include "data/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "support/as_other_user.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a comparison with expected bytes fails
// instead of throwing.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string as_text(const SettingsBytes& b) {
  return {b.begin(), b.end()};
}

// A record of distinctive bytes (no blanks, none equal to the defaults) with the given version.
std::string custom_record(const std::string& version) {
  std::string r(kSettingsSize, ' ');
  // The bytes run from '!' (33) to 'z' (122), since the remainder is at most 89; a blank (32)
  // can't occur, so blanks read back later must come from padding.
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>('!' + (i * 7) % 90);
  r.replace(0, 8, "SETTINGS");
  r.replace(8, 4, version);
  r.replace(12, 2, "\xFE\xFF");  // -2
  r.replace(20, 60, std::string("backup.sh   ") + std::string(48, ' '));
  return r;
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests running at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("quorix-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken write permission off the directory, and without it an ordinary user
    // could not delete the entries inside. The error codes keep a failed clean-up from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / kSettingsFile; }
  // Looks for the sibling file SETTINGS.DAT.new, which must be gone after a save, whether it
  // succeeded or failed.
  bool leftover() const { return fs::exists(dir_ / "SETTINGS.DAT.new"); }

  fs::path dir_;
};

TEST_F(SettingsFile, NewFileHoldsTheDefaultsByteForByte) {
  LoadedSettings r = load_settings(dir_);
  ASSERT_EQ(r.outcome, SettingsOutcome::kCreated) << r.error;
  // Four blanks stand for "no earlier version", as there was no file to read one from.
  EXPECT_EQ(r.previous_version, "    ");
  EXPECT_EQ(r.settings, default_settings());
  EXPECT_FALSE(leftover());

  const std::string b = slurp(file());
  ASSERT_EQ(b.size(), 255u);
  EXPECT_EQ(b.substr(0, 8), "SETTINGS");
  EXPECT_EQ(b.substr(8, 4), " 2.2");
  // Numbers are stored low byte first: 0x6D + 0x01 * 256 = 109 + 256 = 365.
  EXPECT_EQ(b.substr(12, 2), "\x6D\x01");  // 365
  EXPECT_EQ(b.substr(14, 6), "NNYYNY");
  EXPECT_EQ(b.substr(20, 60), "QUORIXBU A" + std::string(50, ' '));
  // The explicit length of 2 is needed because the high byte is NUL, where a plain literal would
  // end after one character.
  EXPECT_EQ(b.substr(80, 2), std::string("\x1C\0", 2));  // 28
  EXPECT_EQ(b.substr(82, 2), std::string("\x3C\0", 2));  // 60
  EXPECT_EQ(b[84], 'Y');
  const unsigned char colours[42] = {1, 7, 4, 7, 4, 7, 7, 1, 7, 6, 7, 1, 7, 1, 7, 6, 7, 1, 7, 1, 7,
                                     6, 7, 1, 7, 1, 7, 6, 7, 1, 7, 4, 7, 4, 7, 4, 7, 6, 7, 1, 7, 4};
  EXPECT_EQ(b.substr(85, 42), std::string(std::begin(colours), std::end(colours)));
  EXPECT_EQ(b[85 + 15], 6);  // Buy Activity, TABLES, background
  EXPECT_EQ(colour(r.settings, kColourBack, kColTables, kRowBuy), 6);
  // The colours end at 85 + 42 = 127, and the 128 blanks from there fill the record to 255 bytes.
  EXPECT_EQ(b.substr(127), std::string(128, ' '));

  LoadedSettings again = load_settings(dir_);
  EXPECT_EQ(again.outcome, SettingsOutcome::kLoaded);
  EXPECT_EQ(again.previous_version, " 2.2");
  // A second load of a file that already has the current version must leave it byte for byte the
  // same.
  EXPECT_EQ(slurp(file()), b);
}

// Every accepted length and version: the stored version is returned, only the version bytes may change, and
// bytes missing from a short file read as blanks.
TEST_F(SettingsFile, VersionIsBroughtUpToDateKeepingEveryOtherByte) {
  for (size_t size : {255u, 127u, 200u, 300u}) {
    for (const char* version : {" 2.2", " 2.1", "\0\0\0\0"}) {
      // The length is given because the third version is four NULs, which would otherwise make an
      // empty string.
      const std::string stored(version, 4);
      SCOPED_TRACE(testing::Message() << size << " bytes, version '" << stored << "'");
      std::string original = custom_record(stored);
      // Cuts the record for 127 and 200, and for 300 adds 45 bytes of 'x' beyond the record, which
      // the version update must also leave in place.
      original.resize(size, 'x');
      spit(file(), original);

      LoadedSettings r = load_settings(dir_);
      ASSERT_EQ(r.outcome, SettingsOutcome::kLoaded) << r.error;
      EXPECT_EQ(r.previous_version, stored);
      // The expected file has the length of the original: a short file is not padded on disk,
      // although its missing bytes read as blanks in memory.
      std::string expected = original;
      expected.replace(8, 4, " 2.2");
      EXPECT_EQ(slurp(file()), expected);

      EXPECT_EQ(r.settings.version.str(), " 2.2");
      EXPECT_EQ(r.settings.hold_days, -2);
      EXPECT_EQ(r.settings.backup_cmd.str(), "backup.sh");
      // The trailing area starts at 127, so this is how much of it the file supplies: 0 for 127
      // bytes, 73 for 200 (leaving 55 blanks), and 128 for both 255 and 300.
      const size_t kept = std::min<size_t>(size, 255) - 127;
      EXPECT_EQ(std::string(r.settings.trailing.begin(), r.settings.trailing.begin() + kept),
                original.substr(127, kept));
      EXPECT_EQ(std::string(r.settings.trailing.begin() + kept, r.settings.trailing.end()),
                std::string(128 - kept, ' '));
    }
  }
}

TEST_F(SettingsFile, RefusedFilesAreLeftUntouched) {
  const std::string record = custom_record(" 2.2");
  // A full-length file with another tag is foreign, while anything under 127 bytes is reported as
  // too short, even "NOT", which does not begin like the tag. 126 is the longest length refused;
  // the test above loads 127.
  const struct {
    std::string content;
    const char* error;
  } cases[] = {
      {"NOTASETF" + record.substr(8), "SETTINGS.DAT is not a settings file"},
      {"NOT", "SETTINGS.DAT is too short (3 bytes)"},
      {record.substr(0, 100), "SETTINGS.DAT is too short (100 bytes)"},
      {record.substr(0, 126), "SETTINGS.DAT is too short (126 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    spit(file(), c.content);
    LoadedSettings r = load_settings(dir_);
    EXPECT_EQ(r.outcome, SettingsOutcome::kDefaults);
    EXPECT_EQ(r.settings, default_settings());
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(slurp(file()), c.content);
    EXPECT_FALSE(leftover());
  }
  // Going on with the defaults after the report must not replace another program's file later.
  spit(file(), cases[0].content);
  EXPECT_EQ(save_settings(dir_, default_settings()), "SETTINGS.DAT is not a settings file");
  EXPECT_EQ(slurp(file()), cases[0].content);
}

// A damaged file of ours survives the save that follows going on with the defaults: under the first free
// .bad name, so an earlier keep is never overwritten.
TEST_F(SettingsFile, DamagedFileIsKeptBesideTheNewOneAtTheNextSave) {
  const std::string damaged[] = {custom_record(" 2.2").substr(0, 100), "NOT",
                                 custom_record(" 2.1").substr(0, 8)};
  const char* kept[] = {"SETTINGS.DAT.bad", "SETTINGS.DAT.bad1", "SETTINGS.DAT.bad2"};
  Settings s = default_settings();
  // Differs from the default 365, so the comparison after the save shows that these settings were
  // written and not the defaults.
  s.hold_days = 30;
  for (size_t i = 0; i < std::size(damaged); ++i) {
    SCOPED_TRACE(kept[i]);
    spit(file(), damaged[i]);
    ASSERT_EQ(load_settings(dir_).outcome, SettingsOutcome::kDefaults);
    ASSERT_EQ(save_settings(dir_, s), "");
    EXPECT_EQ(slurp(dir_ / kept[i]), damaged[i]);
    // Goes back over the earlier keeps: in the third round, .bad and .bad1 must still hold the
    // first two damaged contents.
    for (size_t j = 0; j < i; ++j) EXPECT_EQ(slurp(dir_ / kept[j]), damaged[j]);
    EXPECT_EQ(slurp(file()), as_text(encode_settings(s)));
    EXPECT_FALSE(leftover());
  }
  // A record of ours is replaced with nothing kept.
  ASSERT_EQ(save_settings(dir_, default_settings()), "");
  EXPECT_FALSE(fs::exists(dir_ / "SETTINGS.DAT.bad3"));
}

TEST_F(SettingsFile, EmptyFileIsReplacedByTheDefaults) {
  spit(file(), "");
  LoadedSettings r = load_settings(dir_);
  EXPECT_EQ(r.outcome, SettingsOutcome::kCreated);
  EXPECT_EQ(r.previous_version, "    ");
  EXPECT_EQ(slurp(file()), as_text(encode_settings(default_settings())));
}

TEST_F(SettingsFile, NonRegularFileIsNotOursAndNeverOpened) {
  const struct {
    const char* what;
    void (*make)(const fs::path&);
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(file());
    const fs::file_type type = fs::status(file()).type();
    // Opening a FIFO for reading blocks until a writer appears, so the load runs on its own thread
    // and a regression shows as a failure after three seconds instead of a hung test.
    auto load = std::async(std::launch::async, [&] { return load_settings(dir_); });
    if (load.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
      ADD_FAILURE() << "the start waits on SETTINGS.DAT";
      ::close(::open(file().c_str(), O_WRONLY | O_NONBLOCK));  // lets the blocked open go on
    }
    const LoadedSettings r = load.get();
    EXPECT_EQ(r.outcome, SettingsOutcome::kDefaults);
    EXPECT_EQ(r.error, "SETTINGS.DAT is not a settings file");
    EXPECT_EQ(save_settings(dir_, default_settings()), "SETTINGS.DAT is not a settings file");
    // The type is compared with the one taken before the load, so a save that put a regular file
    // in place of the FIFO or directory would be noticed.
    EXPECT_EQ(fs::status(file()).type(), type);
    EXPECT_FALSE(leftover());
    fs::remove(file());
  }
}

TEST_F(SettingsFile, UnreadableFileReportsTheSystemError) {
  // With a regular file used as the directory, the path to SETTINGS.DAT runs through something
  // that is no directory, which gives a system error other than "not found".
  spit(dir_ / "plain", "x");
  LoadedSettings under_file = load_settings(dir_ / "plain");
  EXPECT_EQ(under_file.outcome, SettingsOutcome::kDefaults);
  EXPECT_EQ(under_file.error, "cannot read SETTINGS.DAT: Not a directory");

  spit(file(), custom_record(" 2.2"));
  fs::permissions(file(), fs::perms::none);
  // Root may read a file whatever its mode bits say, so the refusal can only be seen as an
  // ordinary user.
  EXPECT_EQ(test::run_as_ordinary_user([&] { return load_settings(dir_).error; }),
            "cannot read SETTINGS.DAT: Permission denied");
}

TEST_F(SettingsFile, SaveReplacesTheWholeRecord) {
  // Starts from a short record of an older version, so the save must also bring the file to the
  // full 255 bytes.
  spit(file(), custom_record(" 2.1").substr(0, 130));
  Settings s = load_settings(dir_).settings;
  s.hold_days = 0;
  s.lines_per_page = -300;
  s.log_tx = true;
  // Exactly fills the 60-byte field at offset 20; one character more is refused further down, with
  // the file unchanged.
  s.backup_cmd = std::string(60, 'b');
  set_colour(s, kColourFore, kColOther, kRowOther, 14);
  ASSERT_EQ(save_settings(dir_, s), "");
  EXPECT_FALSE(leftover());

  const std::string b = slurp(file());
  ASSERT_EQ(b.size(), 255u);
  // Negative numbers are in two's complement: 0xFED4 = 65236, and 65236 - 65536 = -300.
  EXPECT_EQ(b.substr(82, 2), "\xD4\xFE");  // -300
  EXPECT_EQ(b[85 + colour_offset(kColourFore, kColOther, kRowOther)], 14);
  LoadedSettings back = load_settings(dir_);
  EXPECT_EQ(back.outcome, SettingsOutcome::kLoaded);
  EXPECT_EQ(back.settings, s);

  s.backup_cmd = std::string(61, 'b');
  EXPECT_EQ(save_settings(dir_, s),
            "cannot write SETTINGS.DAT: the backup command is longer than 60 characters");
  EXPECT_EQ(slurp(file()), b);
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile) {
  spit(dir_ / "plain", "x");
  EXPECT_EQ(save_settings(dir_ / "plain", default_settings()), "cannot write SETTINGS.DAT: Not a directory");
  // With no file to read, the load tries to create the defaults, so a missing directory is
  // reported as a write error.
  EXPECT_EQ(load_settings(dir_ / "missing").error, "cannot write SETTINGS.DAT: No such file or directory");

  const std::string old = custom_record(" 2.1");
  spit(file(), old);
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(file(), read_only);
  std::string out = test::run_as_ordinary_user([&] {
    LoadedSettings r = load_settings(dir_);  // the version update needs to write
    // The results are packed into one string so that a single comparison covers the load and the
    // save. The load gives kError, not kDefaults, and still reports the version it read.
    return std::to_string(static_cast<int>(r.outcome)) + "|" + r.error + "|" + r.previous_version + "|" +
           save_settings(dir_, r.settings);
  });
  EXPECT_EQ(
      out,
      std::to_string(static_cast<int>(SettingsOutcome::kError)) +
          "|cannot write SETTINGS.DAT: Permission denied| 2.1|cannot write SETTINGS.DAT: Permission denied");
  EXPECT_EQ(slurp(file()), old);

  fs::permissions(file(), fs::perms::all);
  // Now the file is writable but its directory is not, and the save must still fail: write access
  // to the file alone is not enough.
  fs::permissions(dir_, read_only | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  EXPECT_EQ(test::run_as_ordinary_user([&] { return save_settings(dir_, default_settings()); }),
            "cannot write SETTINGS.DAT: Permission denied");
  EXPECT_EQ(slurp(file()), old);
  EXPECT_FALSE(leftover());
}

// Decoding then encoding gives back any 255 bytes: blanks, NULs and all.
TEST(SettingsRecord, EncodeDecodeRoundTrip) {
  SettingsBytes b;
  uint32_t x = 12345;
  for (auto& c : b) {
    // A fixed seed and unsigned wrap-around give the same bytes on every run, so a failure can be
    // repeated.
    x = x * 1103515245 + 12345;
    const uint8_t v = static_cast<uint8_t>(x >> 16);
    c = v % 4 == 0 ? ' ' : v % 4 == 1 ? 0 : v;
  }
  EXPECT_EQ(encode_settings(decode_settings(b.data(), b.size())), b);

  Settings s = decode_settings(b.data(), b.size());
  for (int r = 1; r <= kColourRows; ++r) {
    for (int k = 1; k <= kColourCols; ++k) {
      // A row takes 6 bytes, a foreground and background pair per column: row 3, column 2 has its
      // foreground at 85 + 12 + 2 = 99 and its background at 100.
      EXPECT_EQ(colour(s, kColourFore, k, r), b[85 + (r - 1) * 6 + (k - 1) * 2]);
      EXPECT_EQ(window_colours(s, k, r).back, b[85 + (r - 1) * 6 + (k - 1) * 2 + 1]);
    }
  }
  EXPECT_EQ(encode_settings(default_settings()), encode_settings(Settings{}));
}

// The flags as their bytes tell them: "Y" sets each, "N" none, any other byte sets only "Reinvest Distr". A
// flag then set otherwise is written as "Y" or "N"; the others keep their bytes.
TEST(SettingsRecord, FlagsAreReadFromTheirCodesAndWrittenAsYOrN) {
  // In the same order as the flags array below, so index 3 there is the reinvest flag at offset
  // 17.
  const size_t offsets[] = {14, 15, 16, 17, 18, 19, 84};
  for (const uint8_t code : {uint8_t{'Y'}, uint8_t{'N'}, uint8_t{' '}, uint8_t{'y'}}) {
    SCOPED_TRACE(static_cast<int>(code));
    SettingsBytes b = encode_settings(default_settings());
    for (size_t off : offsets) b[off] = code;
    Settings s = decode_settings(b.data(), b.size());
    const bool flags[] = {s.confirm_add, s.confirm_update, s.confirm_delete, s.reinvest,
                          s.log_tx,      s.append_reports, s.line_draw};
    for (size_t i = 0; i < std::size(flags); ++i)
      EXPECT_EQ(flags[i], code == 'Y' || (i == 3 && code != 'N')) << i;
    s.log_tx = !s.log_tx;
    s.reinvest = !s.reinvest;
    const SettingsBytes written = encode_settings(s);
    for (size_t off : offsets) {
      // With 'y', log_tx reads as false and is flipped to 'Y', reinvest reads as true and is
      // flipped to 'N', and the other five must still be written as 'y'.
      const uint8_t want = off == 18 ? (s.log_tx ? 'Y' : 'N') : off == 17 ? (s.reinvest ? 'Y' : 'N') : code;
      EXPECT_EQ(written[off], want) << off;
    }
  }
}

}  // namespace
}  // namespace quorix

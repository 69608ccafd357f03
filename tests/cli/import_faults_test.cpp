// The import when the disk fails under it: one write fails (EIO, ENOSPC) at points spread over the whole
// import, its commit included, with logging off and on, with and without --skip-bad. Each time the import
// ends there with the file and the system's reason, and after recovery the folder holds exactly what it held
// before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "cli_fixture.h"
#include "support/failing_vfs.h"

namespace quorix::test {
namespace {

namespace fs = std::filesystem;

// Good lines touching every kind of file, and for --skip-bad a bad line between them.
constexpr const char* kGood =
    "kind,symbol,date,shares,price,amount\n"
    "buy,ACME,2024-04-01,3,21,\n"
    "sell,ACME,2024-05-01,2,25,\n"
    "distribution,ACME,2024-06-01,,,4.00\n"
    "price,ACME,2024-06-02,,26,\n"
    "buy,FUND,2024-06-03,10,9,\n";
constexpr const char* kWithBad =
    "kind,symbol,date,shares,price,amount\n"
    "buy,ACME,2024-04-01,3,21,\n"
    "price,NONE,2024-04-02,,5,\n"
    "sell,ACME,2024-05-01,2,25,\n"
    "distribution,ACME,2024-06-01,,,4.00\n"
    "buy,FUND,2024-06-03,10,9,\n";

struct Mode {
  char log_tx;
  bool skip_bad;
};

class ImportFault : public CliFixture, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    Settings s;
    s.log_tx = GetParam().log_tx == 'Y';
    ASSERT_EQ(save_settings(dir.path(), s), "");
    ASSERT_EQ(import_text(with_header(kBrokerAndStock)).code, 0);
  }
  void TearDown() override { failing_vfs::disarm(); }
  const char* csv() const { return GetParam().skip_bad ? kWithBad : kGood; }
  std::vector<std::string> flags() const {
    return GetParam().skip_bad ? std::vector<std::string>{"--skip-bad"} : std::vector<std::string>{};
  }
};

TEST_P(ImportFault, AFailedWriteEndsTheImportAndKeepsNothing) {
  // The writes the import makes, counted on a copy of the folder.
  int total = 0;
  {
    TempDir copy;
    fs::copy(dir.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    failing_vfs::arm(0);
    const Ran r = import_text(csv(), flags(), &copy);
    total = failing_vfs::writes();
    ASSERT_EQ(r.code, GetParam().skip_bad ? 1 : 0) << r.err;
    ASSERT_GT(total, 8);
  }
  const auto before = snapshot();
  const std::set<int> points{1, 2, 3, total / 4, total / 2, 3 * total / 4, total - 2, total - 1, total};
  int n = 0;
  for (const int at : points) {
    const int error = ++n % 2 ? EIO : ENOSPC;
    SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(total) + ", " +
                 (error == EIO ? "EIO" : "ENOSPC"));
    failing_vfs::arm(at, error);
    const Ran r = import_text(csv(), flags());
    failing_vfs::disarm();
    ASSERT_TRUE(failing_vfs::failed());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.find("Written:"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(".DAT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(error == EIO ? "Input/output error" : "the disk is full"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    // At most the bad line found before, the failure and the end: never one message per later line.
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
    EXPECT_FALSE(fs::exists(dir / "QUORIX.TX"));
    // The next open finishes what the failure left (a journal to play back); then nothing has changed.
    const Ran check = run({"check"});
    EXPECT_EQ(check.code, 0) << check.out << check.err;
    EXPECT_TRUE(snapshot() == before) << "the files changed";
  }
  // The same import goes through once the disk is well again.
  const Ran again = import_text(csv(), flags());
  EXPECT_NE(again.out.find(GetParam().skip_bad ? "Written:    4" : "Written:    5"), std::string::npos)
      << again.out << again.err;
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportFault,
                         ::testing::Values(Mode{'N', false}, Mode{'N', true}, Mode{'Y', false},
                                           Mode{'Y', true}),
                         [](const auto& info) {
                           return std::string(info.param.log_tx == 'Y' ? "Logged" : "Plain") +
                                  (info.param.skip_bad ? "SkipBad" : "");
                         });

}  // namespace
}  // namespace quorix::test

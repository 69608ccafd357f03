// A data folder driven through the commands in-process, with what they printed, and the bytes of its files
// to prove that a refused command wrote nothing.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "data/records.h"
#include "data/settings.h"
#include "support/temp_dir.h"

namespace quorix::test {

struct Ran {
  int code = -1;
  std::string out, err;
};

class CliFixture : public ::testing::Test {
 protected:
  Ran run(std::vector<std::string> args, const TempDir* folder = nullptr) {
    args.push_back("--data");
    args.push_back((folder ? *folder : dir).path().string());
    std::ostringstream out, err;
    Ran r;
    r.code = cli::run_command(args, out, err, false, clock, out_is_terminal);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  Ran import_text(const std::string& csv, std::vector<std::string> extra = {},
                  const TempDir* folder = nullptr) {
    const std::filesystem::path file = files / ("in" + std::to_string(++imports) + ".csv");
    write_file(file, csv);
    std::vector<std::string> args{"import", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args, folder);
  }
  Ran export_kind(const std::string& kind, const TempDir* folder = nullptr) {
    return run({"export", kind}, folder);
  }

  // The data files' bytes.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> bytes;
    for (const char* f : {SecRec::kFile, PrcRec::kFile, OpnRec::kFile, ClsRec::kFile, DisRec::kFile,
                          BrkRec::kFile, kSettingsFile}) {
      bytes[f] = read_file(dir / f);
    }
    return bytes;
  }

  TempDir dir, files;
  int imports = 0;
  cli::Clock clock;              // today for the commands; none: the system's
  bool out_is_terminal = false;  // standard output as the commands see it
};

// A broker and a stock under FIFO, the start most fixtures build on.
inline constexpr const char* kHeader =
    "kind,symbol,date,shares,price,amount,commission,notes,name,type,method,broker,ira,lots,"
    "distribution_type,per_share,reinvest_price,old_shares,new_shares,short_term_first\n";
inline std::string with_header(const std::string& lines) {
  return std::string(kHeader) + lines;
}
inline constexpr const char* kBrokerAndStock =
    "broker,,,,,,,,\"Main Street, Inc.\",,,,,,,,,,,\n"
    "security,ACME,,,,,,,Acme Tools,S,FIFO,\"Main Street, Inc.\",N,,,,,,,\n"
    "security,FUND,,,,,,,Growth Fund,GRSF,SCAT,\"Main Street, Inc.\",N,,,,,,,\n";

}  // namespace quorix::test

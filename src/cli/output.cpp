#include "cli/output.h"

#include <filesystem>
#include <system_error>

#include "book/reports/output_files.h"
#include "cli/commands.h"
#include "data/output_file.h"

namespace quorix::cli {

namespace {

namespace fs = std::filesystem;

// The data folder of the command line, as OpenedBook finds it.
fs::path data_folder(const CommandLine& cl) {
  std::error_code ec;
  return cl.has("--data") ? fs::path(cl.options.at("--data")) : fs::current_path(ec);
}

// The reason --output cannot be written, as the whole line to tell; "" when it can.
std::string refusal(const CommandLine& cl, const std::string& who) {
  const std::string& to = cl.options.at("--output");
  if (const Verdict own = check_output_file(data_folder(cl), to, to)) return "quorix: " + own->message;
  if (const std::string why = output_unusable(output_target(to)); !why.empty())
    return who + "cannot write " + to + ": " + why;
  return "";
}

}  // namespace

bool output_refused(const CommandLine& cl, const std::string& who, std::ostream& err) {
  if (!cl.has("--output")) return false;
  const std::string line = refusal(cl, who);
  if (!line.empty()) err << line << "\n";
  return !line.empty();
}

int write_output(const CommandLine& cl, const std::string& who, const std::string& text, std::ostream& out,
                 std::ostream& err) {
  if (!cl.has("--output")) {
    out << text;
    return kExitOk;
  }
  // Checked again: the file may have changed while the folder was read.
  if (output_refused(cl, who, err)) return kExitBadData;
  const std::string& to = cl.options.at("--output");
  if (const std::string why = replace_file(output_target(to), "", text); !why.empty()) {
    err << who << "cannot write " << to << ": " << why << "\n";
    return kExitBadData;
  }
  return kExitOk;
}

}  // namespace quorix::cli

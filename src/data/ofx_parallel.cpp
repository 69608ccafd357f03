#include "data/ofx_parallel.h"

#include "data/ofx_pieces.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <system_error>

namespace quorix {

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The bytes a child left in its file of values.
std::string values_in(std::FILE* file) {
  std::string s;
  struct stat st {};
  const int fd = ::fileno(file);
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) return s;
  s.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < s.size()) {
    const ssize_t n = ::pread(fd, s.data() + got, s.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  s.resize(got);
  return s;
}

}  // namespace

OfxParsed parse_pieces(std::string_view text, const std::vector<size_t>& bounds, size_t workers,
                       OfxFileParser parse_file, const std::function<void()>& meanwhile,
                       const OfxPieceTaker& take) {
  const size_t count = bounds.size() - 1;
  std::error_code ec;
  std::string dir_template = (std::filesystem::temp_directory_path(ec) / "quorix-ofx-XXXXXX").string();
  const char* made = ec ? nullptr : ::mkdtemp(dir_template.data());
  if (!made) {
    meanwhile();
    return OfxParsed{std::nullopt, "no temporary folder for the parser"};
  }
  const std::filesystem::path dir = made;
  std::vector<std::FILE*> values(count, nullptr);
  for (std::FILE*& f : values) f = std::tmpfile();
  // What the processes share: the next piece to take, then for each piece 1 once its values are in its
  // file, then for each piece the process that took it.
  const size_t queue_size =
      sizeof(std::atomic<size_t>) + count * sizeof(std::atomic<int>) + count * sizeof(std::atomic<pid_t>);
  void* shared = ::mmap(nullptr, queue_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  std::atomic<size_t>* next = nullptr;
  std::atomic<int>* done = nullptr;
  std::atomic<pid_t>* taker = nullptr;
  if (shared != MAP_FAILED) {
    next = new (shared) std::atomic<size_t>(0);
    done = static_cast<std::atomic<int>*>(static_cast<void*>(next + 1));
    for (size_t i = 0; i < count; ++i) new (done + i) std::atomic<int>(0);
    taker = static_cast<std::atomic<pid_t>*>(static_cast<void*>(done + count));
    for (size_t i = 0; i < count; ++i) new (taker + i) std::atomic<pid_t>(0);
  }
  // Whatever the outcome, nothing is left behind.
  struct Cleanup {
    ~Cleanup() {
      for (std::FILE* f : values) {
        if (f) std::fclose(f);
      }
      if (shared != MAP_FAILED) ::munmap(shared, size);
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
    const std::vector<std::FILE*>& values;
    void* shared;
    size_t size;
    const std::filesystem::path& dir;
  } cleanup{values, shared, queue_size, dir};
  // Nothing when the piece cannot be written.
  auto parse_piece = [&](size_t i) -> std::optional<OfxParsed> {
    const std::filesystem::path file = dir / ("piece-" + std::to_string(i) + ".ofx");
    // Written anew: a child stopped halfway may have left it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    const bool written = write_all(fd, text.substr(0, bounds.front())) &&
                         write_all(fd, text.substr(bounds[i], bounds[i + 1] - bounds[i])) &&
                         write_all(fd, text.substr(bounds.back()));
    const bool closed = ::close(fd) == 0;
    std::optional<OfxParsed> p;
    if (written && closed) p = parse_file(file);
    ::unlink(file.c_str());
    return p;
  };
  auto parse_here = [&](size_t i) {
    std::optional<OfxParsed> p = parse_piece(i);
    return p ? std::move(*p) : OfxParsed{std::nullopt, "no temporary folder for the parser"};
  };
  // Who took each piece (0 until its taker says), so that a piece whose child died is parsed here.
  std::vector<pid_t> children;
  std::fflush(stdout);
  std::fflush(stderr);
  for (size_t w = 1; next && w < workers; ++w) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      for (size_t i; (i = next->fetch_add(1)) < count;) {
        taker[i].store(::getpid());
        if (!values[i]) ::_exit(1);
        const std::optional<OfxParsed> p = parse_piece(i);
        if (!p) ::_exit(1);
        const std::string bytes = p->statement ? 'V' + to_bytes(*p->statement) : 'E' + p->error;
        if (!write_all(::fileno(values[i]), bytes)) ::_exit(1);
        done[i].store(1);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  std::vector<bool> ended(children.size(), false);
  // Every child reaped before the statement is given back, whatever the outcome.
  auto wait_all = [&] {
    for (size_t c = 0; c < children.size(); ++c) {
      int status = 0;
      while (!ended[c] && ::waitpid(children[c], &status, 0) < 0 && errno == EINTR) {
      }
      ended[c] = true;
    }
  };
  // The child that took piece i has ended (or, while it is not known which took it, every child has).
  auto taker_ended = [&](size_t i) {
    const pid_t pid = taker[i].load();
    bool all = true;
    for (size_t c = 0; c < children.size(); ++c) {
      int status = 0;
      if (!ended[c] && ::waitpid(children[c], &status, WNOHANG) == children[c]) ended[c] = true;
      if (children[c] == pid) return static_cast<bool>(ended[c]);
      all = all && ended[c];
    }
    return all;
  };
  meanwhile();
  // The pieces in order, each as soon as it is parsed, up to the first that cannot be read, whose complaint
  // is the statement's. A piece nobody took yet is parsed here.
  OfxParsed whole;
  auto fail = [&](std::string error) {
    wait_all();
    whole.statement.reset();
    whole.error = error.empty() ? "the statement reader stopped" : std::move(error);
    return whole;
  };
  for (size_t i = 0; i < count; ++i) {
    std::optional<OfxParsed> here;
    for (;;) {
      if (done && done[i].load() == 1) break;
      size_t untaken = i;
      if (!next || next->compare_exchange_strong(untaken, i + 1)) {
        here = parse_here(i);
        break;
      }
      if (taker_ended(i)) {
        if (done[i].load() != 1) here = parse_here(i);
        break;
      }
      ::usleep(200);
    }
    const size_t had = whole.statement ? whole.statement->transactions.size() : 0;
    if (here) {
      OfxParsed& p = *here;
      if (!p.statement) return fail(std::move(p.error));
      if (i == 0) {
        whole.statement = std::move(p.statement);
        whole.statement->transactions.reserve(whole.statement->transactions.size() * count);
      } else {
        std::vector<OfxTransaction>& all = whole.statement->transactions;
        all.insert(all.end(), std::make_move_iterator(p.statement->transactions.begin()),
                   std::make_move_iterator(p.statement->transactions.end()));
      }
    } else {
      const std::string bytes = values_in(values[i]);
      if (bytes.empty() || bytes[0] != 'V') return fail(bytes.empty() ? std::string() : bytes.substr(1));
      if (i == 0) {
        whole.statement = from_bytes(std::string_view(bytes).substr(1));
        if (!whole.statement) return fail({});
        // Room for every piece's transactions, about as many as the first's.
        whole.statement->transactions.reserve(whole.statement->transactions.size() * count);
      } else if (!append_transactions(std::string_view(bytes).substr(1), whole.statement->transactions)) {
        return fail({});
      }
    }
    if (take) take(*whole.statement, i == 0 ? 0 : had);
  }
  wait_all();
  return whole;
}

}  // namespace quorix

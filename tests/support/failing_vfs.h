// SQLite's files through a VFS wrapped around the default one that fails one chosen write as a disk would:
// the n-th write after arm() returns the error SQLite's own VFS gives for that errno (EIO, ENOSPC, EFBIG),
// with errno set. Installed as the default VFS at the first arm(); disarmed, it passes every call through.
#pragma once

#include <sqlite3.h>

#include <cerrno>

namespace quorix::test::failing_vfs {

struct State {
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
  sqlite3_io_methods methods{};
  int writes = 0;   // since arm()
  int fail_at = 0;  // 0: never
  int error = 0;    // the errno of the failed write
  bool failed = false;
};

inline State& state() {
  static State s;
  return s;
}

// Our file: the errno of its failed write, as SQLite's own VFS keeps it; the default VFS's file follows.
struct File {
  sqlite3_file base;
  int last_errno;
};
inline sqlite3_file* inner(sqlite3_file* f) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
}

inline int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  State& s = state();
  if (s.fail_at > 0 && ++s.writes == s.fail_at) {
    s.failed = true;
    reinterpret_cast<File*>(f)->last_errno = s.error;
    errno = s.error;
    return s.error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
  }
  if (s.fail_at == 0) ++s.writes;
  return inner(f)->pMethods->xWrite(inner(f), p, n, off);
}

inline void install() {
  State& s = state();
  if (s.real) return;
  s.real = sqlite3_vfs_find(nullptr);
  sqlite3_io_methods& m = s.methods;
  m.iVersion = 1;  // no shared memory or memory mapping: the files use rollback journals
  m.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
  m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    return inner(f)->pMethods->xRead(inner(f), p, n, off);
  };
  m.xWrite = write;
  m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
    return inner(f)->pMethods->xTruncate(inner(f), size);
  };
  m.xSync = [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); };
  m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
  };
  m.xLock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); };
  m.xUnlock = [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); };
  m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
  };
  m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
    const int last = reinterpret_cast<File*>(f)->last_errno;
    if (op == SQLITE_FCNTL_LAST_ERRNO && last != 0) {
      *static_cast<int*>(arg) = last;
      return SQLITE_OK;
    }
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
  };
  m.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
  m.xDeviceCharacteristics = [](sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
  };
  s.vfs = *s.real;
  s.vfs.pNext = nullptr;
  s.vfs.zName = "quorix-failing";
  s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
  s.vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    reinterpret_cast<File*>(f)->last_errno = 0;
    inner(f)->pMethods = nullptr;
    const int rc = state().real->xOpen(state().real, name, inner(f), flags, out_flags);
    f->pMethods = inner(f)->pMethods ? &state().methods : nullptr;
    return rc;
  };
  sqlite3_vfs_register(&s.vfs, 1);
}

// The n-th write from now fails with `error`; n = 0 only counts the writes.
inline void arm(int n, int error = EIO) {
  install();
  State& s = state();
  s.writes = 0;
  s.fail_at = n;
  s.error = error;
  s.failed = false;
}

inline void disarm() {
  state().fail_at = 0;
}

inline int writes() {
  return state().writes;
}
inline bool failed() {
  return state().failed;
}

}  // namespace quorix::test::failing_vfs

// The files the program keeps in a data folder, in one list: the stores, the folder lock, the transaction
// log, the report's temporary file and the start-up's notes. A store added later joins kFolderFiles, and with
// it its SQLite journals and working copies are the folder's own as well. No output (a report, an export)
// may ever be written over one of them.
#pragma once

#include <filesystem>
#include <string_view>

#include "data/records.h"
#include "data/settings.h"
#include "data/transaction.h"

namespace quorix {

// Held by the copy of the program that has the folder (data_files.h).
inline constexpr const char* kFolderLockFile = "QUORIX.LCK";
// Left by a run that met a damaged page: the next start reads every page of every file.
inline constexpr const char* kCheckMarkerFile = "QUORIX.CHK";
// The leftover journals every page was read after, by name, size and change time.
inline constexpr const char* kCheckedJournalsFile = "QUORIX.JNL";
// The printed text of a report on its way into the user's file.
inline constexpr const char* kReportTempFile = "QUORIX.TMP";

inline constexpr const char* kFolderFiles[] = {
    SecRec::kFile, OpnRec::kFile,   ClsRec::kFile, DisRec::kFile,   PrcRec::kFile,    BrkRec::kFile,
    kSettingsFile, kFolderLockFile, kTxLogFile,    kReportTempFile, kCheckMarkerFile, kCheckedJournalsFile,
};

// True when `name` (a file name without its folder) is one of kFolderFiles, or a companion of one: its
// SQLite journals (-journal, -wal, -shm, the super-journal -mj...) and its working copies (.new, .bad,
// .bad1 ... and their journals). Letter case does not count, as a name typed in the report dialog does not
// distinguish it either.
bool is_folder_file_name(std::string_view name);

// True when writing to `path` would write one of the folder's own files: `path` (a link followed) is the same
// file, by device and inode, as one of them that exists, so another path or a hard link to it counts; or it
// names, in the folder `dir` (however reached), a file of the list that does not exist yet.
bool is_folder_file(const std::filesystem::path& dir, const std::filesystem::path& path);

}  // namespace quorix

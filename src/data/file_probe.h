// Checking, creating and repairing one data file on its own, before it joins the program's connection. A file
// holds its table of records (`schema`) and the tables `beside` it.
#pragma once

#include <filesystem>
#include <vector>

#include "data/data_files.h"
#include "data/schema.h"

namespace quorix {

// Tells what the file at `path` is. A normal start checks the header, the schema and the key index's
// definition (cheap); `full_check` also reads every page (after a run that did not end cleanly), telling a
// damaged index (kRebuild) from damaged records (kError). `read_only`: the file is only to be read, so a
// read-only file or folder is no fault. A table beside the records that a file of an older version lacks is
// no fault: joining the connection adds it.
OpenStatus probe_file(const std::filesystem::path& path, const Schema& schema, bool full_check,
                      bool read_only = false, const std::vector<Schema>& beside = {});

// Brings a file of an earlier schema version up to this one: the fields added since join its table, blank
// in every record, and the file takes the current version, all in one transaction. Any other file (missing,
// not ours, damaged, already current) is left as it is for probe_file to tell.
OpenStatus upgrade_file(const std::filesystem::path& path, const Schema& schema);

// Writes a new empty file: built under a temporary name and renamed into place, so a crash never leaves a
// half-made file under the real name.
OpenStatus create_file(const std::filesystem::path& path, const Schema& schema,
                       const std::vector<Schema>& beside = {});

// Rebuilds the key index of every table from its records: REINDEX, or when the index pages are too damaged
// for that, a copy of every record of every table into a fresh file of the same version that then replaces
// the old one.
OpenStatus rebuild_file(const std::filesystem::path& path, const Schema& schema,
                        const std::vector<Schema>& beside = {});

}  // namespace quorix

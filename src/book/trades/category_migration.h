// Keeping the categories of "DCAT" securities current: the migration of lots that aged past the holding
// period into the long-term category, and the re-categorisation after the holding period changed. Both read
// lots as values and rewrite securities by position; the writes of one call form one group, undone as a whole
// when a record operation fails. A failure shows the stop prompt ("Security : " or "Open : " and the error
// text) and ends the call with false.
#pragma once

#include <functional>

#include "book/state/book.h"
#include "data/date.h"

namespace quorix {

// Called once per call, before the first security is changed: where the progress window opens.
using MigrationStarted = std::function<void()>;

// Brings the categories up to `date`: with all, of every "DCAT" security in the file (read into SEC one by
// one); otherwise of the security in the SEC buffer, which is first given all its open shares as short term
// when it has never been migrated. A security already current as of the date is left alone. For a date
// before SEC:MIG_DATE the lots long term as of SEC:MIG_DATE and short term as of the date move back into the
// short-term category (at the long-term average once that category has had sales).
bool migrate_categories(Book& book, bool all, Date date, const MigrationStarted& started = {});
// The same for one security as filed (its record and position), which changes only when the update is kept.
bool migrate_security(Book& book, Found<SecRec>& filed, Date date, const MigrationStarted& started = {});

// Before a batch writes an entry of the security as filed dated `date` (the import: every entry costed and
// categorised as of its own date): a "DCAT" security's categories brought up to the date and written, in
// single mode (back to the date for a security without open shares). The caller has refused the entries
// categories_current refuses. False after a failure; nothing to do for another method.
bool categories_for_entry(Book& book, Found<SecRec>& filed, Date date);

// The categories of the security record brought up to `date`, without writing: what a migration would
// rewrite. False after a failed read of its lots (stopped with "Open : ").
bool categories_as_of(Book& book, SecRec& sec, Date date);

// The security as an entry of it dated `date` under the sell method `method` finds it, made on `sec`, a copy
// of the record as filed; the entry's write files it. The method becomes the security's; a category method
// it did not have starts without category sales; under "DCAT" the categories are taken as of
// sale_categories_date, a security that comes to "DCAT" or was never migrated starting with every open share
// short term. Every way in (the forms, the import, the preview, the sell report) takes the security this way.
// False after a failed read of its lots (stopped with "Open : ").
bool prepare_for_entry(Book& book, SecRec& sec, const Str<4>& method, Date date);

// Re-categorises every "DCAT" security as of its SEC:MIG_DATE after the holding period changed from old_days
// to new_days: a longer period brings lots back into the short-term category, a shorter one moves lots out.
bool recategorise(Book& book, int old_days, int new_days, const MigrationStarted& started = {});

}  // namespace quorix

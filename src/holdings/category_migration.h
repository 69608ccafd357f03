// Keeping the categories of "DCAT" securities current: the migration of lots that aged past the holding
// period into the long-term category, and the re-categorisation after the holding period changed. Both read
// lots through the OPN buffer (it is left with the last lot read) and rewrite securities from the SEC buffer;
// the writes of one call form one group, undone as a whole when a record operation fails. A failure shows the
// stop prompt ("Security : " or "Open : " and the error text) and ends the call with false.
#pragma once

#include <functional>

#include "data/date.h"
#include "shell/app.h"

namespace quorix {

// Called once per call, before the first security is changed: where the progress window opens.
using MigrationStarted = std::function<void()>;

// Brings the categories up to `date`: with all, of every "DCAT" security in the file (read into SEC one by
// one); otherwise of the security in the SEC buffer, which is first given all its open shares as short term
// when it has never been migrated. A security already current as of the date is left alone; for a date
// before SEC:MIG_DATE no lot moves and only SEC:MIG_DATE is set back.
bool migrate_categories(App& app, bool all, Date date, const MigrationStarted& started = {});

// Re-categorises every "DCAT" security as of its SEC:MIG_DATE after the holding period changed from old_days
// to new_days: a longer period brings lots back into the short-term category, a shorter one moves lots out.
bool recategorise(App& app, int old_days, int new_days, const MigrationStarted& started = {});

// The same with the progress window "Double Category Migration" on rows 23 to 25 while they work: DCAT_MIG
// opens it at the first security it changes, DCAT_CHG at once. all: 1 every "DCAT" security, 0 the one in
// SEC.
void DCAT_MIG(App& app, int all, Date date);
void DCAT_CHG(App& app, int old_days, int new_days);

}  // namespace quorix

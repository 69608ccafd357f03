// The category migrations of "DCAT" securities with the progress window "Double Category Migration" on rows
// 23 to 25 while they work.
#pragma once

#include <optional>

#include "book/trades/category_migration.h"
#include "shell/app.h"
#include "ui/messages.h"

namespace quorix {

// Opens the "Double Category Migration" window in `window`; it closes with the holder.
void open_migration_progress(App& app, std::optional<ProgressWindow>& window);

// DCAT_MIG opens the window at the first security it changes, DCAT_CHG at once. all: 1 every "DCAT"
// security, 0 the one in SEC.
void DCAT_MIG(App& app, int all, Date date);
void DCAT_CHG(App& app, int old_days, int new_days);
// DCAT_MIG of one security as filed (see migrate_security).
void DCAT_MIG(App& app, Found<SecRec>& filed, Date date);

}  // namespace quorix

#include "holdings/allocation_view.h"

namespace quorix {

void SHOW_ALLOC(App&) {}

}  // namespace quorix

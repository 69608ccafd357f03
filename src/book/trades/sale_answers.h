// What the answers to the sale's two questions mean: the "DCAT" category to sell from first, and whether a
// deleted sale's shares go back into the open lots.
#pragma once

#include <optional>
#include <string_view>

namespace quorix {

// The short-term category first for "ST"; anything else, "LT" and a blank entry included, means the
// long-term category first. Letters count in either case.
bool short_term_first(std::string_view entry);

// "Add back open shares ?": true for "Y", false for "N", in either case; nullopt for anything else, which is
// asked again.
std::optional<bool> add_back_answer(std::string_view entry);

}  // namespace quorix

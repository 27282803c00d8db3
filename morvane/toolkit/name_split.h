// NAME_SPLIT: the caller's full name rebuilt as first and last name
// (label::kNameSplit), as start-up does with the name PCBOARD.SYS gives.

#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Reads: ANSWER_S, a full name ("JOHN VAN DER BERG"). Sets: ANSWER_S as
// "First Last", the first word and the rest run together, each capitalised
// ("John Vanderberg"), and LASTNAME_S ("Vanderberg"). With no word, or five
// or more, ANSWER_S is only trimmed and LASTNAME_S stays.
void NAME_SPLIT(Session& s);

}  // namespace morvane::toolkit

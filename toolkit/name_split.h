// NAME_SPLIT: the caller's full name rebuilt as first and last name (label
// 60501), as start-up does with the name PCBOARD.SYS gives.
//
// Reads and sets: ANSWER_S. Sets: LASTNAME_S.
#pragma once

#include "morvane/toolkit/session.h"

namespace toolkit {

// ANSWER_S in: a full name. Out: "First Last" capitalised; LASTNAME_S.
// With no word, or five or more, ANSWER_S is only trimmed.
void NAME_SPLIT(Session& s);

}  // namespace toolkit

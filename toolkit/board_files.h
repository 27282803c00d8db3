// PCBOARD.DAT and the caller's USERS record, read once at start-up.
#pragma once

#include "toolkit/session.h"

namespace toolkit {

// INITIALIZE step 11 (label 60044).
void read_board_data(Session& s);
// INITIALIZE step 12 (label 60080).
void read_users_record(Session& s);

}  // namespace toolkit

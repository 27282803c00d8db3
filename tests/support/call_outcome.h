// What a door's calls did, run on a session just after a whole start-up over
// the test board: the bytes the caller got, the local screen, the calls'
// result and the session variables they left. Tests compare two ways of
// doing the same (a call and its routines the long way, a C call and its
// C++ counterpart) by their outcomes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "morvane/toolkit/session.h"
#include "tests/support/screen_picture.h"

namespace morvane::testing_support {

// The run the calls are made in.
struct CallSetting {
  std::string typed = {};  // by the caller, at 1 s
  bool local_caller = false;
  std::vector<std::string> own_lines = {};  // the configuration file's from line 5 on
};

struct CallOutcome {
  std::string sent;  // to the caller
  ScreenPicture local;
  std::string result;   // the body's, then "|" and SCORES.DAT when it is there
  std::string session;  // session_picture() after it
  int exit_code = -1;   // -1: the body returned
};

// The session variables a call or its routines may leave, as one text.
std::string session_picture(const toolkit::Session& s);

// `body` on a door just after start-up over the test board (a remote
// caller unless `setting` says local), with NEWS.TXT and SCORES.DAT in its
// folder and the caller's typing on the timeline; what it did.
CallOutcome outcome_of(const CallSetting& setting,
                       const std::function<std::string(toolkit::Session&)>& body);

}  // namespace morvane::testing_support

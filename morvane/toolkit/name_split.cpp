// NAME_SPLIT: the first word is the first name; the second to fourth words
// run together, without blanks, as the last name.
#include "morvane/toolkit/name_split.h"

#include "morvane/prim/text.h"
#include "morvane/toolkit/field_image.h"

namespace morvane::toolkit {

void NAME_SPLIT(Session& s) {
  s.ANSWER_S = trim_blanks(s.ANSWER_S);
  int words = prim::WORD_COUNT(s.ANSWER_S);
  if (words == 0 || words >= 5) return;
  Bytes first = word(s.ANSWER_S, 1);
  Bytes last;
  for (int n = 2; n <= words; ++n) last += word(s.ANSWER_S, n);  // run together, no blanks
  prim::NAME_CASE(first);
  prim::NAME_CASE(last);
  s.LASTNAME_S = last;
  s.ANSWER_S = first + " " + last;
}

}  // namespace morvane::toolkit

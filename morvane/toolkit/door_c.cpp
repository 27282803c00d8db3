// The door interface in C (morvane/door_c.h): each function one call of
// morvane::Door behind a guard. Whatever the call throws (the end of the
// run, or a fault) the guard keeps in the run and returns, so that no
// exception unwinds through the door's C frames, which may have no unwind
// tables; every later call returns at once. The C++ side throws it again as
// soon as it has the control back: when the door's function, a hook or a
// change returns.
#include "morvane/door_c.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "morvane/toolkit/door_c_bridge.h"
#include "morvane/toolkit/door_interface.h"
#include "morvane/toolkit/door_main_linux.h"
#include "morvane/toolkit/session_values.h"
#include "morvane/toolkit/wait.h"

using morvane::Bytes;
using morvane::Door;

// The run as the door's C code holds it. It lives as long as the C++ door's
// body or a hook of the door's needs it.
struct mv_door : std::enable_shared_from_this<mv_door> {
  explicit mv_door(Door over) : door(over) {}
  Door door;
  // Set at most once by a fresh end: while it is set, guarded() makes no further call, so the
  // first end is the one that survives. It is never cleared.
  std::exception_ptr end;  // what ended the run inside a call: a RunEnd, or a fault
  // A set keeps each text at a fixed address while others are added, and nothing is taken out, so
  // a pointer handed to the C door stays good as long as the run does. Equal texts share one
  // entry.
  std::set<Bytes> texts;   // the caller's facts given out as texts, kept for the run
  // Replaced by each new read, so a pointer from the read before it is no longer valid.
  Bytes read;              // the last file or record read
};

// The bytes a change of the door's works on, while it runs.
struct mv_bytes {
  // A reference to the bytes handed to the change, so edits reach them directly. The struct is a
  // local of change_of's function: the C side must not keep its address after its change function
  // returns.
  Bytes& bytes;
  mv_door& run;
};

namespace {

namespace colour = morvane::toolkit::colour;
// colour_of casts the C number straight to a Colour without a table, so the C constants must be
// the toolkit's own colour numbers. Renumbering one side stops the build here.
static_assert(MV_BLACK == colour::kBlack && MV_RED == colour::kRed && MV_GREEN == colour::kGreen &&
              MV_YELLOW == colour::kYellow && MV_BLUE == colour::kBlue &&
              MV_MAGENTA == colour::kMagenta && MV_CYAN == colour::kCyan &&
              MV_WHITE == colour::kWhite);
// number_in copies sizeof(int) bytes out of these enumerations; with a smaller type it would read
// past the value.
static_assert(sizeof(mv_colour) == sizeof(int) && sizeof(mv_letters) == sizeof(int));

// The number a C door gave for an enumeration, read as the int it is: C
// lets any int through, which C++ may not hold in the enumeration's type.
template <class Enumeration>
int number_in(const Enumeration& value) {
  int number = 0;
  // The bytes are copied rather than the value converted, and the callers pass references down to
  // this point, so an out-of-range number is never loaded as an enumeration before it has been
  // checked.
  std::memcpy(&number, &value, sizeof number);
  return number;
}

// A NULL text is an empty one. The text ends at its first NUL byte; data that may hold NUL bytes
// goes through the calls that take a length, such as mv_bytes_set.
Bytes text_of(const char* text) {
  return text != nullptr ? Bytes(text) : Bytes();
}

// A colour of the door's, which C does not check: anything but 0 to 7 is a
// fault of the door's, as a number where a Colour goes is to a C++ door.
morvane::Colour colour_of(const mv_colour& given) {
  // Taken out as an int first, so that the range test works on what the door really passed: 7 goes
  // through, 8 or -1 throws. The callers run inside guarded(), so the throw becomes the end of the
  // run and the C call returns MV_ENDED.
  const int number = number_in(given);
  if (number < MV_BLACK || number > MV_WHITE)
    throw std::invalid_argument("a colour of " + std::to_string(number) +
                                ": the colours are MV_BLACK to MV_WHITE, 0 to 7");
  return static_cast<morvane::Colour>(number);
}

morvane::Letters letters_of(const mv_letters& given) {
  // The switch is on the int, not on the enumeration, so a number that is none of the three
  // reaches the default and the throw below.
  switch (number_in(given)) {
    case MV_UPPER: return morvane::Letters::upper;
    case MV_LOWER: return morvane::Letters::lower;
    case MV_AS_TYPED: return morvane::Letters::as_typed;
    default: break;
  }
  throw std::invalid_argument("letters of " + std::to_string(number_in(given)) +
                              ": MV_UPPER, MV_LOWER or MV_AS_TYPED");
}

morvane::Look look_of(const mv_look* look) {
  // NULL asks for the defaults of Look. In a look that is given, both colours are checked, and any
  // flag other than 0 counts as set.
  if (look == nullptr) return {};
  return {.colour = colour_of(look->colour),
          .background = colour_of(look->background),
          .column = look->column,
          .centred = look->centred != 0,
          .bright = look->bright != 0,
          .blinking = look->blinking != 0,
          .bell = look->bell != 0};
}

morvane::Answer answer_of(const mv_answer* how) {
  if (how == nullptr) return {};
  // The length is passed on unchecked because Door::ask gives 0 and below a meaning of its own: no
  // limit, the answer taken by IN_PUT.
  return {.max_length = how->max_length,
          .letters = letters_of(how->letters),
          .colour = colour_of(how->colour)};
}

morvane::Box box_of(const mv_box_look* look) {
  // NULL asks for the defaults of Box; the row and column of a given look are passed on as they
  // are.
  if (look == nullptr) return {};
  return {.frame = colour_of(look->frame),
          .text = colour_of(look->text),
          .row = look->row,
          .column = look->column,
          .double_lines = look->double_lines != 0};
}

std::vector<Bytes> lines_of(const char* const* lines, size_t count) {
  std::vector<Bytes> all;
  // A NULL array gives no lines, whatever the count says. A NULL entry inside an array becomes an
  // empty line and keeps its place: "A", NULL, "B" with a count of 3 gives three lines, the middle
  // one empty.
  if (lines == nullptr) return all;
  for (size_t i = 0; i < count; ++i) all.push_back(text_of(lines[i]));
  return all;
}

// Throws again what ended the run inside a call of the door's.
void pass_on(const mv_door& run) {
  // The end stays stored after the throw, so the door's later calls still return at once, and it
  // can be thrown again further out.
  if (run.end) std::rethrow_exception(run.end);
}

// `call` on the run's Door; `ended` once the run has ended, or when the call
// ends it.
template <class Result, class Call>
Result guarded(mv_door* run, Result ended, Call&& call) {
  // A NULL run and an ended one are answered alike, before `call` is touched. The functions below
  // rely on this: they use *door only inside their lambdas, which run only for a run that is
  // there.
  if (run == nullptr || run->end) return ended;
  try {
    return call(run->door);
  } catch (...) {
    // Anything thrown stops here, RunEnd and faults alike. When a change has passed on the end of
    // a nested call, the same exception arrives here again and is simply stored once more.
    run->end = std::current_exception();
  }
  return ended;
}

// A text of the caller's facts, kept for the run.
const char* kept(mv_door* run, const Bytes& text) {
  if (run == nullptr) return "";
  try {
    // Inserting a text that is already there returns the existing entry, so asking for the same
    // name twice gives the same pointer. Unlike guarded(), this still answers once the run has
    // ended.
    return run->texts.insert(text).first->c_str();
  } catch (...) {
    // An end that is already stored is kept in preference to this one, since it is the reason the
    // run is ending.
    if (!run->end) run->end = std::current_exception();
  }
  return "";
}

template <class Fact>
int fact(mv_door* run, Fact&& read) {
  // Answers after the end of the run as well; a NULL run reads as 0.
  return run != nullptr ? read(run->door.caller()) : 0;
}

// The bytes the call read, kept in the run until the next read.
const char* read_out(mv_door& run, Bytes bytes, size_t* length) {
  // Moved into the run first, as the pointer and the length must both come from the copy that
  // outlives this call. The length matters because the bytes may contain NULs, where a C string
  // function would stop.
  run.read = std::move(bytes);
  if (length != nullptr) *length = run.read.size();
  return run.read.c_str();
}

std::function<void()> hook_of(mv_door& run, mv_door_function hook, void* data) {
  if (hook == nullptr) return nullptr;
  // The hook holds a share of the run, since it may be called after c_door_body has let go of its
  // own. This needs a run owned by a shared_ptr, as c_door_body makes it. `data` is only passed
  // along and must stay valid as long as the hook can be called.
  return [keep = run.shared_from_this(), hook, data] {
    hook(keep.get(), data);
    // Only now, with the C function returned, may the exception travel on through C++ frames.
    pass_on(*keep);
  };
}

std::function<void(Bytes&)> change_of(mv_door& run, mv_change_function change, void* data) {
  // The run is held by plain reference here, unlike in hook_of, so this function must not outlive
  // the call it is made for.
  return [&run, change, data](Bytes& bytes) {
    // With no change function the bytes stay as they were read.
    if (change == nullptr) return;
    mv_bytes working{bytes, run};
    change(&run, &working, data);
    // If a call inside the change ended the run, this throws before control returns to the code
    // that would store the bytes; in change_shared_file that is before write_whole.
    pass_on(run);
  };
}

}  // namespace

namespace morvane::toolkit {

Identity identity_of(const mv_identity* who) {
  if (who == nullptr) return {};
  // The node flag is turned round: a C struct filled with zeros, any_number_of_nodes included,
  // means one node at a time.
  return {.name = text_of(who->name),
          .short_name = text_of(who->short_name),
          .version = text_of(who->version),
          .one_node_at_a_time = who->any_number_of_nodes == 0,
          .about = text_of(who->about)};
}

std::function<void(Door&)> c_door_body(mv_door_function door, void* data) {
  return [door, data](Door& over) {
    // Shared ownership from the start, because hook_of calls shared_from_this on it.
    const std::shared_ptr<mv_door> run = std::make_shared<mv_door>(over);
    if (door != nullptr) door(run.get(), data);
    pass_on(*run);
  };
}

}  // namespace morvane::toolkit

extern "C" {

int mv_run(int argc, char** argv, const mv_identity* who, mv_door_function door, void* data) {
  try {
    // Building the identity and the body is inside the try as well, so a failure there gives the
    // exit code 1 and not an exception in the C main.
    return morvane::run_door_program(argc, argv, morvane::toolkit::identity_of(who),
                                     morvane::toolkit::c_door_body(door, data));
  } catch (const std::exception& fault) {
    // Before the run or after it (the run itself handles all it throws).
    std::fprintf(stderr, "%s\n", fault.what());
  } catch (...) {
    std::fprintf(stderr, "the run was ended by an exception of no known kind\n");
  }
  return 1;
}

int mv_ended(const mv_door* door) {
  // The same test as in guarded(): a NULL door counts as ended, so a C loop that runs until
  // mv_ended stops for it too.
  return door == nullptr || door->end ? 1 : 0;
}

int mv_configuration_lines(mv_door* door) {
  // The type of the second argument is the result type of the guard, so int{...} makes the answer
  // an int in both cases.
  return guarded(door, int{MV_ENDED},
                 [](Door& d) { return static_cast<int>(d.configuration().size()); });
}

const char* mv_configuration_line(mv_door* door, int index, size_t* length) {
  // Cleared before the guard, so the length is 0 on every path that returns NULL.
  if (length != nullptr) *length = 0;
  return guarded(door, static_cast<const char*>(nullptr), [&](Door& d) -> const char* {
    const std::vector<Bytes>& lines = d.configuration();
    // With three lines, 0 to 2 are answered and -1 or 3 gives NULL. NULL is also the answer of an
    // ended run; mv_ended tells the two apart.
    if (index < 0 || static_cast<size_t>(index) >= lines.size()) return nullptr;
    const Bytes& line = lines[static_cast<size_t>(index)];
    if (length != nullptr) *length = line.size();
    return line.c_str();
  });
}

int mv_close_configuration(mv_door* door) {
  return guarded(door, int{MV_ENDED}, [](Door& d) {
    d.close_configuration();
    return 0;
  });
}

int mv_line(mv_door* door, const char* text, mv_colour colour) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    // The arguments are converted inside the guarded lambda, here and in the calls below, because
    // colour_of and the others may throw and a throw outside it would reach the C caller.
    d.line(text_of(text), colour_of(colour));
    return 0;
  });
}

int mv_line_look(mv_door* door, const char* text, const mv_look* look) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.line(text_of(text), look_of(look));
    return 0;
  });
}

int mv_centred(mv_door* door, const char* text, mv_colour colour) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.centred(text_of(text), colour_of(colour));
    return 0;
  });
}

int mv_text(mv_door* door, const char* text, mv_colour colour) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.text(text_of(text), colour_of(colour));
    return 0;
  });
}

int mv_text_look(mv_door* door, const char* text, const mv_look* look) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.text(text_of(text), look_of(look));
    return 0;
  });
}

int mv_highlighted(mv_door* door, const char* text, const mv_look* look) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.highlighted(text_of(text), look_of(look));
    return 0;
  });
}

int mv_clear(mv_door* door) {
  return guarded(door, int{MV_ENDED}, [](Door& d) {
    d.clear();
    return 0;
  });
}

int mv_move_to(mv_door* door, int row, int column) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) { return d.move_to(row, column) ? 1 : 0; });
}

int mv_box(mv_door* door, const char* const* lines, size_t count, const mv_box_look* look) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.box(lines_of(lines, count), box_of(look));
    return 0;
  });
}

int mv_ask(mv_door* door, const char* prompt, const mv_answer* how, char* answer, size_t size) {
  // Emptied first, so the door finds a valid empty string even when the run ends during the
  // question.
  if (answer != nullptr && size > 0) answer[0] = '\0';
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    const Bytes typed = d.ask(text_of(prompt), answer_of(how));
    if (answer != nullptr && size > 0) {
      // One byte is held back for the closing NUL. With a size of 5 and "ABCDEFG" typed, 4
      // characters are copied and 7 is returned, so a result of size or more tells the door its
      // buffer cut the answer short. A NULL buffer or a size of 0 still returns the length.
      const size_t fits = std::min(typed.size(), size - 1);
      std::memcpy(answer, typed.data(), fits);
      answer[fits] = '\0';
    }
    return static_cast<int>(typed.size());
  });
}

int mv_number(mv_door* door, const char* prompt, int lowest, int highest, mv_colour colour,
              int* number) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    const int given = d.number(text_of(prompt), lowest, highest, colour_of(colour));
    // Written only when a number was given; after MV_ENDED the door's variable holds what it held
    // before. A lowest above the highest makes Door::number throw and so ends the run.
    if (number != nullptr) *number = given;
    return 0;
  });
}

int mv_key(mv_door* door, const char* prompt, const char* keys, mv_colour colour) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    // Through unsigned char, because a plain char may be signed: a key above 127 then comes out as
    // 128 to 255 and not as a negative number.
    return int{
        static_cast<unsigned char>(d.key(text_of(prompt), text_of(keys), colour_of(colour)))};
  });
}

int mv_key_within(mv_door* door, const char* prompt, const char* keys, long milliseconds,
                  mv_colour colour) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    // At least one turn is polled before the time is looked at, so 0 milliseconds still takes a
    // key that is already there. Letters a to z are matched and returned in upper case: with keys
    // "yn", a typed y gives 'Y'.
    const std::optional<char> key = d.key(
        text_of(prompt), text_of(keys), std::chrono::milliseconds(milliseconds), colour_of(colour));
    return key ? int{static_cast<unsigned char>(*key)} : int{MV_NO_KEY};
  });
}

int mv_key_waiting(mv_door* door) {
  return guarded(door, int{MV_ENDED}, [](Door& d) {
    // Takes one key if there is one and does not sleep, so a loop around it should call mv_wait
    // when it gets MV_NO_KEY. Each call also runs TIME_CHECK, which keeps the time limits working
    // in such a loop.
    const std::optional<char> key = d.key_waiting();
    return key ? int{static_cast<unsigned char>(*key)} : int{MV_NO_KEY};
  });
}

int mv_wait(mv_door* door) {
  return guarded(door, int{MV_ENDED}, [](Door& d) {
    // Returns without saying what ended the sleep, and without handing over a key: the door goes
    // back to mv_key_waiting to find out.
    morvane::toolkit::wait_for_caller(d.session(), true);
    return 0;
  });
}

int mv_menu(mv_door* door, const char* const* options, size_t count, const char* prompt,
            const mv_look* look) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    return int{static_cast<unsigned char>(
        d.menu(lines_of(options, count), text_of(prompt), look_of(look)))};
  });
}

int mv_pause(mv_door* door) {
  return guarded(door, int{MV_ENDED}, [](Door& d) {
    d.pause();
    return 0;
  });
}

int mv_more(mv_door* door) {
  return guarded(door, int{MV_ENDED}, [](Door& d) { return d.more() ? 1 : 0; });
}

int mv_show_file(mv_door* door, const char* name) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) { return d.show_file(text_of(name)) ? 1 : 0; });
}

int mv_play(mv_door* door, const char* tune) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.play(text_of(tune));
    return 0;
  });
}

int mv_day_of_year(mv_door* door, const char* date) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) { return d.day_of_year(text_of(date)); });
}

const char* mv_read_file(mv_door* door, const char* name, int step_label, size_t* length) {
  if (length != nullptr) *length = 0;
  return guarded(door, static_cast<const char*>(nullptr), [&](Door& d) {
    // An empty result is a valid pointer with a length of 0; NULL comes only from a NULL door or
    // an ended run. The pointer is good until the next file or record read.
    return read_out(*door, d.read_file(text_of(name), step_label), length);
  });
}

int mv_change_file(mv_door* door, const char* name, int step_label, mv_change_function change,
                   void* data) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.change_file(text_of(name), step_label, change_of(*door, change, data));
    return 0;
  });
}

const char* mv_read_record(mv_door* door, const char* name, int record_length, int number,
                           int step_label, size_t* length) {
  if (length != nullptr) *length = 0;
  return guarded(door, static_cast<const char*>(nullptr), [&](Door& d) {
    return read_out(*door, d.read_record(text_of(name), record_length, number, step_label), length);
  });
}

int mv_change_record(mv_door* door, const char* name, int record_length, int number, int step_label,
                     mv_change_function change, void* data) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.change_record(text_of(name), record_length, number, step_label,
                    change_of(*door, change, data));
    return 0;
  });
}

const char* mv_bytes_data(const mv_bytes* bytes, size_t* length) {
  // The pointer leads into the bytes themselves, so a later mv_bytes_set or mv_bytes_append may
  // move them and leave it stale: fetch it again after each.
  if (length != nullptr) *length = bytes != nullptr ? bytes->bytes.size() : 0;
  return bytes != nullptr ? bytes->bytes.c_str() : "";
}

int mv_bytes_set(mv_bytes* bytes, const char* data, size_t length) {
  if (bytes == nullptr) return MV_ENDED;
  return guarded(&bytes->run, int{MV_ENDED}, [&](Door&) {
    // Exactly `length` bytes are taken, NULs included. NULL data empties the bytes whatever the
    // length says, and once the run has ended the guard leaves them untouched.
    bytes->bytes.assign(data != nullptr ? data : "", data != nullptr ? length : 0);
    return 0;
  });
}

int mv_bytes_append(mv_bytes* bytes, const char* data, size_t length) {
  if (bytes == nullptr) return MV_ENDED;
  return guarded(&bytes->run, int{MV_ENDED}, [&](Door&) {
    // NULL data adds nothing and still counts as success.
    if (data != nullptr) bytes->bytes.append(data, length);
    return 0;
  });
}

int mv_on_hang_up(mv_door* door, mv_door_function hook, void* data) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    // A NULL hook is passed on as an empty function.
    d.on_hang_up(hook_of(*door, hook, data));
    return 0;
  });
}

int mv_on_end(mv_door* door, mv_door_function hook, void* data) {
  return guarded(door, int{MV_ENDED}, [&](Door& d) {
    d.on_end(hook_of(*door, hook, data));
    return 0;
  });
}

int mv_close(mv_door* door) {
  // close() does not come back, which is why the lambda names an int result and returns none. What
  // it throws is kept by guarded(), so the C door gets MV_ENDED and must then return by itself.
  return guarded(door, int{MV_ENDED}, [](Door& d) -> int { d.close(); });
}

const char* mv_caller_full_name(mv_door* door) {
  return kept(door, door != nullptr ? door->door.caller().full_name() : Bytes());
}

const char* mv_caller_first_name(mv_door* door) {
  return kept(door, door != nullptr ? door->door.caller().first_name() : Bytes());
}

const char* mv_caller_last_name(mv_door* door) {
  return kept(door, door != nullptr ? door->door.caller().last_name() : Bytes());
}

const char* mv_caller_board_name(mv_door* door) {
  return kept(door, door != nullptr ? door->door.caller().board_name() : Bytes());
}

const char* mv_caller_words(mv_door* door) {
  return kept(door, door != nullptr ? door->door.caller().words() : Bytes());
}

int mv_caller_node(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.node(); });
}

int mv_caller_seconds_left(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.seconds_left(); });
}

int mv_caller_minutes_left(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.minutes_left(); });
}

int mv_caller_ansi(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.ansi() ? 1 : 0; });
}

int mv_caller_local(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.local() ? 1 : 0; });
}

int mv_caller_several_nodes(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.several_nodes() ? 1 : 0; });
}

int mv_caller_security_level(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.security_level(); });
}

int mv_caller_times_on(mv_door* door) {
  return fact(door, [](const morvane::Caller& c) { return c.times_on(); });
}

}  // extern "C"

// What puts the sysop's terminal back, kept where a signal handler can reach it.
//
// The terminal mirror and the local keyboard change the sysop's terminal: the
// mirror switches to the alternate screen, hides or moves the cursor and sets
// colours; the keyboard puts the terminal into raw input mode. Each leaves
// here, in static storage and prepared in advance, what undoes its change:
// the keyboard the terminal mode it found, the mirror the bytes that leave its
// screen. restore_terminal() applies both and is async-signal-safe (write()
// and tcsetattr() on data set aside beforehand; no allocation, no locks), so
// the end signals' handlers call it as well as the normal end of the run.
// The handlers therefore never reach an object that may already be gone.
//
// Nothing written to the sysop's terminal waits on it for long: a terminal
// that stops reading (a remote session frozen, output stopped) must never
// hold up the caller, nor the end of the run. write_within() writes without
// waiting, or waiting no longer than it is told, whatever the descriptor's
// own mode; the screen bytes are written so, within kGiveBackMs.
//
// Modes are put back newest first, so when standard input and output are the
// same terminal and both were saved, the oldest (the one the run found) wins.
#pragma once

#include <termios.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace morvane::platform {

// Remembers fd's present terminal mode; false when fd is no terminal or every
// slot is taken (a handful: the run saves one or two).
bool save_terminal_mode(int fd);
// Drops the newest saved mode of fd (its owner has put it back itself).
void forget_terminal_mode(int fd);
// Puts every saved mode back, newest first. Async-signal-safe.
void restore_terminal_modes() noexcept;

// Puts the terminal on fd into raw mode, a read waiting for one byte, with
// the mode it had saved above for the signal handlers; that mode, or nothing
// when fd is no terminal or refuses the raw mode (and is then as it was).
// leave_raw_mode() puts it back and forgets it.
std::optional<termios> enter_raw_mode(int fd);
void leave_raw_mode(int fd, const termios& mode);

// How long the terminal is given to take the bytes that give it back.
inline constexpr int kGiveBackMs = 1000;

// Writes what fd takes within `wait_ms` milliseconds (0: what it takes at
// once), never waiting longer: the count of bytes written, or -1 when fd
// takes no more (closed, gone, an error, or it cannot be made non-blocking:
// then nothing is written). A blocking descriptor is made non-blocking for
// the write and put back after it, also by restore_terminal() when a signal
// handler ends the run in between, since the descriptor's open file is
// shared with the processes that gave it. Async-signal-safe.
long write_within(int fd, const char* bytes, std::size_t length, int wait_ms) noexcept;

// The bytes that give the screen of the terminal on fd back (at most 64
// bytes; longer ones are cut). One set at a time; arming again replaces it.
void arm_screen_restore(int fd, std::string_view bytes);
void disarm_screen_restore() noexcept;
// Writes the armed bytes once (disarming them), within kGiveBackMs; false
// when the terminal did not take them all. Async-signal-safe.
bool restore_screen() noexcept;

// Both of the above: the screen first, then the modes; a descriptor's mode
// that write_within() had changed is put back before anything. Async-signal-safe.
void restore_terminal() noexcept;

}  // namespace morvane::platform

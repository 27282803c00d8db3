// Drop files whose transport contradicts the hand-over; see the header.
#include "adapter/transport_check.h"

#include <string>

namespace morvane::adapter {

namespace {

using Descriptor = HandOver::Descriptor;

// The fixes, by the board the drop file's transport points to.
constexpr const char* kForAPseudoTerminal =
    "a board that runs doors on the caller's pseudo-terminal needs --stdio (pty-node.sh or "
    "stdio.sh)";
constexpr const char* kForStandardInput =
    "a board that runs doors with the caller on standard input and output needs --stdio "
    "(stdio.sh or xinetd.sh)";
constexpr const char* kForASocket =
    "a board that hands the door the caller's socket writes comm type 2 and its descriptor "
    "(telnet-socket.sh)";

[[noreturn]] void refuse(const std::string& what, const std::string& fix) {
  throw DropFileError(1, what + ": refused; " + fix);
}

// Standard input or output, when one of them is a socket: where the board
// has the caller.
const char* standard_socket(const HandOver& hand_over) {
  if (hand_over.descriptor(0) == Descriptor::kSocket) return "standard input";
  if (hand_over.descriptor(1) == Descriptor::kSocket) return "standard output";
  return nullptr;
}

}  // namespace

void refuse_contradicting_transport(const BoardCaller& caller, const LineOptions& options,
                                    bool socket_recipe, const HandOver& hand_over) {
  if (options.stdio || !hand_over.descriptor) return;
  const bool door32 = caller.format == DropFormat::kDoor32;
  const std::string handle = std::to_string(caller.handle);
  if (socket_recipe) {
    if (caller.line != CallerLine::kTelnet)
      refuse(said(caller) +
                 ", but this recipe takes the caller's socket from the drop file (DOOR32.SYS "
                 "comm type 2)",
             kForAPseudoTerminal);
    const Descriptor found = hand_over.descriptor(caller.handle);
    if (found != Descriptor::kSocket)
      refuse(
          said(caller) + ", but descriptor " + handle + " is " + descriptor_text(found) + " here",
          std::string("the board must pass the socket on as that descriptor; ") +
              kForAPseudoTerminal);
    return;
  }
  if (caller.line == CallerLine::kTelnet) return;
  if (door32 && hand_over.descriptor(caller.handle) == Descriptor::kSocket)
    refuse(said(caller) + ", but descriptor " + handle + " is a socket, a caller's connection",
           caller.line == CallerLine::kLocal ? std::string(kForASocket) + "; " + kForAPseudoTerminal
                                             : std::string(kForASocket));
  if (const char* where = standard_socket(hand_over))
    refuse(said(caller) + ", but " + where + " is a socket, a caller's connection",
           kForStandardInput);
}

}  // namespace morvane::adapter

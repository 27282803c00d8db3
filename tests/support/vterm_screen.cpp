// The libvterm screen of the tests.
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <stdexcept>

#include "morvane/platform/cp437.h"

namespace morvane::testing_support {

// libvterm takes plain C functions, so these are static and get their VtermScreen back through the
// user pointer registered in its constructor.
struct VtermCallbacks {
  // Runs inside vterm_input_write, so the flags are up to date when feed returns. Other properties
  // are accepted and ignored.
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = value->boolean != 0;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }
  // Answers the terminal sends back (cursor reports and the like), kept.
  static void output(const char* bytes, size_t size, void* user) {
    static_cast<VtermScreen*>(user)->answers_.append(bytes, size);
  }
};

namespace {

// Filled by position, so the order must match libvterm's struct. The table is static because
// libvterm keeps the pointer rather than a copy.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                       // damage
    nullptr,                       // moverect
    nullptr,                       // movecursor
    &VtermCallbacks::settermprop,  // settermprop
    &VtermCallbacks::bell,         // bell
    nullptr,                       // resize
    nullptr,                       // sb_pushline
    nullptr,                       // sb_popline
};

// Each continuation byte carries six bits: the full block, U+2588, takes the three-byte branch and
// becomes E2 96 88.
void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The default flag is tested first, because a default colour also carries an indexed or RGB type
// and would otherwise be reported as one of those.
int colour_index(const VTermColor& colour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // an RGB colour: never sent by this system
}

}  // namespace

// libvterm keeps this object's address for its callbacks, which is one reason the class cannot be
// copied. Callbacks are set before the reset, so that properties the reset announces reach the
// members.
VtermScreen::VtermScreen(int rows, int columns, Encoding encoding)
    : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns), encoding_(encoding) {
  if (vterm_ == nullptr) throw std::runtime_error("libvterm: no terminal");
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VtermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  // Frees the screen layer as well, so screen_ needs no release of its own.
  vterm_free(vterm_);
}

void VtermScreen::feed(std::string_view bytes) {
  // The terminal always runs in UTF-8 mode, so code page 437 bytes are converted first. Each byte
  // is a whole character there, so a feed may be split anywhere.
  if (encoding_ == Encoding::Cp437) {
    const std::string utf8 = platform::cp437_to_utf8(bytes);
    vterm_input_write(vterm_, utf8.data(), utf8.size());
  } else {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
  }
  vterm_screen_flush_damage(screen_);
}

// Turns 1-based places into libvterm's 0-based ones: row 1, column 80 becomes 0, 79. Off the
// screen it returns false and leaves the target untouched. The void pointer keeps libvterm's cell
// type out of the header.
bool VtermScreen::cell(int row, int column, void* into) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return false;
  VTermPos position{row - 1, column - 1};
  return vterm_screen_get_cell(screen_, position, static_cast<VTermScreenCell*>(into)) != 0;
}

std::string VtermScreen::cell_text(int row, int column) const {
  VTermScreenCell found{};
  if (!cell(row, column, &found)) return {};
  // Zero marks an empty cell and -1 the right half of a wide glyph; both read as a blank here.
  if (found.chars[0] == 0 || found.chars[0] == static_cast<std::uint32_t>(-1)) return " ";
  std::string out;
  // A cell may hold a base character followed by combining marks; a zero ends the list unless it
  // is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && found.chars[i] != 0; ++i)
    append_utf8(out, found.chars[i]);
  return out;
}

std::string VtermScreen::row_text(int row) const {
  if (row < 1 || row > rows_) return {};
  std::string out;
  for (int column = 1; column <= columns_; ++column) {
    VTermScreenCell found{};
    cell(row, column, &found);
    // The glyph was already added from its left half, so after a wide glyph a place in the string
    // no longer equals the column.
    if (found.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // right half of a wide glyph
    out += cell_text(row, column);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string VtermScreen::text() const {
  std::string out;
  // Only empty rows at the end are dropped: rows "A", "" and "B" give "A\n\nB", so line numbers
  // still match screen rows.
  int last = rows_;
  while (last > 0 && row_text(last).empty()) --last;
  for (int row = 1; row <= last; ++row) {
    if (row > 1) out += '\n';
    out += row_text(row);
  }
  return out;
}

int VtermScreen::fg(int row, int column) const {
  VTermScreenCell found{};
  // A place off the screen gives -1 too, the same as the default colour.
  return cell(row, column, &found) ? colour_index(found.fg, false) : -1;
}

int VtermScreen::bg(int row, int column) const {
  VTermScreenCell found{};
  return cell(row, column, &found) ? colour_index(found.bg, true) : -1;
}

bool VtermScreen::bold(int row, int column) const {
  VTermScreenCell found{};
  return cell(row, column, &found) && found.attrs.bold;
}

bool VtermScreen::blink(int row, int column) const {
  VTermScreenCell found{};
  return cell(row, column, &found) && found.attrs.blink;
}

bool VtermScreen::underline(int row, int column) const {
  VTermScreenCell found{};
  // libvterm stores the kind of underline as a number, so any style counts.
  return cell(row, column, &found) && found.attrs.underline != 0;
}

bool VtermScreen::reverse(int row, int column) const {
  VTermScreenCell found{};
  return cell(row, column, &found) && found.attrs.reverse;
}

int VtermScreen::cursor_row() const {
  VTermPos position{};
  // The position is asked from the terminal's state at each call, since no movecursor callback
  // tracks it.
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int VtermScreen::cursor_col() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

}  // namespace morvane::testing_support

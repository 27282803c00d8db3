// The prompt highlighter.
//
// Whatever stands between brackets ( < [ and ) > ] is shown with the brackets
// in bright white and each run of digits, capitals or small letters in a
// colour of its own; the rest of the prompt is in the prompt's own colour,
// bright. Nothing after a hyphen outside brackets is highlighted. The colour
// digits F and B below are "0" + foreground and "0" + background.
//
// The result can be many times longer than the text (one character between
// brackets already gives over fifty bytes), so `out` grows as needed; bytes
// of `out` past the result keep their value.
#include "morvane/prim/highlight.h"

namespace morvane::prim {

namespace {

enum class CharClass { None, Digit, Capital, Small };

CharClass class_of(char c) {
  if (c >= '0' && c <= '9') return CharClass::Digit;
  if (c >= 'A' && c <= 'Z') return CharClass::Capital;
  if (c >= 'a' && c <= 'z') return CharClass::Small;
  return CharClass::None;
}

bool is_opening(char c) {
  return c == '(' || c == '<' || c == '[';
}
bool is_closing(char c) {
  return c == ')' || c == '>' || c == ']';
}

// Writes over `out` from a running position, growing it past its end.
class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}
  void put(BytesView bytes) {
    const auto room = out_.size() > at_ ? out_.size() - at_ : 0;
    const auto over = bytes.size() < room ? bytes.size() : room;
    out_.replace(at_, over, bytes);
    at_ += bytes.size();
  }
  void put(char c) { put(BytesView(&c, 1)); }

 private:
  Bytes& out_;
  Bytes::size_type at_ = 0;
};

}  // namespace

void HIGH_LIGHT(const Bytes& text, Bytes& out, int foreground, int background, int blink) {
  const char fore = static_cast<char>('0' + foreground);
  const char back = static_cast<char>('0' + background);
  const char esc = 27;

  // ESC "[0;1;3" F ";4" B "m": the prompt's colour, bright.
  Bytes normal{esc, '[', '0', ';', '1', ';', '3', fore, ';', '4', back, 'm'};
  // ESC "[0;1;37;4" B "m": a bracket in bright white.
  Bytes bracket{esc, '[', '0', ';', '1', ';', '3', '7', ';', '4', back, 'm'};
  // ESC "[3" F ";4" B "m": a comma or full stop between brackets.
  Bytes separator{esc, '[', '3', fore, ';', '4', back, 'm'};

  // ESC "[" C ";4" B "m" (";5m" with blink): a run of one class. A class
  // whose usual colour is the prompt's own takes another one.
  auto class_sequence = [&](CharClass kind) {
    Bytes colour;
    switch (kind) {
      case CharClass::Digit: colour = foreground == 1 ? "34" : "31"; break;
      case CharClass::Capital: colour = foreground == 6 ? "33" : "36"; break;
      default: colour = foreground == 2 ? "35" : "32"; break;
    }
    Bytes sequence{esc, '['};
    sequence += colour;
    sequence += {';', '4', back};
    sequence += blink == 1 ? ";5m" : "m";
    return sequence;
  };

  Writer writer(out);
  writer.put(normal);
  bool in_brackets = false;
  CharClass current = CharClass::None;
  for (Bytes::size_type i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_brackets) {
      if (c == '-') {
        writer.put(BytesView(text).substr(i));
        break;
      }
      if (is_opening(c)) {
        writer.put(bracket);
        writer.put(c);
        in_brackets = true;
        current = CharClass::None;
      } else {
        writer.put(c);
      }
      continue;
    }
    if (c == ',' || c == '.') {
      writer.put(separator);
      writer.put(c);
      current = CharClass::None;
    } else if (is_closing(c)) {
      writer.put(bracket);
      writer.put(c);
      writer.put(normal);
      in_brackets = false;
    } else {
      const CharClass kind = class_of(c);
      if (kind != CharClass::None && kind != current) {
        writer.put(class_sequence(kind));
        current = kind;
      }
      writer.put(c);
    }
  }
  writer.put(BytesView("\x1b[0m"));
}

}  // namespace morvane::prim

// The words the command table is written in: keys, layouts, ranges and a Row that takes
// what applies to a command one call at a time. Only the table includes this.
#pragma once

#include "command_table.h"

namespace vprinter::detail::rows {

constexpr Key Bytes(int first, int second = -1, int third = -1) {
  Key key;
  key.bytes[0] = static_cast<std::uint8_t>(first);
  key.length = 1;
  if (second >= 0) key.bytes[key.length++] = static_cast<std::uint8_t>(second);
  if (third >= 0) key.bytes[key.length++] = static_cast<std::uint8_t>(third);
  return key;
}

// The families of ESC (, FS ( and GS ( have a function letter before their count.
constexpr Key AnyAfter(int first, int second) {
  Key key = Bytes(first, second, 0);
  key.anyLast = true;
  return key;
}

constexpr Key Function(Family family, int first, int second) {
  Key key = Bytes(first, second);
  key.family = family;
  return key;
}

struct Layout {
  Args args = Args::Fixed;
  std::uint8_t count = 0;
  Step (*own)(Emitter&, const Command&) = nullptr;
  void (*inCount)(Emitter&, const Command&, const Counted&) = nullptr;
};

constexpr Layout Fixed(int count) { return {Args::Fixed, static_cast<std::uint8_t>(count)}; }
constexpr Layout Count16(void (*functions)(Emitter&, const Command&, const Counted&) = nullptr) {
  return {Args::Count16, 0, nullptr, functions};
}
constexpr Layout Count32(void (*functions)(Emitter&, const Command&, const Counted&)) {
  return {Args::Count32, 0, nullptr, functions};
}
constexpr Layout kData{Args::Data};
// A command's own function, from its first byte or, for a function, inside the count.
constexpr Layout Own(Step (*parse)(Emitter&, const Command&)) { return {Args::Own, 0, parse}; }
constexpr Layout Own(void (*parse)(Emitter&, const Command&, const Counted&)) { return {Args::Own, 0, nullptr, parse}; }

constexpr Range Between(int lo, int hi) { return Range{lo, hi}; }
constexpr Range Digits(int lo, int hi) { return Range{lo, hi, true}; }
constexpr Range ZeroOr(int lo, int hi) { return Range{lo, hi, false, true}; }

// One row, written as: its bytes, its layout, its operation and name, then what applies.
struct Row : Command {
  constexpr Row(Key k, Layout layout, Op o, const char* opName) : Command() {
    key = k;
    args = layout.args;
    count = layout.count;
    own = layout.own;
    inCount = layout.inCount;
    op = o;
    name = opName;
  }
  template <class... Names>
  constexpr Row with(Names... names) const {
    Row row = *this;
    const char* list[] = {names...};
    for (std::size_t i = 0; i < sizeof...(Names); ++i) row.params[i] = list[i];
    return row;
  }
  constexpr Row valid(Range r) const {
    Row row = *this;
    row.range = r;
    return row;
  }
  constexpr Row sets(int PrinterModel::*value, const char* label) const {
    Row row = *this;
    row.setting.value = value;
    row.setting.label = label;
    return row;
  }
  constexpr Row flag(bool PrinterModel::*target) const {
    Row row = *this;
    row.setting.flag = target;
    return row;
  }
  constexpr Row fromNextLine() const {
    Row row = *this;
    row.setting.fromNextLine = true;
    return row;
  }
  constexpr Row withNote(const char* text) const {
    Row row = *this;
    row.note = text;
    return row;
  }
};

// A command recognised by its length, so that its arguments do not print as text, whose
// effect is not modelled.
constexpr Row Ignored(Key key, int count) {
  return Row(key, Fixed(count), Op::Ignored, "ignored").withNote("not modelled");
}

constexpr Family kSymbol = Family::Symbol, kGraphics = Family::Graphics;
using M = PrinterModel;

}  // namespace vprinter::detail::rows

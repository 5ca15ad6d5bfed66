#pragma once

#include <string>

class TCell;

// The laid-out document as text, one item per line, for layout tests to
// compare with an expected text: each block with its kind, Y and height; each
// line of a text block with its X, Y, height and text; each font run with its
// start and font. Cells nested in a block (table cells) follow it, indented.
//
//   block text y=0 h=19
//     line x=0 y=0 h=19 "Some text"
//     run 0 "Times New Roman" 12 color=000000
//   block paragraph-space y=19 h=14
//
// Y values are document coordinates; X is relative to the cell's left edge.
// Characters that stand for objects show as {object} and {control}, the
// no-break space as {nbsp}; other bytes outside printable ASCII as \xNN.
std::string LayoutDump(const TCell& cell);

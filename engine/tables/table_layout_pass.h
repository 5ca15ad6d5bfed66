#pragma once

// The layout pass of the outermost table being laid out: nested tables are
// laid out within it, and a cell measured in the pass at the same width keeps
// its height for the rest of it. The document holds one, so that two
// documents laid out in one process never share it.
struct TableLayoutPass {
    // How many tables are being laid out inside each other right now.
    int Depth = 0;
    // Counts the passes; a cell records the number it was measured in.
    unsigned Number = 0;
    // How many cell measurements are running inside each other: a table laid
    // out while its cell is only measured needs its height, not its cells
    // placed, since the cell is laid out again where it goes.
    int Measuring = 0;
};

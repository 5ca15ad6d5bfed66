#pragma once

#include <string>
#include <vector>

// What the print dialog offers and what the user has chosen in it, apart
// from its widgets: the printer object's printers (the system's and the one
// that prints to a file), the one chosen, and for printing to a file, the
// file the user named. Nothing reaches the printer object before Apply.
class TPrintChoice {
  public:
    // The printer object's printers, its current one and its file.
    static TPrintChoice FromPrinter();

    // The printers by their names in the printer object.
    std::vector<std::string> Printers;
    // The one chosen; -1 when there is none.
    int Index = -1;
    // The file a print to file writes: only ever one the user named.
    std::string FileName;

    // The name the dialog shows for printer i ("Print to file (PDF)" for the
    // printer that writes a file).
    std::string Caption(int i) const;
    // The chosen printer writes a file.
    bool ToFile() const;
    // A printer is chosen, and when it writes a file, that file is named.
    bool CanPrint() const;
    // Asks the user for the file through the save dialog, starting at the
    // name given so far; true when one was named (and is now FileName).
    bool Browse();
    // Makes the choice the printer object's: its current printer and, when
    // printing to a file, the file (as an absolute path).
    void Apply() const;
};

#pragma once

#include <string>

// Text is bytes in an ANSI code page. Fonts name their code page by a GDI
// character set; Unicode (UTF-8) appears only at the boundary to Qt and the system.
//
// String and character literals in the sources hold ASCII only. A letter
// beyond ASCII in one of the program's own texts (the German messages) is
// written as the \x escape of its windows-1252 byte ("ung\xFCltig"), so the
// text is ANSI at run time whatever encoding an editor saves the file in; a
// literal that stands for Unicode (UTF-8, in tests of the conversion) writes
// it as a \u escape. A test checks every source file for this.

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int EASTEUROPE_CHARSET = 238;
constexpr int RUSSIAN_CHARSET = 204;
constexpr int GREEK_CHARSET = 161;
constexpr int TURKISH_CHARSET = 162;
constexpr int BALTIC_CHARSET = 186;

// The Windows code page of a character set: 0 and 1 give 1252, 161 1253,
// 238 1250, 204 1251, 162 1254, 186 1257; others 1252.
int CodePageOfCharset(int charset);

// Converts bytes of the charset's code page to UTF-8 and back. A byte the code
// page does not define becomes U+FFFD; a character it cannot hold becomes "?".
std::string AnsiToUtf8(const std::string& text, int charset = ANSI_CHARSET);
std::string Utf8ToAnsi(const std::string& text, int charset = ANSI_CHARSET);

// Upper and lower case of every letter of the code page (not only a to z).
std::string AnsiUpperCase(const std::string& s, int charset = ANSI_CHARSET);
std::string AnsiLowerCase(const std::string& s, int charset = ANSI_CHARSET);
// Ignores case, and orders by base letter first, so that accented letters sort
// beside their base letter ("Apfel" < "\xC4pfel" < "Arm" in 1252) rather than
// after "Z"; letters of the same base are then told apart by their accent, so
// the answer is 0 only for the same text in another case. Answers -1, 0 or 1.
int AnsiCompareText(const std::string& a, const std::string& b, int charset = ANSI_CHARSET);
bool AnsiSameText(const std::string& a, const std::string& b, int charset = ANSI_CHARSET);

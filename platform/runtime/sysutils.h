#pragma once

#include <cstdint>
#include <string>

// Integer and string helpers of the runtime, with the platform's semantics.

// a * b / c computed in 64 bits and rounded half away from zero; a divisor of 0 gives -1.
int MulDiv(int a, int b, int c);

// Rounds halves to even, as the runtime's Round does.
int64_t Round(double value);
int64_t Trunc(double value);

std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);
// Decimal with optional sign and blanks around it; a "$" prefix reads hexadecimal.
// Raises EConvertError when the text is no whole number in range.
int StrToInt(const std::string& s);
int StrToIntDef(const std::string& s, int defaultValue);
// The same test without an exception: true and value set on success.
bool TryStrToInt(const std::string& s, int& value);

// Case handling of the ASCII letters only (the runtime's UpperCase/LowerCase).
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
int CompareText(const std::string& a, const std::string& b);
bool SameText(const std::string& a, const std::string& b);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(char c);
// Percent escapes ("%" and two hexadecimal digits) decoded once, left to
// right: what an escape gives is not read again. A "%" without two digits
// after it stays as written, and so does "%00" (a NUL would cut the text
// short wherever it is handed on). In a path "+" is a plus sign.
std::string PercentDecodedPath(const std::string& s);
// The same for the names and values of a query, where "+" stands for a blank.
std::string PercentDecodedQuery(const std::string& s);

// Removes characters with codes up to 32 from the ends.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);

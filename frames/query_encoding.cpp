/*
 * Builds the query text of a form: BuildQuery trims each field's name, and EncodeQueryText then
 * escapes the whole line.
 */
#include "frames/query_encoding.h"

#include "engine/parse/string_utils.h"

namespace {

// "=" stays, so a name and its value can be encoded in one pass. "&" does not, so one inside a
// value becomes "%26" and cannot pass for the joint between fields.
bool StaysAsItIs(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' ||
           c == '-' || c == '.' || c == '=' || c == '@' || c == '_';
}

}  // namespace

std::string EncodeQueryText(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // A plain char may be negative, which would index outside the hex table.
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += '+';
        } else if (StaysAsItIs(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string BuildQuery(const TStrings& results) {
    std::string query;
    for (int i = 0; i < results.Count(); ++i) {
        const std::string& line = results[i];
        // What the user typed is sent as typed, blanks at either end as well.
        const size_t eq = line.find('=');
        // " a b = x " becomes "a b= x " here and "a+b=+x+" once encoded.
        const std::string field = eq == std::string::npos
                                      ? TrimBlanks(line)
                                      : TrimBlanks(line.substr(0, eq)) + line.substr(eq);
        if (i > 0) query += '&';
        query += EncodeQueryText(field);
    }
    return query;
}

// Which installed family a font name stands for. Pages name faces freely
// (thousands of distinct names on one page), so a name is matched against
// the list of installed families, read once, and not through the font
// system's fallback search, which costs a sort of every installed font per
// name. That search is asked only for the few names whose answer it alone
// knows: the generic names, installed families written otherwise than the
// list writes them, and a fixed set of other systems' usual faces; its
// answers are kept by name.

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/graphics/font.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/sysutils.h"

namespace {

struct FamilyChoice {
    const char* name;
    const char* first;
    const char* fallback;
};

// Metric-compatible families first, so that pages break lines where their
// authors saw them break.
constexpr FamilyChoice KnownFamilies[] = {
    {"times new roman", "Liberation Serif", "DejaVu Serif"},
    {"times", "Liberation Serif", "DejaVu Serif"},
    {"arial", "Liberation Sans", "DejaVu Sans"},
    {"helvetica", "Liberation Sans", "DejaVu Sans"},
    {"ms sans serif", "Liberation Sans", "DejaVu Sans"},
    {"courier new", "Liberation Mono", "DejaVu Sans Mono"},
    {"courier", "Liberation Mono", "DejaVu Sans Mono"},
    {"tahoma", "DejaVu Sans", "Liberation Sans"},
    {"verdana", "DejaVu Sans", "Liberation Sans"},
};

// Names of a kind of face rather than of a family, as keys (see Key); the
// font system picks the family for each. Qt lists "Serif", "Sans Serif" and
// "Monospace" as families of its own, which in a list of faces stand for
// no family.
const std::unordered_set<std::string>& GenericKeys() {
    static const std::unordered_set<std::string> keys = {
        "serif",   "sans-serif", "sansserif", "sans", "monospace", "mono",
        "cursive", "fantasy",    "system-ui", "math", "emoji"};
    return keys;
}

// A name folded to one case, as Qt compares families; ASCII without a detour.
std::string Folded(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromStdString(name).toCaseFolded().toStdString();
    return LowerCase(name);
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A name without the blanks and quotes around it, as a list of faces or a
// style sheet may write it.
std::string_view Cleaned(std::string_view name) {
    while (!name.empty() && (IsBlank(name.front()) || name.front() == '"' || name.front() == '\''))
        name.remove_prefix(1);
    while (!name.empty() && (IsBlank(name.back()) || name.back() == '"' || name.back() == '\''))
        name.remove_suffix(1);
    return name;
}

// What the font system compares family names by: case and blanks aside,
// quotes and the foundry in brackets off.
std::string Key(std::string_view name) {
    name = Cleaned(name);
    if (const auto bracket = name.find('['); bracket != std::string_view::npos && bracket > 0)
        name = Cleaned(name.substr(0, bracket));
    std::string key;
    for (char c : Folded(std::string(name)))
        if (!IsBlank(c)) key += c;
    return key;
}

// Names that are no installed family but for which the font system has a
// rule of its own: the usual faces of other systems, each with a family of
// like metrics or of its kind (Georgia a serif face, Consolas a fixed-pitch
// one, Palatino its look-alike). These, too, are asked of the font system,
// as few as they are; every other unknown name takes the default family.
// The faces the table above names are not among them: a list of faces
// keeps passing over those.
const std::unordered_set<std::string>& AliasedKeys() {
    static const std::unordered_set<std::string> keys = [] {
        static const char* const names[] = {
            "Albany",
            "Albany AMT",
            "Andale Mono",
            "Arial Narrow",
            "Arimo",
            "Avant Garde",
            "Bauhaus Std",
            "Bitstream Vera Sans Mono",
            "Bitstream Vera Serif",
            "Bookman",
            "Bookman Old Style",
            "Bookman URW",
            "C059",
            "Caladea",
            "Cambria",
            "Century SchoolBook URW",
            "Century Schoolbook",
            "Century Schoolbook L",
            "Chancery URW",
            "Comic Sans MS",
            "Consolas",
            "Constantia",
            "Cooper Std",
            "Copperplate Gothic Std",
            "Courier Std",
            "Cousine",
            "Cumberland",
            "Cumberland AMT",
            "D050000L",
            "DejaVu Sans Mono",
            "DejaVu Serif",
            "Dingbats",
            "Elephant",
            "Fixedsys",
            "Garamond",
            "Gelasio",
            "Georgia",
            "Helvetica Narrow",
            "ITC Avant Garde Gothic",
            "ITC Bookman",
            "ITC Zapf Chancery",
            "ITC Zapf Chancery Std",
            "ITC Zapf Dingbats",
            "ITC Zapf Dingbats Std",
            "Impact",
            "Inconsolata",
            "Liberation Mono",
            "Liberation Sans",
            "Liberation Sans Narrow",
            "Liberation Serif",
            "Luxi Mono",
            "Luxi Serif",
            "MS Serif",
            "New Century Schoolbook",
            "Nimbus Mono",
            "Nimbus Mono L",
            "Nimbus Mono PS",
            "Nimbus Roman",
            "Nimbus Roman No9 L",
            "Nimbus Sans",
            "Nimbus Sans L",
            "Nimbus Sans Narrow",
            "Noto Sans Mono",
            "P052",
            "Palatino",
            "Palatino Linotype",
            "Palladio URW",
            "Standard Symbols L",
            "Standard Symbols PS",
            "Symbol",
            "Symbol Neu for Powerline",
            "SymbolNeu",
            "TeX Gyre Adventor",
            "TeX Gyre Bonum",
            "TeX Gyre Chorus",
            "TeX Gyre Cursor",
            "TeX Gyre Heros",
            "TeX Gyre Heros Cn",
            "TeX Gyre Pagella",
            "TeX Gyre Schola",
            "TeX Gyre Termes",
            "Terminal",
            "Tex Gyre Pagella",
            "Tex Gyre Schola",
            "Thorndale",
            "Thorndale AMT",
            "Tinos",
            "URW Bookman",
            "URW Bookman L",
            "URW Chancery L",
            "URW Gothic",
            "URW Gothic L",
            "URW Palladio L",
            "Z003",
            "Zapf Chancery",
            "Zapf Dingbats",
            "Zapfino",
        };
        std::unordered_set<std::string> k;
        for (const char* name : names) k.insert(Key(name));
        return k;
    }();
    return keys;
}

// The installed families, asked of the font system once for the process
// (the first name to resolve asks).
class InstalledFamilies {
  public:
    static const InstalledFamilies& Get() {
        static const InstalledFamilies families;
        return families;
    }
    // The family as listed, for a name that equals it but for case; nullptr
    // where none does.
    const std::string* Listed(const std::string& name) const {
        auto it = listed_.find(Folded(name));
        return it == listed_.end() ? nullptr : &it->second;
    }
    // Whether a listed family has the key.
    bool HasKey(const std::string& key) const { return keys_.count(key) != 0; }

  private:
    InstalledFamilies() {
        for (const QString& family : QFontDatabase::families()) {
            const std::string name = family.toStdString();
            listed_.emplace(Folded(name), name);
            keys_.insert(Key(name));
        }
    }
    std::unordered_map<std::string, std::string> listed_;
    std::unordered_set<std::string> keys_;
};

// The font system's own answer for a name, asked once a key: names of one
// key are one family to it. Only generic names and installed families come
// here, so the answers kept are as few as those.
std::string AskFontSystem(const std::string& name, const std::string& key) {
    static std::unordered_map<std::string, std::string> answers;
    auto it = answers.find(key);
    if (it != answers.end()) return it->second;
    const std::string family =
        QFontInfo(QFont(QString::fromStdString(name))).family().toStdString();
    answers.emplace(key, family);
    return family;
}

// The family of a name that no installed family has: the font system gives
// every such name the family of its default kind of face.
std::string DefaultFamily() {
    return AskFontSystem("sans-serif", "sans-serif");
}

std::string MatchOneName(const std::string& name) {
    const InstalledFamilies& installed = InstalledFamilies::Get();
    const std::string lower = LowerCase(std::string(Cleaned(name)));
    for (const FamilyChoice& c : KnownFamilies) {
        if (lower != c.name) continue;
        if (installed.Listed(c.first)) return c.first;
        if (installed.Listed(c.fallback)) return c.fallback;
        break;
    }
    if (installed.Listed(name)) return name;
    const std::string key = Key(name);
    if (GenericKeys().count(key) != 0 || installed.HasKey(key) || AliasedKeys().count(key) != 0)
        return AskFontSystem(name, key);
    return DefaultFamily();
}

// A list of faces: the first that is an installed family, else what the
// first matches.
std::string MatchList(const std::string& names) {
    const InstalledFamilies& installed = InstalledFamilies::Get();
    std::string first;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        const std::string name(Cleaned(std::string_view(names).substr(start, end - start)));
        start = end + 1;
        if (name.empty()) continue;
        if (first.empty()) first = name;
        const std::string key = Key(name);
        if (GenericKeys().count(key) == 0 &&
            (installed.HasKey(key) || AliasedKeys().count(key) != 0))
            return AskFontSystem(name, key);
    }
    return first.empty() ? DefaultFamily() : MatchOneName(first);
}

// Resolved names are kept up to a bound: past it the whole store is dropped
// and filled again, as resolving a name again costs little.
constexpr size_t MaxResolvedNames = 4096;

}  // namespace

std::string ResolveFontFamily(const std::string& name) {
    EnsureGuiApplication();
    static std::unordered_map<std::string, std::string> resolved;
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    std::string family = name.find(',') != std::string::npos ? MatchList(name) : MatchOneName(name);
    if (resolved.size() >= MaxResolvedNames) resolved.clear();
    resolved.emplace(name, family);
    return family;
}

#include "frames/url_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/url_file_name.h"

namespace {

std::string Split(const std::string& url) {
    std::string protocol = "x", user = "x", password = "x", host = "x", port = "x", path = "x";
    SplitURL(url, protocol, user, password, host, port, path);
    return "proto=" + protocol + " user=" + user + " pass=" + password + " host=" + host +
           " port=" + port + " path=" + path;
}

std::string Bool(bool b) {
    return b ? "true" : "false";
}
std::string Num(int n) {
    return std::to_string(n);
}

struct UrlCase {
    std::string call;
    std::string got;
    std::string want;
};

// Every helper's rules and edge cases in one list; the call text names the
// case in a failure.
std::vector<UrlCase> Cases() {
    return {
        {"GetURLBase(proto://host)", GetURLBase("proto://host"), "proto://host/"},
        {"GetURLBase(dir/page)", GetURLBase("proto://host/dir/page.htm"), "proto://host/dir/"},
        {"GetURLBase(blanks)", GetURLBase(" proto://host/dir/ "), "proto://host/dir/"},
        {"GetURLBase(drive)", GetURLBase("file:///C|/lex/a.htm"), "file:///C|/lex/"},
        {"GetURLBase(posix file)", GetURLBase("file:///home/a/b.htm"), "file:///home/a/"},
        {"GetURLBase(page.htm)", GetURLBase("page.htm"), "page.htm/"},
        {"GetURLBase(/abc)", GetURLBase("/abc"), "/abc/"},
        {"GetURLBase(slash in query)", GetURLBase("proto://h/d/p.cgi?x=a/b"),
         "proto://h/d/p.cgi?x=a/"},
        {"GetURLBase(empty)", GetURLBase(""), "/"},

        {"CombineURL(dir/, a)", CombineURL("proto://host/dir/", "a.htm"), "proto://host/dir/a.htm"},
        {"CombineURL(dir/, /a)", CombineURL("proto://host/dir/", "/a.htm"), "proto://host/a.htm"},
        {"CombineURL(dir, a)", CombineURL("proto://host/dir", "a.htm"), "proto://host/dir/a.htm"},
        {"CombineURL(host, /a)", CombineURL("proto://host", "/a.htm"), "proto://host/a.htm"},
        {"CombineURL(../)", CombineURL("proto://host/a/b/", "../c.htm"), "proto://host/a/c.htm"},
        {"CombineURL(../../ at root)", CombineURL("proto://host/a/", "../../c.htm"),
         "proto://host/c.htm"},
        {"CombineURL(/../x)", CombineURL("proto://host/a/b/", "/../x"), "proto://host/x"},
        {"CombineURL(./)", CombineURL("proto://host/a/b/", "./c.htm"), "proto://host/a/b/c.htm"},
        {"CombineURL(drive, b)", CombineURL("file:///C|/lex/", "b.htm"), "file:///C|/lex/b.htm"},
        {"CombineURL(drive, /b)", CombineURL("file:///C|/lex/", "/b.htm"), "file:///b.htm"},
        {"CombineURL(posix, b)", CombineURL("file:///home/a/", "b.htm"), "file:///home/a/b.htm"},
        {"CombineURL(posix, ../c)", CombineURL("file:///home/a/", "../c/d.htm"),
         "file:///home/c/d.htm"},
        {"CombineURL(posix above root)", CombineURL("file:///lex/", "../../etc/passwd"),
         "file:///etc/passwd"},
        {"CombineURL(dir/sub/, /x)", CombineURL("dir/sub/", "/x.htm"), "dir/x.htm"},
        {"CombineURL(name, x)", CombineURL("name", "x.htm"), "name/x.htm"},
        {"CombineURL(blank relative)", CombineURL("proto://h/d/", "  a.htm "), "proto://h/d/a.htm"},
        // A segment escaped to "." or ".." is one; it climbs no higher than the root.
        {"CombineURL(%2e%2e)", CombineURL("proto://host/a/", "%2e%2e/%2E%2E/c.htm"),
         "proto://host/c.htm"},
        {"CombineURL(.%2e and %2e)", CombineURL("proto://host/a/b/", ".%2E/%2e/c.htm"),
         "proto://host/a/c.htm"},
        // Every other escape stays as written: decoded once more it would name
        // another resource, a folder or a query.
        {"CombineURL(%2F and %20 kept)", CombineURL("http://h/d/", "a%2Fb%20c.htm"),
         "http://h/d/a%2Fb%20c.htm"},
        {"CombineURL(%3F kept)", CombineURL("http://h/d/", "a%3Fq=1.htm"),
         "http://h/d/a%3Fq=1.htm"},
        {"CombineURL(%252e%252e kept)", CombineURL("file:///lex/", "%252e%252e/x"),
         "file:///lex/%252e%252e/x"},
        {"CombineURL(..%2f.. kept)", CombineURL("file:///lex/d/", "..%2f..%2fx"),
         "file:///lex/d/..%2f..%2fx"},
        // A backslash is a character of the segment, not a separator.
        {"CombineURL(..\\.. kept)", CombineURL("proto://h/d/", "..\\x.htm"),
         "proto://h/d/..\\x.htm"},
        {"CombineURL(other escapes kept)", CombineURL("proto://h/", "a%20b/c%2e.htm?q=%2e%2e"),
         "proto://h/a%20b/c%2e.htm?q=%2e%2e"},

        {"NormalizeURL(host)", NormalizeURL("host"), "http://host/"},
        {"NormalizeURL(blanks)", NormalizeURL("  host/dir "), "http://host/dir"},
        {"NormalizeURL(/./)", NormalizeURL("http://h/a/./b.htm"), "http://h/a/b.htm"},
        {"NormalizeURL(res)", NormalizeURL("res:///circle3.gif"), "res:///circle3.gif"},
        {"NormalizeURL(no ..)", NormalizeURL("http://H/a/../b"), "http://H/a/../b"},

        {"IsFullURL(MailTo:)", Bool(IsFullURL("MailTo:x")), "true"},
        {"IsFullURL(/dir/a.htm)", Bool(IsFullURL("/dir/a.htm")), "false"},
        {"IsFullURL(proto://)", Bool(IsFullURL("zip://a.zip/b.htm")), "true"},
        {"IsFullURL(:// in query)", Bool(IsFullURL("a.htm?u=http://x/")), "false"},
        {"IsFullURL(mailto: in query)", Bool(IsFullURL("a.cgi?to=mailto:x")), "false"},

        {"ExtractProtocol(HTTP)", ExtractProtocol("HTTP://x/"), "http"},
        {"ExtractProtocol(res)", ExtractProtocol("res:///circle3.gif"), "res"},
        {"ExtractProtocol(C:\\x)", ExtractProtocol("C:\\x.htm"), ""},
        {"ExtractProtocol(query)", ExtractProtocol("x?u=proto://y"), ""},
        {"ExtractProtocol(file)", ExtractProtocol("file:///home/a/b.htm"), "file"},

        {"ExtractURLExtension(jpeg)", ExtractURLExtension("proto://h/a.jpeg"), "jpeg"},
        {"ExtractURLExtension(query)", ExtractURLExtension("proto://h/a.html?x=1"), "html"},
        {"ExtractURLExtension(long)", ExtractURLExtension("proto://h/a.longext"), ""},
        {"ExtractURLExtension(a.b/)", ExtractURLExtension("proto://h/a.b/"), "b/"},
        {"ExtractURLExtension(?x)", ExtractURLExtension("?x"), ""},
        {"ExtractURLExtension(five)", ExtractURLExtension("a.abcde"), "abcde"},
        {"ExtractURLExtension(case)", ExtractURLExtension("A.HTM"), "HTM"},

        {"ExtractURLFileName(a.zip)", ExtractURLFileName("proto://h/d/a.zip"), "a.zip"},
        {"ExtractURLFileName(dir/)", ExtractURLFileName("proto://h/d/"), ""},
        {"ExtractURLFileName(noslash)", ExtractURLFileName("noslash"), "noslash"},
        {"ExtractURLFileName(255)", Num(ExtractURLFileName("h/" + std::string(300, 'n')).size()),
         "255"},

        {"PosOfNth(1)", Num(PosOfNth(":", "a:b:c", 1)), "2"},
        {"PosOfNth(2)", Num(PosOfNth(":", "a:b:c", 2)), "4"},
        {"PosOfNth(3)", Num(PosOfNth(":", "a:b:c", 3)), "6"},
        {"PosOfNth(-1)", Num(PosOfNth(":", "a:b:c", -1)), "4"},
        {"PosOfNth(-2)", Num(PosOfNth(":", "a:b:c", -2)), "2"},
        {"PosOfNth(-3)", Num(PosOfNth(":", "a:b:c", -3)), "0"},
        {"PosOfNth(0)", Num(PosOfNth(":", "a:b:c", 0)), "0"},
        {"PosOfNth(overlapping)", Num(PosOfNth("aa", "aaaa", 3)), "3"},
        {"PosOfNth(overlapping right)", Num(PosOfNth("aa", "aaaa", -3)), "1"},
        {"PosOfNth(empty S)", Num(PosOfNth("/", "", -1)), "0"},

        {"SplitURL(full)", Split("http://me:secret@www.h.de:8080/d/p.cgi?q=1"),
         "proto=http user=me pass=secret host=www.h.de port=8080 path=/d/p.cgi?q=1"},
        {"SplitURL(host)", Split("http://host"), "proto=http user= pass= host=host port= path="},
        {"SplitURL(/dir)", Split("/dir/x.htm"),
         "proto=http user= pass= host= port= path=/dir/x.htm"},
        {"SplitURL(//host)", Split("//host/x"), "proto=http user= pass= host= port= path=/host/x"},
        {"SplitURL(http:x)", Split("http:x.htm"), "proto=http user= pass= host= port= path=x.htm"},
        {"SplitURL(host:81)", Split("host:81"), "proto= user= pass= host=host port=81 path="},
        {"SplitURL(no scheme)", Split("me:pw@host/x"),
         "proto= user=me pass=pw host=host port= path=/x"},
        {"SplitURL(res)", Split("res:///circle3.gif"),
         "proto=res user= pass= host= port= path=/circle3.gif"},
        {"SplitURL(drive)", Split("file:///C|/lex/a.htm"),
         "proto=file user= pass= host= port= path=/C|/lex/a.htm"},
        {"SplitURL(posix)", Split("file:///home/a/b.htm"),
         "proto=file user= pass= host= port= path=/home/a/b.htm"},
        {"SplitURL(empty)", Split(""), "proto= user= pass= host= port= path="},
        {"SplitURL(mailto)", Split("mailto:a@b.de"),
         "proto=mailto user=a pass= host=b.de port= path="},
        // An "@" in the query or fragment never names the host.
        {"SplitURL(@ in query)", Split("http://good?@evil/"),
         "proto=http user= pass= host=good port= path=?@evil/"},
        {"SplitURL(@ in fragment)", Split("http://good#@evil/"),
         "proto=http user= pass= host=good port= path=#@evil/"},
        {"SplitURL(user no pass)", Split("ftp://me@h/"),
         "proto=ftp user=me pass= host=h port= path=/"},

        {"FileNameToURLPath(drive)", FileNameToURLPath("C:\\Lexikon\\a.htm"), "C|/Lexikon/a.htm"},
        {"FileNameToURLPath(posix)", "file:///" + FileNameToURLPath("/home/a/b.htm"),
         "file:///home/a/b.htm"},
        {"FileNameToURLPath(relative)", FileNameToURLPath("img\\a.gif"), "img/a.gif"},
        // Back from URL to file name, through the engine's own conversion.
        {"UrlToFileName(posix)", UrlToFileName("file:///home/a/b.htm"), "/home/a/b.htm"},
        {"UrlToFileName(round trip)",
         UrlToFileName("file:///" + FileNameToURLPath("/home/a b/c.htm")), "/home/a b/c.htm"},
        {"UrlToFileName(combined)",
         UrlToFileName(CombineURL(GetURLBase("file:///home/a/b.htm"), "c.htm")), "/home/a/c.htm"},
    };
}

TEST(UrlHelpers, EveryCaseOfTheTable) {
    for (const UrlCase& c : Cases()) EXPECT_EQ(c.got, c.want) << c.call;
}

}  // namespace

// The cookie list: domain keys, storing Set-Cookie values, the Cookie line for
// a URL, and Cookies.txt read once at start and never written.

#include "fetch/cookie_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_temp.h"

namespace {

class CookieListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = UniqueTempPath(
            "cookies-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

// The key a host's cookie is stored under (empty: no key).
std::string KeyOf(const std::string& host) {
    TCookieList list("");
    list.AddSetCookie("http://" + host + "/", "k=1;");
    if (list.Count() == 0) return {};
    const std::string e = list.Entries()[0];
    return e.substr(0, e.find(' '));
}

struct KeyCase {
    std::string host, key;
};

class CookieKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CookieKeyTest, DomainKeyOfHost) {
    EXPECT_EQ(KeyOf(GetParam().host), GetParam().key) << GetParam().host;
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieKeyTest,
                         ::testing::Values(KeyCase{"example.com", ".example.com"},
                                           KeyCase{"a.example.com", ".example.com"},
                                           KeyCase{"b.a.example.com", ".example.com"},
                                           KeyCase{"A.EXAMPLE.COM", ".example.com"},
                                           KeyCase{"localhost", ""}, KeyCase{"example.de", ""},
                                           KeyCase{"a.example.de", ".a.example.de"},
                                           KeyCase{"b.a.example.de", ".a.example.de"},
                                           KeyCase{"a.example.co.uk", ".example.co.uk"},
                                           KeyCase{"a.b.example.org", ".example.org"},
                                           // An address is a host of its own, not a domain.
                                           KeyCase{"10.0.0.1", ".10.0.0.1"},
                                           KeyCase{"192.0.0.1", ".192.0.0.1"}));

struct SetCookieCase {
    const char* name;
    std::string host, value, entry;  // an empty entry: dropped
};

class SetCookieTest : public ::testing::TestWithParam<SetCookieCase> {};

TEST_P(SetCookieTest, StoresOrDrops) {
    const SetCookieCase& c = GetParam();
    TCookieList list("");
    list.AddSetCookie("http://" + c.host + "/page.htm", c.value);
    if (c.entry.empty()) {
        EXPECT_EQ(list.Count(), 0u);
    } else {
        EXPECT_EQ(list.Entries(), std::vector<std::string>{c.entry});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetCookieTest,
    ::testing::Values(
        SetCookieCase{"Plain", "a.example.com", "id=7; path=/", ".example.com id=7;"},
        SetCookieCase{"DomainOfTheHost", "a.example.com", "id=7; domain=.example.com; path=/",
                      ".example.com id=7;"},
        SetCookieCase{"DomainWithOneDot", "a.example.com", "id=7; domain=.com", ""},
        SetCookieCase{"DomainOfAnotherHost", "a.example.com", "id=7; domain=.other.com", ""},
        SetCookieCase{"DomainInOtherCaseIsNotRead", "a.example.com", "id=7; Domain=.other.com",
                      ".example.com id=7;"},
        SetCookieCase{"ThreeDotDomain", "x.a.example.de", "s=1; domain=.a.example.de",
                      ".a.example.de s=1;"},
        SetCookieCase{"BlanksAroundAreTrimmed", "a.example.com", "  id=7; path=/  ",
                      ".example.com id=7;"},
        SetCookieCase{"HostWithoutKey", "localhost", "id=7;", ""},
        // An address may not hand its cookie to the addresses sharing its tail.
        SetCookieCase{"AddressWithWiderDomain", "10.0.0.1", "id=7; domain=.0.0.1", ""},
        SetCookieCase{"AddressWithItsOwnDomain", "10.0.0.1", "id=7; domain=10.0.0.1",
                      ".10.0.0.1 id=7;"},
        SetCookieCase{"WithoutSemicolon", "a.example.com", "id=7", ".example.com "},
        // A control character would make every request of the domain unsendable.
        SetCookieCase{"Tab", "a.example.com", "t=b\tc;", ""},
        SetCookieCase{"ControlByte", "a.example.com",
                      "t=b\x01"
                      "c;",
                      ""},
        SetCookieCase{"Delete", "a.example.com", "t=b\x7f;", ""},
        SetCookieCase{"ControlInAnAttribute", "a.example.com", "t=b; path=/\x01x", ""},
        SetCookieCase{"AtTheLimit", "a.example.com",
                      "big=" + std::string(TCookieList::MaxEntrySize - 18, 'x') + ";",
                      ".example.com big=" + std::string(TCookieList::MaxEntrySize - 18, 'x') + ";"},
        SetCookieCase{"TooLarge", "a.example.com",
                      "big=" + std::string(TCookieList::MaxEntrySize, 'x') + ";", ""},
        // A domain is matched on whole labels, and the cookie goes under the
        // key the host's own requests read.
        SetCookieCase{"DomainOnlyEndingLikeTheHost", "xa.example.co.uk",
                      "id=7; domain=a.example.co.uk", ""},
        SetCookieCase{"DomainNarrowerThanTheKey", "x.a.example.com", "id=7; domain=.a.example.com",
                      ".example.com id=7;"},
        SetCookieCase{"DomainWithoutItsDot", "a.example.com", "id=7; domain=example.com",
                      ".example.com id=7;"},
        SetCookieCase{"DomainWiderThanTheKey", "b.a.example.de", "id=7; domain=.example.de", ""},
        SetCookieCase{"DomainOfAChild", "a.example.com", "id=7; domain=.b.a.example.com", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CookieList, CookiesForURLJoinTheEntriesOfTheKey) {
    TCookieList list("");
    list.AddSetCookie("http://a.example.com/", "id=7; path=/");
    list.AddSetCookie("http://b.example.com/x/", "lang=de; path=/");
    list.AddSetCookie("http://example.com.au/", "s=1;");
    EXPECT_EQ(list.CookiesForURL("http://a.example.com/page.htm"), "id=7; lang=de;");
    EXPECT_EQ(list.CookiesForURL("http://WWW.Example.COM:8080/"), "id=7; lang=de;");
    // The key must be followed by a blank: .example.com.au is another key.
    EXPECT_EQ(list.CookiesForURL("http://example.com/"), "id=7; lang=de;");
    EXPECT_EQ(list.CookiesForURL("http://example.com.au/"), "s=1;");
    EXPECT_EQ(list.CookiesForURL("http://localhost/"), "");
    EXPECT_EQ(list.CookiesForURL("http://other.org/"), "");
}

TEST(CookieList, AnEntryFollowedByNoBlankDoesNotMatch) {
    TCookieList list("");
    list.AddLine(".example.com.au s=1;");
    EXPECT_EQ(list.CookiesForURL("http://example.com/"), "");
}

TEST(CookieList, AddressesShareNoCookies) {
    TCookieList list("");
    list.AddSetCookie("http://10.0.0.1/", "id=7;");
    EXPECT_EQ(list.CookiesForURL("http://10.0.0.1/"), "id=7;");
    EXPECT_EQ(list.CookiesForURL("http://192.0.0.1/"), "");
    EXPECT_EQ(list.CookiesForURL("http://127.0.0.1/"), "");
}

TEST(CookieList, ACookieSetAgainReplacesItsOldValue) {
    TCookieList list("");
    list.AddSetCookie("http://a.example.com/", "id=7; path=/");
    list.AddSetCookie("http://a.example.com/", "lang=de;");
    list.AddSetCookie("http://a.example.com/", "id=8; path=/");
    EXPECT_EQ(list.CookiesForURL("http://a.example.com/"), "id=8; lang=de;");
    // A name that only begins like another stays apart.
    list.AddSetCookie("http://a.example.com/", "i=1;");
    EXPECT_EQ(list.CookiesForURL("http://a.example.com/"), "i=1; id=8; lang=de;");
    // The same cookie once more changes nothing.
    list.AddSetCookie("http://a.example.com/", "i=1;");
    EXPECT_EQ(list.Count(), 3u);
}

// A subdomain's cookie with its parent's domain goes under the parent's key
// only when the two share it; the domain never moves a cookie to a key that
// other hosts read.
TEST(CookieList, ADomainNeverReachesAnotherKey) {
    TCookieList list("");
    list.AddSetCookie("http://shop.a.example.de/", "s=1; domain=.a.example.de");
    list.AddSetCookie("http://x.a.b.example.com/", "n=1; domain=.a.b.example.com");
    EXPECT_EQ(list.CookiesForURL("http://a.example.de/"), "s=1;");
    EXPECT_EQ(list.CookiesForURL("http://b.example.de/"), "");
    EXPECT_EQ(list.CookiesForURL("http://x.a.b.example.com/"), "n=1;");
    EXPECT_EQ(list.Entries(),
              (std::vector<std::string>{".a.example.de s=1;", ".example.com n=1;"}));
}

TEST(CookieList, ABadCookieLeavesTheOthersOfItsDomain) {
    TCookieList list("");
    list.AddSetCookie("http://a.example.com/", "id=7;");
    list.AddSetCookie("http://a.example.com/", "t=b\tc;");
    list.AddSetCookie("http://a.example.com/", "id=\x01;");
    EXPECT_EQ(list.CookiesForURL("http://a.example.com/"), "id=7;");
}

// Beyond a key's share or the whole list's the oldest entry goes.
TEST(CookieList, TheOldestGoesBeyondTheBounds) {
    TCookieList list("");
    const int perKey = static_cast<int>(TCookieList::MaxCookiesPerKey);
    for (int i = 0; i < perKey + 10; ++i)
        list.AddSetCookie("http://a.example.com/", "c" + std::to_string(i) + "=1;");
    EXPECT_EQ(list.Count(), TCookieList::MaxCookiesPerKey);
    const std::string line = list.CookiesForURL("http://a.example.com/");
    EXPECT_EQ(line.find("c9=1;"), std::string::npos);
    EXPECT_NE(line.find("c10=1;"), std::string::npos);
    EXPECT_NE(line.find("c" + std::to_string(perKey + 9) + "=1;"), std::string::npos);
    // A cookie set again is new again: it outlives those set after it before.
    list.AddSetCookie("http://a.example.com/", "c10=2;");
    list.AddSetCookie("http://a.example.com/", "late=1;");
    EXPECT_NE(list.CookiesForURL("http://a.example.com/").find("c10=2;"), std::string::npos);
    EXPECT_EQ(list.CookiesForURL("http://a.example.com/").find("c11=1;"), std::string::npos);

    TCookieList all("");
    const int total = static_cast<int>(TCookieList::MaxCookies);
    for (int i = 0; i < total + 5; ++i)
        all.AddSetCookie("http://h" + std::to_string(i) + ".com/", "k=" + std::to_string(i) + ";");
    EXPECT_EQ(all.Count(), TCookieList::MaxCookies);
    EXPECT_EQ(all.CookiesForURL("http://h4.com/"), "");
    EXPECT_EQ(all.CookiesForURL("http://h5.com/"), "k=5;");
    EXPECT_EQ(all.CookiesForURL("http://h" + std::to_string(total + 4) + ".com/"),
              "k=" + std::to_string(total + 4) + ";");
}

TEST(CookieList, CountDotsAndGenericDomains) {
    TCookieList list("");
    EXPECT_EQ(list.CountDots(".a.example.com"), 3);
    EXPECT_EQ(list.DotPositions[0], 11);
    EXPECT_EQ(list.DotPositions[1], 3);
    EXPECT_EQ(list.DotPositions[2], 1);
    EXPECT_EQ(list.CountDots("nodots"), 0);
    EXPECT_EQ(list.DotPositions[0], 0);
    EXPECT_TRUE(list.IsGenericDomain(".example.COM", 9));
    for (const char* tld : {"edu", "net", "org", "gov", "mil", "int"})
        EXPECT_TRUE(list.IsGenericDomain(std::string("a.") + tld, 2)) << tld;
    EXPECT_FALSE(list.IsGenericDomain("a.de", 2));
    EXPECT_FALSE(list.IsGenericDomain("a.info", 2));
    EXPECT_FALSE(list.IsGenericDomain("a.com", 1));
}

TEST_F(CookieListTest, CookiesTxtIsReadAtStartAndNeverWritten) {
    const std::string file = dir + "/Cookies.txt";
    const std::string content =
        ".example.com id=7;\n.example.com lang=de;\n.EXAMPLE.ORG upper=1;\n.example.com id=7;\n";
    std::ofstream(file, std::ios::binary) << content;
    const auto stamp = std::filesystem::last_write_time(file);
    {
        TCookieList list(dir);
        EXPECT_EQ(list.Count(), 3u);  // the repeated line once
        EXPECT_EQ(list.CookiesForURL("http://www.example.com/"), "id=7; lang=de;");
        // Keys read in upper case never match.
        EXPECT_EQ(list.CookiesForURL("http://www.example.org/"), "");
        list.AddSetCookie("http://www.example.net/", "new=1;");
        EXPECT_EQ(list.CookiesForURL("http://example.net/"), "new=1;");
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    // A list made later reads the file again, without the cookie of the run.
    TCookieList again(dir);
    EXPECT_EQ(again.CookiesForURL("http://example.net/"), "");
}

TEST_F(CookieListTest, LinesOfTheFileWithAControlCharacterOrNoKeyAreDropped) {
    std::ofstream(dir + "/Cookies.txt", std::ios::binary)
        << ".example.com id=7;\r\n.example.com t=b\tc;\r\n.example.com u=\x01;\n"
        << "nokey\n ab=1;\n\n.example.com " << std::string(TCookieList::MaxEntrySize, 'x')
        << "\n.example.com lang=de;\n";
    TCookieList list(dir);
    EXPECT_EQ(list.Entries(),
              (std::vector<std::string>{".example.com id=7;", ".example.com lang=de;"}));
    EXPECT_EQ(list.CookiesForURL("http://www.example.com/"), "id=7; lang=de;");
}

// A FIFO or a folder named Cookies.txt is not waited on: the list is empty.
TEST_F(CookieListTest, ACookieFileThatIsNoRegularFileGivesAnEmptyList) {
    ASSERT_EQ(mkfifo((dir + "/Cookies.txt").c_str(), 0600), 0);
    EXPECT_EQ(TCookieList(dir).Count(), 0u);
    std::filesystem::remove(dir + "/Cookies.txt");
    std::filesystem::create_directories(dir + "/Cookies.txt");
    EXPECT_EQ(TCookieList(dir).Count(), 0u);
}

TEST_F(CookieListTest, AMissingFileGivesAnEmptyListAndNoFile) {
    {
        TCookieList list(dir);
        EXPECT_EQ(list.Count(), 0u);
        list.AddSetCookie("http://a.example.com/", "id=7;");
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/Cookies.txt"));
}

}  // namespace

#include <gtest/gtest.h>

#include "net/HostName.h"
#include "net/IP_Address.h"
#include "net/Url.h"

namespace {

std::string Str(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

std::string QueryValue(const Url& url, const char* name) {
    String* value = url.query.Lookup(String(name));
    return value ? Str(*value) : std::string("<none>");
}

TEST(UrlParse, SplitsTextsIntoFields) {
    struct Row {
        const char* text;
        int options;
        bool ok;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        int port;
        const char* path;
        const char* fragment;
        const char* rawQuery;
    };
    const Row rows[] = {
        // No scheme, dotted first token: host, path, query; the '#' sits in the query.
        {"host.example/a/b?x=1&Y=%41#top", 0, true, "", "", "", "host.example", 0, "a/b", "", ""},
        // The usual absolute form with user, password and port.
        {"HTTP://me:pw@www.example.com:8080/p/q.html#frag", 0, true, "http", "me", "pw",
         "www.example.com", 8080, "p/q.html", "frag", ""},
        // Scheme case kept with option 4.
        {"HTTP://example.com/", Url::kKeepSchemeCase, true, "HTTP", "", "", "example.com", 0, "", "", ""},
        // host:port right after the scheme gives a port and no password.
        {"http://host:8080", 0, true, "http", "", "", "host", 8080, "", "", ""},
        // A port that is not a number, an empty one, one out of range.
        {"http://host:80a/x", 0, false, "http", "", "", "host", 0, "", "", ""},
        {"http://host:/x", 0, false, "http", "", "", "host", 0, "", "", ""},
        {"me@host.example:99x", 0, false, "", "me", "", "host.example", 0, "", "", ""},
        // A colon after the first token always ends a scheme.
        {"host.example:/x", 0, true, "host.example", "", "", "x", 0, "", "", ""},
        {"http://host:65536/", 0, false, "http", "", "", "host", 0, "", "", ""},
        // A relative text without a dot in its first token.
        {"dir/page", 0, true, "", "", "", "", 0, "dir/page", "", ""},
        // user@host without a scheme.
        {"joe@example.com", 0, true, "", "joe", "", "example.com", 0, "", "", ""},
        // mailto with angle brackets.
        {"mailto:<joe@example.com>", 0, true, "mailto", "joe", "", "example.com", 0, "", "", ""},
        // file: takes the rest as the path, every slash after the colon skipped.
        {"FILE:///C:/dir/x.txt", 0, true, "file", "", "", "", 0, "C:/dir/x.txt", "", ""},
        // The fragment comes out of the host when there is no path.
        {"http://example.com#top", 0, true, "http", "", "", "example.com", 0, "", "top", ""},
        // Raw query kept with option 1; percent-decoding of the fields unless option 2.
        {"http://ex.com/a%20b?q=1", Url::kKeepRawQuery, true, "http", "", "", "ex.com", 0, "a b", "", "q=1"},
        {"http://ex.com/a%20b", Url::kNoDecode, true, "http", "", "", "ex.com", 0, "a%20b", "", ""},
        // Surrounding white space is trimmed; an empty or blank text fails.
        {" \t http://ex.com/ \r\n", 0, true, "http", "", "", "ex.com", 0, "", "", ""},
        {" \r\n", 0, false, "", "", "", "", 0, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Url url;
        EXPECT_EQ(row.ok, url.Parse(String(row.text), row.options));
        EXPECT_EQ(row.scheme, Str(url.scheme));
        EXPECT_EQ(row.user, Str(url.user));
        EXPECT_EQ(row.password, Str(url.password));
        EXPECT_EQ(row.host, Str(url.host));
        EXPECT_EQ(row.port, url.port);
        EXPECT_EQ(row.path, Str(url.path));
        EXPECT_EQ(row.fragment, Str(url.fragment));
        EXPECT_EQ(row.rawQuery, Str(url.rawQuery));
    }
}

TEST(UrlParse, QueryParametersAreLowerCasedAndDecoded) {
    Url url;
    ASSERT_TRUE(url.Parse(String("host.example/a/b?x=1&Y=%41#top&x=2&flag&e="), Url::kKeepRawQuery));
    EXPECT_EQ("2", QueryValue(url, "x"));  // the later one wins
    EXPECT_EQ("A#top", QueryValue(url, "y"));
    EXPECT_EQ("", QueryValue(url, "flag"));
    EXPECT_EQ("", QueryValue(url, "e"));
    EXPECT_EQ("<none>", QueryValue(url, "Y"));
    EXPECT_EQ("a/b?x=1&Y=%41#top&x=2&flag&e=", Str(url.PathAndQuery()));

    // A second parse starts from an empty record.
    ASSERT_TRUE(url.Parse(String("http://other.example/"), 0));
    EXPECT_EQ(0, url.query.Count());
    EXPECT_EQ("", Str(url.PathAndQuery()));
}

TEST(HostNames, FollowTheLibraryRules) {
    struct Row {
        const char* name;
        int flags;
        bool valid;
    };
    const Row rows[] = {
        {"www.example.com", 0, true},
        {"localhost", 0, true},                          // the one-label exception
        {"LocalHost", 0, true},
        {"localhost", kHostNoLocalhost, false},
        {"abc", 0, false},                               // too short, one label
        {"ab", kHostOneLabel, true},
        {"a", kHostOneLabel, false},
        {"intranet", 0, false},
        {"intranet", kHostOneLabel, true},
        {"example.c", 0, false},                         // one-letter top label
        {"example.com1", 0, false},                      // digits in the top label
        {"-ex.com", 0, false},
        {"ex-.com", 0, false},
        {"a..b.com", 0, false},                          // empty label
        {"a_b.ex.com", 0, true},                         // '_' before the last two labels
        {"ex.a_b.com", 0, false},                        // '_' in the second-to-last label
        {"b\xC3\xBC" "cher.example", 0, true},           // high bytes pass
        {"xn--bcher-kva.example", 0, true},
        {"example.xn--p1ai", 0, true},
        {"example.xn--", 0, false},                      // 4 bytes are too few
        {"example.com.", 0, false},
        {"example.com.", kHostStripTrailingDot, true},
        {"192.168.1.20", 0, true},
        {"192.168.1.20", kHostNoDottedQuad, false},
        {"1.2.3.4x", 0, true},                           // trailing text after the fourth number
        {"1.2.3", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.valid, IsValidHostName(String(row.name), row.flags));
    }
    // 255 bytes at most, whatever the label lengths.
    EXPECT_TRUE(IsValidHostName(String(std::string(251, 'a').append(".com").c_str()), 0));
    EXPECT_FALSE(IsValidHostName(String(std::string(252, 'a').append(".com").c_str()), 0));
    EXPECT_TRUE(IsHostChar(0xE9));
    EXPECT_FALSE(IsHostChar('_'));
}

TEST(IpAddresses, ParseAndPrint) {
    struct Row {
        const char* text;
        bool whole;
        bool ok;
        const char* printed;  // the address after the call
    };
    const Row rows[] = {
        {"127.0.0.1", true, true, "127.0.0.1"},
        {"255.255.255.255", true, true, "255.255.255.255"},
        {"0.0.0.0", true, true, ""},              // the empty text for "no address"
        {"256.1.1.1", true, false, ""},
        {"1.2.3", true, false, "1.2.3.0"},
        {"1.2.3.4x", true, false, "1.2.3.4"},     // the bytes read stay set
        {"1.2.3.4x", false, true, "1.2.3.4"},
        {"1.2.300.4", false, false, "1.2.0.0"},
        {"1..2.3", false, false, "1.0.0.0"},
        {" 1.2.3.4", false, false, ""},
        {"00001.2.3.4", true, true, "1.2.3.4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        IP_Address ip(9, 9, 9, 9);
        EXPECT_EQ(row.ok, ip.Parse(row.text, row.whole));
        EXPECT_EQ(row.printed, Str(ip.ToText()));
        EXPECT_EQ(row.ok, IsDottedQuad(row.text, row.whole));
    }
    IP_Address ip;
    EXPECT_TRUE(ip.IsNone());
    ip.SetNetworkOrder(0x7F000102);
    EXPECT_EQ("127.0.1.2", Str(ip.ToText()));
    EXPECT_EQ(0x0201007Fu, ip.SocketValue());
    IP_Address same;
    same.SetSocketValue(0x0201007F);
    EXPECT_EQ(ip, same);
}

TEST(IsValidUrl, AcceptsLinksByKind) {
    struct Row {
        const char* text;
        int flags;
        bool valid;
    };
    const Row rows[] = {
        {"http://www.example.com/a?b=c", 0, true},
        {"https://example.com", 0, true},
        {"HTTP://example.com", 0, false},               // the prefix test is case-sensitive
        {"http://example.com/a b", 0, false},           // white space anywhere
        {"  http://example.com", 0, false},
        {"  http://example.com", kUrlSkipLeadingWhite, true},
        {"", 0, false},
        {"http://ex/", 0, false},                       // the host fails
        {"http://localhost:8080/x", 0, true},
        {"http://127.0.0.1/", 0, true},
        {"ftp://ftp.example.com/f", 0, true},
        {"ftp://ftp.example.com/f", kUrlNoFtp, false},
        {"www.example.com", 0, false},
        {"www.example.com", kUrlWww, true},
        {"example.com/page", kUrlAnyNoScheme, true},
        {"dir/page.html", 0, false},
        {"dir/page.html", kUrlRelative, true},
        {"user@host/x", kUrlRelative, false},
        {"gopher://example.com/", 0, false},
        {"gopher://example.com/", kUrlAnyScheme, true},
        {"mailto:joe@example.com", 0, false},
        {"mailto:joe@example.com", kUrlMailto, true},
        {"mailto:<joe@example.com>", kUrlMailto, true},
        {"mailto:joe@example.com?subject=x", kUrlMailto, true},
        {"mailto:joe", kUrlMailto, false},
        {"joe@example.com", 0, false},
        {"joe@example.com", kUrlBareEmail, true},
        {"<joe@example.com>", kUrlBareEmail, true},
        {"cid:part1@example", 0, false},
        {"cid:part1@example", kUrlCid, true},
        {"data:image/png;base64,iVBORw0KGgo=", kUrlDataImage, true},
        {"data:IMAGE/SVG+XML;BASE64,PHN2Zz4=", kUrlDataImage, true},
        {"data:image/png;base64,iVBORw0KGgo=", 0, false},
        {"data:image/bmp;base64,Qk0=", kUrlDataImage, false},
        {"data:image/png;base64,a=b", kUrlDataImage, false},
        {"file:///C:/dir/x.txt", kUrlFile, true},
        {"file:///C:/dir/x.txt", 0, false},
        {"file:///C:/dir/x?.txt", kUrlFile, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.valid, IsValidUrl(row.text, row.flags));
    }
    EXPECT_FALSE(IsValidUrl(nullptr, 0));
}

TEST(UrlStartsAt, FindsLinkBeginnings) {
    const String text("see www.example.com or /www.x.com, mailto:a@b.com and FTP://f.example a@b.com>");
    struct Row {
        int position;
        int flags;
        bool starts;
    };
    const Row rows[] = {
        {4, 0, false},
        {4, kUrlWww, true},
        {24, kUrlWww, false},  // "www." right after '/'
        {35, 0, false},
        {35, kUrlMailto, true},
        {54, 0, true},         // any case
        {54, kUrlNoFtp, false},
        {70, 0, false},
        {70, kUrlBareEmail, true},
        {-1, kUrlWww, false},
        {1000, kUrlWww, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(row.starts, UrlStartsAt(text, row.position, row.flags));
    }
}

TEST(IsValidRelativeUrl, RefusesSchemesAndAddresses) {
    EXPECT_TRUE(IsValidRelativeUrl("page.html"));
    EXPECT_TRUE(IsValidRelativeUrl("/abs/page.html?x=1"));
    EXPECT_TRUE(IsValidRelativeUrl("../up"));
    EXPECT_FALSE(IsValidRelativeUrl("javascript:alert(1)"));
    EXPECT_FALSE(IsValidRelativeUrl("me@example.com"));
    EXPECT_FALSE(IsValidRelativeUrl(nullptr));
}

}  // namespace

// The URL parser: what the address check sees after WHATWG normalisation.
#include "app_update/update_url.h"

#include <gtest/gtest.h>

namespace velmor::app_update {
namespace {

// Query and fragment have no column here, so the "?x=1" row only shows that an empty path becomes
// "/".
struct Parsed {
  const char* input;
  const char* scheme;
  const char* host;
  int port;  // -1: none
  const char* path;
  const char* username;
  const char* password;  // nullptr: none
};

// Dot segments count even when percent-encoded: in "/a/%2e%2E/release.json" the second segment
// means "..", which removes "a" and leaves "/release.json". Going above the root is not an error,
// the extra steps are dropped. In "a@b@host" the last "@" ends the user part and the earlier one
// is kept as "%40". The host "0x7f.1" is read as an IPv4 address: 0x7f is 127 and the final 1
// fills the remaining three bytes, giving 127.0.0.1.
TEST(UpdateUrlTest, NormalisesTheParts) {
  // A port equal to the scheme's default is reported as none, so ":443" disappears under https
  // while ":8443" stays. A bare ":" also means none.
  const Parsed cases[] = {
      {"https://download.velmor.app/v1/release.json", "https", "download.velmor.app", -1,
       "/v1/release.json", "", nullptr},
      {"HTTPS://Download.VELMOR.app/a", "https", "download.velmor.app", -1, "/a", "", nullptr},
      {"https://host/a/./b/../release.json", "https", "host", -1, "/a/release.json", "", nullptr},
      {"https://host/a/%2e%2E/release.json", "https", "host", -1, "/release.json", "", nullptr},
      {"https://host/../../release.json", "https", "host", -1, "/release.json", "", nullptr},
      {"https://host/a/..", "https", "host", -1, "/", "", nullptr},
      {"https://host/a/.", "https", "host", -1, "/a/", "", nullptr},
      {"https://host/a b/release.json", "https", "host", -1, "/a%20b/release.json", "", nullptr},
      {"https://host/ü", "https", "host", -1, "/%C3%BC", "", nullptr},
      {"https://host", "https", "host", -1, "/", "", nullptr},
      {"https://host?x=1", "https", "host", -1, "/", "", nullptr},
      {"https://host:8443/a", "https", "host", 8443, "/a", "", nullptr},
      {"https://host:443/a", "https", "host", -1, "/a", "", nullptr},
      {"https://host:/a", "https", "host", -1, "/a", "", nullptr},
      {"https://user:pw@host/a", "https", "host", -1, "/a", "user", "pw"},
      {"https://user@host/a", "https", "host", -1, "/a", "user", nullptr},
      {"https://:@host/a", "https", "host", -1, "/a", "", ""},
      {"https://a@b@host/a", "https", "host", -1, "/a", "a%40b", nullptr},
      {"https:\\\\host\\a\\release.json", "https", "host", -1, "/a/release.json", "", nullptr},
      {"https:host/a", "https", "host", -1, "/a", "", nullptr},
      {"  https://host/a\t\n ", "https", "host", -1, "/a", "", nullptr},
      {"https://ho\nst/a", "https", "host", -1, "/a", "", nullptr},
      {"https://%64ownload.velmor.app/a", "https", "download.velmor.app", -1, "/a", "", nullptr},
      {"https://127.0.0.1/a", "https", "127.0.0.1", -1, "/a", "", nullptr},
      {"https://0x7f.1/a", "https", "127.0.0.1", -1, "/a", "", nullptr},
      {"https://[::1]:8080/a", "https", "[::1]", 8080, "/a", "", nullptr},
      {"http://host/a", "http", "host", -1, "/a", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // Spaces around the address are trimmed, and tabs and line breaks are removed even in the
    // middle, so "ho\nst" is read as "host".
    const auto url = parse_url(c.input);
    // Fatal because every check below dereferences the result.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    // Both arms are int so that -1, which no real port can be, can stand for none.
    EXPECT_EQ(url->port ? static_cast<int>(*url->port) : -1, c.port);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->username, c.username);
    // Presence is compared first. The text is compared only when both sides have one, so a
    // mismatch is reported here instead of dereferencing an empty value.
    EXPECT_EQ(url->password.has_value(), c.password != nullptr);
    if (c.password != nullptr && url->password) {
      EXPECT_EQ(*url->password, c.password);
    }
  }
}

// The parts are stored without their "?" and "#", and url_text puts these back. A space in the
// query becomes "%20", not "+", and the output is the normalised text, not the input.
TEST(UpdateUrlTest, KeepsQueryAndFragmentApart) {
  const auto url = parse_url("https://host/a/latest.json?x=a b#frag");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->path, "/a/latest.json");
  EXPECT_EQ(url->query, "x=a%20b");
  EXPECT_EQ(url->fragment, "frag");
  EXPECT_EQ(url_text(*url), "https://host/a/latest.json?x=a%20b#frag");
}

// The scheme is what cannot be left out: "//host/release.json" fails here, although "https:host/a"
// without slashes is accepted above. The host is checked after percent-decoding, so "ho%20st"
// fails just like "ho st". Port 99999 is beyond 65535, 256 does not fit one byte of an IPv4
// address, and "1.2.3.4.5" has one number too many.
TEST(UpdateUrlTest, RefusesWhatIsNoAbsoluteAddress) {
  const char* cases[] = {
      "",
      "release.json",
      "/release.json",
      "//host/release.json",
      "1https://host/a",
      "ht tps://host/a",
      "https://",
      "https:///",
      "https://user@/a",
      "https://host:99999/a",
      "https://host:8x/a",
      "https://ho st/a",
      "https://ho%20st/a",
      "https://host%/a",
      "https://hôst/a",
      "https://1.2.3.4.5/a",
      "https://256.0.0.1/a",
      "https://[::1/a",
  };
  for (const char* input : cases) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(parse_url(input).has_value());
  }
}

TEST(UpdateUrlTest, OtherSchemesAreOpaque) {
  const auto url = parse_url("file:///etc/release.json");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "file");
  EXPECT_TRUE(url->host.empty());
}

}  // namespace
}  // namespace velmor::app_update

/*
 * Checks the nonce made for a page's style block and its insertion into the page's HTML. New
 * nonces are tested for form and for repeats; insertion uses a fixed nonce so that the resulting
 * markup can be compared whole.
 */
#include "host/gtk/page_nonce.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velmor::host::gtk {
namespace {

TEST(PageNonceTest, NoncesAreFreshBase64Of16Bytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string nonce = new_style_nonce();
    // Base64 turns 16 bytes into 24 characters: 15 bytes give 20, and the one left over gives two
    // more and the padding "==".
    ASSERT_EQ(nonce.size(), 24u);
    EXPECT_EQ(nonce.substr(22), "==");
    EXPECT_EQ(nonce.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    seen.insert(nonce);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(PageNonceTest, WritesTheNonceIntoTheMarkedBlockOnly) {
  struct Case {
    const char* name;
    std::string html;
    bool inserted;
    std::string expected;
  };
  const Case cases[] = {
      {"marked block", "<style nonce=\"velmor-style-nonce\">a{}</style><style>b{}</style>", true,
       "<style nonce=\"N0nce==\">a{}</style><style>b{}</style>"},
      {"no marked block", "<style>a{}</style>", false, "<style>a{}</style>"},
      {"two marked blocks",
       "<style nonce=\"velmor-style-nonce\"></style><style nonce=\"velmor-style-nonce\"></style>",
       false,
       "<style nonce=\"velmor-style-nonce\"></style><style nonce=\"velmor-style-nonce\"></style>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string html = c.html;
    // With no marker or with two, the call returns false and must leave the HTML untouched.
    EXPECT_EQ(insert_style_nonce(html, "N0nce=="), c.inserted);
    EXPECT_EQ(html, c.expected);
  }
}

}  // namespace
}  // namespace velmor::host::gtk

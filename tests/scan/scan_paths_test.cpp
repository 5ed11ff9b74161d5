// Hidden names and issues made from OS errors.
#include "scan/scan_paths.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace velmor::scan {
namespace {

// Checks with tables how a path's last name decides whether it is hidden, and how an error number,
// a fallback code and a raw path become a scan issue.
TEST(ScanPathsTest, HasHiddenName) {
  struct Case {
    std::string_view path;
    bool want;
  } const cases[] = {
      {"/a/.hidden", true},  {"/a/.hidden/", true}, {".x", true},
      {"/a/visible", false}, {"/a/b.c", false},     {"/", false},
      {"/a/..", false},      {"", false},           {"/a/.\xff", false},  // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    EXPECT_EQ(has_hidden_name(c.path), c.want);
  }
}

TEST(ScanPathsTest, IssuesFromErrors) {
  struct Case {
    int error;
    std::string_view code;
    std::string_view want;
  } const cases[] = {
      {EACCES, "unreadable_directory", "permission_denied"},
      {EPERM, "unreadable_skill", "permission_denied"},
      {ENOENT, "unreadable_directory", "unreadable_directory"},
      {ELOOP, "unreadable_skill", "unreadable_skill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // EACCES and EPERM override the code passed in, while ENOENT and ELOOP leave it as it is.
    const records::ScanIssue issue = scan_issue_from_io_error("/p/\xff", c.error, c.code);
    EXPECT_EQ(issue.code, c.want);
    // The byte ff cannot occur in UTF-8, so it is replaced by U+FFFD, which is encoded as ef bf
    // bd.
    EXPECT_EQ(issue.path, "/p/\xef\xbf\xbd");
    EXPECT_FALSE(issue.message.empty());
  }
  // Valid text passes unchanged, its trailing slash included.
  EXPECT_EQ(scan_path_text("/a/b/"), "/a/b/");
}

}  // namespace
}  // namespace velmor::scan

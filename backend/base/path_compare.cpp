// Component-wise path comparison and splitting, done on the bytes of the path text.
#include "base/path_compare.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmor {
namespace {

// Compares and splits paths by reading their text as a run of components. Components yields views
// into the caller's text, so that text must outlive them. The comparisons advance two readers in
// step and stop at the first difference, while path_parent collects the parts first because it has
// to leave out the last. The overloads for the standard path type work on its native text.
constexpr std::string_view kRoot = "/";

// Walks the components of a path text without allocating.
class Components {
 public:
  explicit Components(std::string_view text) : text_(text) {}

  // The next component, or nullopt at the end.
  std::optional<std::string_view> next() {
    // Only a run of separators at the very start gives the root, so "//a/./b/" reads as "/", "a",
    // "b".
    if (pos_ == 0 && !text_.empty() && text_[0] == '/') {
      skip_separators();
      any_ = true;
      return kRoot;
    }
    while (true) {
      skip_separators();
      if (pos_ >= text_.size()) return std::nullopt;
      const size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != '/') ++pos_;
      const std::string_view piece = text_.substr(start, pos_ - start);
      // "." names the folder itself; it only survives as the path's very first component.
      if (piece == "." && (any_ || start != 0)) continue;
      any_ = true;
      return piece;
    }
  }

 private:
  void skip_separators() {
    while (pos_ < text_.size() && text_[pos_] == '/') ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
  bool any_ = false;
};

std::vector<std::string_view> all_components(std::string_view text) {
  std::vector<std::string_view> out;
  Components it(text);
  while (auto c = it.next()) out.push_back(*c);
  return out;
}

std::string_view view(const std::filesystem::path& path) { return path.native(); }

}  // namespace

bool path_equal_components(std::string_view a, std::string_view b) {
  Components left(a);
  Components right(b);
  while (true) {
    const auto l = left.next();
    const auto r = right.next();
    // Equal only when both sides end together: "/a" and "/a/b" agree on "/" and "a", then just one
    // has a component left.
    if (!l || !r) return !l && !r;
    if (*l != *r) return false;
  }
}

bool path_equal_components(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_equal_components(view(a), view(b));
}

bool path_starts_with(std::string_view path, std::string_view base) {
  Components whole(path);
  Components prefix(base);
  while (true) {
    const auto p = prefix.next();
    // The base ran out first, so it is a prefix; an empty base has no components and matches every
    // path.
    if (!p) return true;
    const auto w = whole.next();
    if (!w || *w != *p) return false;
  }
}

bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& base) {
  return path_starts_with(view(path), view(base));
}

std::optional<std::string_view> path_file_name(std::string_view path) {
  std::optional<std::string_view> last;
  Components it(path);
  while (auto c = it.next()) last = c;
  // No other component can equal kRoot, since the pieces between separators never contain a "/".
  if (!last || *last == kRoot || *last == "." || *last == "..") return std::nullopt;
  return last;
}

std::optional<std::filesystem::path> path_file_name(const std::filesystem::path& path) {
  const auto name = path_file_name(view(path));
  if (!name) return std::nullopt;
  return std::filesystem::path(std::string(*name));
}

std::optional<std::filesystem::path> path_parent(const std::filesystem::path& path) {
  const std::vector<std::string_view> parts = all_components(view(path));
  if (parts.empty() || parts.back() == kRoot) return std::nullopt;
  std::string text;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == kRoot) {
      text = "/";
      continue;
    }
    // After the root the text already ends in "/", so "/a/b/c" grows as "/", "/a", "/a/b" without
    // a doubled separator.
    if (!text.empty() && text.back() != '/') text.push_back('/');
    text.append(parts[i]);
  }
  return std::filesystem::path(std::move(text));
}

bool is_plain_absolute(const std::filesystem::path& path) {
  if (!path.is_absolute()) return false;
  // Iterates the standard path's own parts, because Components skips an inner "." and "/a/./b"
  // would pass as plain.
  return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& part) {
    return part == "." || part == "..";
  });
}

}  // namespace velmor

// Component-wise path comparison.
#include "agents/path_order.h"

namespace velmor::agents {
namespace {

// Ranks of component kinds: the root first, then ".", "..", then names (by bytes).
enum class Kind { Root = 0, Current = 1, Parent = 2, Name = 3 };

// Compares two paths by walking both at once, one component per step, until they differ or one
// runs out. The walker hands out a root or leading dot first and then cuts names from between the
// slashes. Components are views into the caller's text, which must outlive the walk.
struct Component {
  Kind kind = Kind::Name;
  std::string_view text;
};

// Walks the components of one path.
class Components {
 public:
  explicit Components(std::string_view path) : path_(path) {
    if (!path_.empty() && path_.front() == '/') {
      // The position stays at 0; the empty part before the slash is skipped later.
      pending_root_ = true;
    } else if (path_ == "." || path_.starts_with("./")) {
      pending_current_ = true;
      pos_ = 1;
    }
  }

  bool next(Component& out) {
    if (pending_root_) {
      pending_root_ = false;
      out = {Kind::Root, "/"};
      return true;
    }
    if (pending_current_) {
      pending_current_ = false;
      out = {Kind::Current, "."};
      return true;
    }
    while (pos_ < path_.size()) {
      const size_t end = path_.find('/', pos_);
      const size_t stop = end == std::string_view::npos ? path_.size() : end;
      const std::string_view part = path_.substr(pos_, stop - pos_);
      pos_ = stop + 1;
      // Makes "a//b/" and "a/./b" both read as a, b.
      if (part.empty() || part == ".") continue;
      out = {part == ".." ? Kind::Parent : Kind::Name, part};
      return true;
    }
    return false;
  }

 private:
  std::string_view path_;
  size_t pos_ = 0;
  bool pending_root_ = false;
  bool pending_current_ = false;
};

}  // namespace

int compare_path_components(std::string_view a, std::string_view b) {
  Components left(a);
  Components right(b);
  while (true) {
    Component x;
    Component y;
    const bool has_x = left.next(x);
    const bool has_y = right.next(y);
    if (!has_x || !has_y) return has_x ? 1 : (has_y ? -1 : 0);
    // Rank decides before text: ".." comes before "-a", although '-' is the smaller byte.
    if (x.kind != y.kind) return static_cast<int>(x.kind) < static_cast<int>(y.kind) ? -1 : 1;
    if (const int c = x.text.compare(y.text); c != 0) return c < 0 ? -1 : 1;
  }
}

}  // namespace velmor::agents

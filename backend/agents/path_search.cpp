// PATH search against kept folder listings.
#include "agents/path_search.h"

#include <cstdint>
#include <filesystem>

#include "base/path_text.h"

namespace velmor::agents {
namespace {

namespace stdfs = std::filesystem;

// A name is looked up in a listing only when it is one entry of the folder itself.
bool is_plain_name(std::string_view name) {
  // Splits PATH into folders, takes one view of each, and asks the disk only for names a view
  // cannot rule out. A listing never proves a hit, because hashes can collide and an entry may be
  // a folder, so each name that passes is still checked as a file. Names that are empty, dots or
  // contain a slash get no hash and are asked for directly.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// One of the four names tried, with its hash when a listing can answer for it.
struct TriedName {
  std::string file;
  std::optional<uint64_t> hash;
};

bool may_hold(const PathFolderView& view, const TriedName& name) {
  switch (view.kind) {
    case PathFolderView::Kind::Missing:
      return false;
    case PathFolderView::Kind::AskEach:
      return true;
    case PathFolderView::Kind::Listed:
      return !name.hash || view.name_hashes->contains(*name.hash);
  }
  return true;
}

}  // namespace

PathSearch::PathSearch(const EnvLookup& env, PathFolderCache* cache) {
  const std::optional<std::string> path_var = env("PATH");
  if (!path_var) return;
  path_set_ = true;
  const std::string_view entries = *path_var;
  size_t start = 0;
  // Runs once more after the last colon, so "/a::/b" gives "/a", "" and "/b".
  while (true) {
    const size_t end = entries.find(':', start);
    std::string folder(
        entries.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // The default view is AskEach, so without a cache no name is ruled out. The view is taken
    // before `folder` is moved away below.
    PathFolderView view = cache ? cache->view(folder) : PathFolderView{};
    folders_.push_back(Folder{std::move(folder), std::move(view)});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

std::optional<ProgramCandidate> PathSearch::find(std::string_view name) const {
  if (!path_set_) return std::nullopt;
  const std::string bare(name);
  TriedName names[] = {{bare, std::nullopt},
                       {bare + ".exe", std::nullopt},
                       {bare + ".cmd", std::nullopt},
                       {bare + ".bat", std::nullopt}};
  for (TriedName& tried : names) {
    if (is_plain_name(tried.file)) tried.hash = platform::folder_name_hash(tried.file);
  }
  // Folders form the outer loop: a ".bat" in an earlier folder beats the bare name in a later one.
  for (const Folder& folder : folders_) {
    for (const TriedName& tried : names) {
      if (!may_hold(folder.view, tried)) continue;
      const stdfs::path candidate = stdfs::path(folder.text) / tried.file;
      if (is_existing_file(candidate)) {
        return ProgramCandidate{path_text(candidate), records::DetectionSource::cli()};
      }
    }
  }
  return std::nullopt;
}

}  // namespace velmor::agents

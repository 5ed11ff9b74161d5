// Scan test helpers.
#include "scan/scan_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/fixture_tree.h"

namespace velmor::testing {

namespace stdfs = std::filesystem;

// Prepares skill folders and turns scan results into strings that tests can compare whole. The
// list helpers keep result order, so an equality check on their output also checks sorting. Work
// without root rights runs in a forked child, which sends its string back through a pipe; any exit
// status other than 0 becomes an exception in the parent.
void write_skill(const stdfs::path& folder, std::string_view text) {
  write_file(folder / "SKILL.md", text);
}

std::vector<std::string> skill_paths(const std::vector<records::ScannedSkill>& skills) {
  std::vector<std::string> paths;
  for (const auto& skill : skills) paths.push_back(skill.path);
  return paths;
}

std::vector<std::string> issue_lines(const std::vector<records::ScanIssue>& issues) {
  std::vector<std::string> lines;
  for (const auto& issue : issues) lines.push_back(issue.code + " " + issue.path);
  return lines;
}

std::optional<uint64_t> birth_millis(const stdfs::path& path) {
  struct statx stx {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &stx) != 0) return std::nullopt;
  // statx can succeed without supplying a birth time; the returned mask tells whether stx_btime
  // was filled in.
  if ((stx.stx_mask & STATX_BTIME) == 0) return std::nullopt;
  return static_cast<uint64_t>(stx.stx_btime.tv_sec) * 1000 + stx.stx_btime.tv_nsec / 1000000;
}

std::string run_as_nobody(const stdfs::path& tree, const std::function<std::string()>& work) {
  stdfs::permissions(tree, stdfs::perms::owner_all | stdfs::perms::group_exec |
                               stdfs::perms::others_exec | stdfs::perms::group_read |
                               stdfs::perms::others_read);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(pipe_fds[0]);
    // The group must change first: once setuid has given up root, setgid to a foreign group would
    // be refused. Without root the child keeps its current user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const std::string answer = work();
    size_t done = 0;
    while (done < answer.size()) {
      const ssize_t n = write(pipe_fds[1], answer.data() + done, answer.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  // The read loop ends only when no write end is open, the parent's own included. Reading before
  // waitpid keeps a child whose answer exceeds the pipe's capacity from blocking for good.
  close(pipe_fds[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("child failed");
  return answer;
}

}  // namespace velmor::testing

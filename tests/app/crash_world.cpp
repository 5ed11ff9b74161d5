// CrashWorld: building the world, its template, the two programs' runs and the state they leave.
#include "crash_world.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "db/db.h"
#include "db/db_test_support.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "support/headless_process.h"

namespace velmor::testing {

namespace stdfs = std::filesystem;
using nlohmann::json;

namespace {

// Sets up folders and a database under one temporary root, runs programs on them and reads back
// what is left. A test fills the world, calls keep_template(), then restore() before a run and
// capture() after it. db() holds its connection in connection_, which call(), keep_template() and
// restart() close, so a reference from db() must not be used after them. The template and the
// trace lie in scratch_, so restore() can empty the root without losing them. split() cuts the
// rows that capture() reads at '|', so a column holding that character would shift the fields
// after it.
std::vector<std::string> split(const std::string& row) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar = row.find('|'); bar != std::string::npos; bar = row.find('|', start)) {
    parts.push_back(row.substr(start, bar - start));
    start = bar + 1;
  }
  parts.push_back(row.substr(start));
  return parts;
}

// `key` with every run of 32 hex digits (a random id without hyphens, as in the visible backup
// name of a kept project copy) replaced by "<hex>", so that two runs' trees compare.
std::string without_random_hex(const std::string& key) {
  // The group takes in the character before the run, as this regex grammar has no lookbehind, and
  // "$1" puts it back. Both ends are bounded, so a 64-digit hash stays as it is.
  static const std::regex kHex("(^|[^0-9a-f])[0-9a-f]{32}(?![0-9a-f])");
  return std::regex_replace(key, kHex, "$1<hex>");
}

// An identity index file's text without the ids and times that differ from run to run (a new
// library skill's id, the time of the claim), so that two runs' files compare.
std::string without_run_values(const std::string& text) {
  static const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  static const std::regex kTime(
      "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})");
  return std::regex_replace(std::regex_replace(text, kUuid, "<id>"), kTime, "<time>");
}

// Links are copied as links and not followed. An absolute link into the world holds again after
// restore(), which writes to the same root.
void copy_tree(const stdfs::path& from, const stdfs::path& to) {
  stdfs::create_directories(to);
  stdfs::copy(from, to, stdfs::copy_options::recursive | stdfs::copy_options::copy_symlinks);
}

}  // namespace

// relative() strips root_ as plain text, so it must be spelled like the resolved paths in the
// database. temp_ is declared before root_ and therefore exists by now.
CrashWorld::CrashWorld() : root_(stdfs::canonical(temp_.root())) {
  for (const char* folder : {"home/.claude/skills", "home/.codex/skills", "work/app"}) {
    stdfs::create_directories(root_ / folder);
  }
}

std::string CrashWorld::agent_instance() const {
  return "claude-code:" + (home() / ".claude").string();
}

// The data folder lies below the root, so the template covers the database as well. db() and
// capture() spell out the same data path themselves and must agree with this one.
std::map<std::string, std::string> CrashWorld::environment() const {
  return {{"HOME", home().string()},
          {"XDG_DATA_HOME", (root_ / "data").string()},
          {"XDG_CACHE_HOME", (root_ / "cache").string()},
          {"XDG_CONFIG_HOME", (root_ / "config").string()},
          {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
          {"PATH", (root_ / "no-programs").string()}};  // no agent program is started
}

void CrashWorld::write_skill(const stdfs::path& folder, const std::string& version) {
  write_file(folder / "SKILL.md", "---\nname: " + folder.filename().string() + "\n---\n" + version);
  write_file(folder / "scripts" / "run.sh", "#!/bin/sh\necho " + version + "\n", 0755);
}

db::Connection& CrashWorld::db() {
  if (!connection_) {
    const stdfs::path data = root_ / "data" / "com.velmor.desktop";
    stdfs::create_directories(data);
    auto opened = db::open_database(data);
    if (!opened) throw std::runtime_error(opened.error().text);
    connection_.emplace(std::move(*opened));
  }
  return *connection_;
}

void CrashWorld::add_library_skill(const std::string& id, const std::string& rel_path,
                                   const std::string& version) {
  const stdfs::path folder = library() / rel_path;
  // The files must be on disk before the manifest is built, because the row's content_hash is
  // taken from them.
  write_skill(folder, version);
  auto manifest = skill::build_skill_manifest(folder);
  if (!manifest) throw std::runtime_error(manifest.error().text);
  // Slug and title share ?2, the last folder name: a rel_path of ".spaces/w/s" gives "s" for both.
  auto inserted = db().execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
      "created_at, updated_at) VALUES (?1, ?2, ?3, ?2, ?4, '{}', ?5, ?5)",
      id, folder.filename().string(), rel_path, manifest->content_hash, records::now_rfc3339());
  if (!inserted) throw std::runtime_error(inserted.error().text);
}

json CrashWorld::call(const std::string& command, const json& args) {
  connection_.reset();  // the program must not meet a connection of ours
  HeadlessProcess host(environment());
  json answer = host.call(command, args);
  host.finish();
  if (!answer.contains("ok")) throw std::runtime_error(command + " failed: " + answer.dump());
  return answer["ok"];
}

// Closes the connection first because SQLite can keep committed rows in a side file while one is
// open. A second call throws when it meets a file already in the template, since the copy does not
// overwrite.
void CrashWorld::keep_template() {
  connection_.reset();
  copy_tree(root_, scratch_ / "template");
}

void CrashWorld::restore() {
  // The paths are gathered first because it is unspecified whether a directory iterator notices
  // entries removed during the walk.
  std::vector<stdfs::path> entries;
  for (const auto& entry : stdfs::directory_iterator(root_)) entries.push_back(entry.path());
  for (const stdfs::path& entry : entries) stdfs::remove_all(entry);
  stdfs::copy(scratch_ / "template", root_,
              stdfs::copy_options::recursive | stdfs::copy_options::copy_symlinks);
}

CrashWorld::CrashRun CrashWorld::run_crash_host(const std::string& command, const json& args,
                                                std::optional<long> kill_at) {
  const stdfs::path trace = scratch_ / "trace";
  // A trace left by an earlier run must not be read as this one's.
  stdfs::remove(trace);
  auto env = environment();
  env["VELMOR_CRASH_TRACE"] = trace.string();
  if (kill_at) env["VELMOR_CRASH_AT_STEP"] = std::to_string(*kill_at);
  CrashRun run;
  {
    HeadlessProcess host(env, VELMOR_CRASHPOINTS_BIN);
    // A killed host sends no answer to wait for, so the command is only sent and run.answer stays
    // null.
    if (kill_at) {
      host.send(command, args);
    } else {
      run.answer = host.call(command, args);
    }
    run.exit_code = host.finish();
  }
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) run.trace.push_back(line);
  return run;
}

std::string CrashWorld::restart() {
  connection_.reset();
  // Exceptions become text too, so the caller has a single result to check. A bad answer is
  // reported ahead of a bad exit code.
  try {
    HeadlessProcess host(environment());
    const json answer = host.call("get_skill_scan_state");
    const int code = host.finish();
    if (!answer.contains("ok")) return "the restarted program answered " + answer.dump();
    if (code != 0) return "the restarted program ended with " + std::to_string(code);
    return {};
  } catch (const std::exception& e) {
    return std::string("the restarted program did not answer: ") + e.what();
  }
}

std::string CrashWorld::relative(const std::string& absolute) const {
  // The closing slash keeps a sibling such as "<root>2/x" from matching. A path outside the root
  // comes back whole.
  const std::string prefix = root_.string() + "/";
  return absolute.starts_with(prefix) ? absolute.substr(prefix.size()) : absolute;
}

WorldState CrashWorld::capture() {
  WorldState state;
  for (auto& [key, value] : snapshot_tree(root_)) {
    if (key == "home" || key.starts_with("home/") || key == "work" || key.starts_with("work/")) {
      if (key.find("/.velmor-index/") != std::string::npos) value = without_run_values(value);
      state.tree.emplace(without_random_hex(key), std::move(value));
    }
  }
  auto connection = db::Connection::open(root_ / "data" / "com.velmor.desktop" / "velmor.db");
  if (!connection) throw std::runtime_error(connection.error().text);
  // A row "pdf|pdf|ab12" puts "skill pdf ab12" under "home/.agents/skills/pdf", the same form of
  // path that lay_out() uses to name units.
  for (const std::string& row :
       db::testing::rows(*connection, "SELECT rel_path, slug, content_hash FROM library_skills")) {
    const auto f = split(row);
    state.facts[relative((library() / f.at(0)).string())].push_back("skill " + f.at(1) + " " +
                                                                    f.at(2));
  }
  for (const std::string& row : db::testing::rows(
           *connection,
           "SELECT s.rel_path, a.owner_user_id, a.cloud_skill_id, a.base_version "
           "FROM library_skill_attributions a JOIN library_skills s ON s.id = a.library_skill_id")) {
    const auto f = split(row);
    state.facts[relative((library() / f.at(0)).string())].push_back(
        "attribution of " + f.at(1) + " to " + f.at(2) + " at " + f.at(3));
  }
  // The LEFT JOIN and '?' keep a deployment in the facts when its skill row is gone. target_path
  // is absolute, so it goes to relative() without library() in front.
  for (const std::string& row : db::testing::rows(
           *connection,
           "SELECT d.target_path, COALESCE(s.rel_path, '?'), d.mode, d.health_status, "
           "d.deployed_hash FROM skill_deployments d "
           "LEFT JOIN library_skills s ON s.id = d.library_skill_id")) {
    const auto f = split(row);
    state.facts[relative(f.at(0))].push_back("deployment of " + f.at(1) + " " + f.at(2) + " " +
                                             f.at(3) + " " + f.at(4));
  }
  // The queries above set no order, so sorting is what makes the facts of two runs comparable. The
  // journal below keeps its row order instead.
  for (auto& [path, facts] : state.facts) std::sort(facts.begin(), facts.end());
  for (const std::string& row : db::testing::rows(*connection,
                                                  "SELECT id, operation_type, phase, status "
                                                  "FROM library_operations ORDER BY rowid")) {
    const auto f = split(row);
    state.journal.push_back(JournalRow{f.at(0), f.at(1), f.at(2), f.at(3)});
  }
  // SQLite answers with the single row "ok" when it finds nothing wrong, and otherwise with one
  // row per problem.
  const auto integrity = db::testing::rows(*connection, "PRAGMA integrity_check");
  for (const std::string& line : integrity)
    state.integrity += (state.integrity.empty() ? "" : "; ") + line;
  return state;
}

}  // namespace velmor::testing

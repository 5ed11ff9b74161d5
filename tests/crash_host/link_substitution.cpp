// How the counting reaches the real program's code without being part of it. This program is
// linked from the same libraries as velmor-headless, with three symbols wrapped by the linker
// (--wrap, see CMakeLists.txt): every call the libraries make to
//   velmor::platform::system_file_ops()  (the FileOps behind every file change),
//   velmor::platform::system_link_ops()  (the link creator of deployments and ingests),
//   sqlite3_step                          (through which every statement of db::Statement runs)
// lands in the __wrap_ functions below, which hand out counting versions and reach the
// originals through __real_. Nothing in backend/ changes, and the release programs are linked
// without these options, so they cannot contain the crash points.
#include <sqlite3.h>

#include <cctype>
#include <string>
#include <string_view>

#include "counted_ops.h"
#include "crash_points.h"

extern "C" {
velmor::platform::FileOps& __real__ZN6velmor8platform15system_file_opsEv();
velmor::platform::LinkOps& __real__ZN6velmor8platform15system_link_opsEv();
int __real_sqlite3_step(sqlite3_stmt* statement);

velmor::platform::FileOps& __wrap__ZN6velmor8platform15system_file_opsEv() {
  static velmor::crash_points::CountedFileOps ops(__real__ZN6velmor8platform15system_file_opsEv());
  return ops;
}

velmor::platform::LinkOps& __wrap__ZN6velmor8platform15system_link_opsEv() {
  static velmor::crash_points::CountedLinkOps ops(__real__ZN6velmor8platform15system_link_opsEv());
  return ops;
}

// A statement counts when it writes, and so do COMMIT, END and RELEASE, which make earlier writes
// durable (the engine calls them read-only). Only its first step counts: a statement with a
// RETURNING clause steps once per row but changes everything at the first.
int __wrap_sqlite3_step(sqlite3_stmt* statement) {
  if (sqlite3_stmt_busy(statement) == 0) {
    const char* sql = sqlite3_sql(statement);
    std::string_view text = sql != nullptr ? sql : "";
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
      text.remove_prefix(1);
    }
    const auto starts = [&](std::string_view word) {
      if (text.size() < word.size()) return false;
      for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
      }
      return true;
    };
    const bool durable = starts("COMMIT") || starts("END") || starts("RELEASE");
    if (sqlite3_stmt_readonly(statement) == 0 || durable) {
      velmor::crash_points::step("sql " + std::string(text.substr(0, 120)));
    }
  }
  return __real_sqlite3_step(statement);
}
}

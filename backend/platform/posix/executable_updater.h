// The Linux updater facility: the update package is one self-contained executable that replaces
// the installed program file (see installed_program_file) in one rename.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/updater_facility.h"

namespace velmor::platform {

class ExecutableUpdater final : public UpdaterFacility {
 public:
  // Trusts exactly what the build settings name and installs over the installed program.
  ExecutableUpdater();
  // Tests: another trust and a fixed file to replace.
  ExecutableUpdater(UpdateTrust trust, std::optional<std::filesystem::path> target);

  const UpdateTrust& trust() const override { return trust_; }
  std::string_view platform_key() const override;
  std::string_view current_version() const override;
  // Writes the package to a hidden sibling of the program file (mode 0755, flushed to disk),
  // then renames it over the program file; a link there is followed, and the file it leads to is
  // replaced. On failure the sibling is removed.
  Result<void> install(std::span<const std::uint8_t> package) override;

 private:
  UpdateTrust trust_;
  std::optional<std::filesystem::path> target_;
};

// The program file an update replaces, a restart starts and start at login names: $APPIMAGE when
// the AppImage runtime started this process ($APPDIR is set and the running executable lies
// inside it) and it leads to a regular file, else the running executable; links resolved.
Result<std::filesystem::path> installed_program_file();

}  // namespace velmor::platform

// The Linux updater facility: the update package is one self-contained executable that replaces
// the installed program file ($APPIMAGE when the program runs as an AppImage, else the running
// executable) in one rename.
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
  // then renames it over the program file. On failure the sibling is removed.
  Result<void> install(std::span<const std::uint8_t> package) override;

 private:
  UpdateTrust trust_;
  std::optional<std::filesystem::path> target_;
};

// The program file an update replaces: $APPIMAGE when set to an absolute path, else the running
// executable.
Result<std::filesystem::path> installed_program_file();

}  // namespace velmor::platform

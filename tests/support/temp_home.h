// A fresh per-test folder standing in for the user's home and XDG folders.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace velmor::testing {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path data_home() const { return root_ / "data"; }
  std::filesystem::path cache_home() const { return root_ / "cache"; }
  std::filesystem::path config_home() const { return root_ / "config"; }
  std::filesystem::path runtime_dir() const { return root_ / "runtime"; }
  // The program's application data folder under this home.
  std::filesystem::path app_data() const { return data_home() / "com.velmor.desktop"; }

  // HOME and XDG_* pointing into this folder, for a child process.
  std::map<std::string, std::string> environment() const;

 private:
  std::filesystem::path root_;
};

}  // namespace velmor::testing

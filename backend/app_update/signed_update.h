// The three manifest-based update operations the page drives: check, download, install.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/http_transport.h"
#include "platform/path_resolver.h"
#include "platform/updater_facility.h"
#include "records/app_update_records.h"

namespace velmor::app_update {

// The platform services the update needs.
struct UpdateServices {
  platform::UpdaterFacility& facility;
  platform::HttpTransport& http;
  const platform::PathResolver& paths;
};

// The update the manifest at `endpoint` offers, or nullopt when it offers nothing newer.
Result<std::optional<records::AppUpdateInfo>> check_signed_update(const UpdateServices& services,
                                                                  std::string_view endpoint);

// Downloads and verifies the package of `expected_version`, stores it in the update cache and
// removes the folders of other versions. Nothing is written before the package verified.
Result<records::DownloadedUpdate> download_signed_update(const UpdateServices& services,
                                                         std::string_view endpoint,
                                                         std::string_view expected_version);

// Reads the stored package of `expected_version`, checks the manifest again, verifies the stored
// bytes against the manifest's signature and installs exactly those bytes. On success the caller
// ends the program; the stored package stays.
Result<void> install_signed_update(const UpdateServices& services, std::string_view endpoint,
                                   std::string_view expected_version);

}  // namespace velmor::app_update

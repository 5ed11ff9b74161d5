// The update manifest ("latest.json") and the release description ("release.json") readers, over
// the same body. Checks that the version of a manifest read gives a text that reads back the same,
// and that the release body's compact form is stable: rewriting it again changes nothing.
#include <string>

#include "app_update/release_fetch.h"
#include "app_update/update_manifest.h"
#include "fuzz/fuzz_targets.h"

namespace velmor::fuzz::update_manifest {

void fuzz_one_input(const uint8_t* data, size_t size) {
  const std::string_view body = as_text(data, size);
  for (std::string_view platform : {"linux-x86_64", "linux-aarch64"}) {
    const auto release = app_update::parse_update_manifest(body, platform);
    if (!release) continue;
    // The version offered is shown and compared in its text form, which reads back the same.
    const std::string version = release->version.text();
    const auto again = app_update::parse_semver(version);
    fuzz_check(again.has_value() && again->text() == version,
               "an offered version's text does not read back the same");
  }
  if (const auto compact = app_update::release_body_json(body)) {
    const auto again = app_update::release_body_json(*compact);
    fuzz_check(again.has_value(), "a release body's compact form is not read again");
    fuzz_check(*again == *compact, "a release body's compact form changes when rewritten");
  }
}

}  // namespace velmor::fuzz::update_manifest

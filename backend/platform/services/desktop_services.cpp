// Construction from the build settings only: nothing here can be pointed elsewhere at run time.
#include "platform/services/desktop_services.h"

#include <string>

#include "build_settings.h"

namespace velmor::platform {

DesktopServices::DesktopServices() : notifier(std::string(build::kProductName)) {}

void DesktopServices::wire(Platform& platform) {
  platform.notifier = &notifier;
  platform.opener = &opener;
  platform.protector = &protector;
  platform.http = &http;
  platform.updater = &updater;
}

}  // namespace velmor::platform

// The desktop services both hosts offer: notifications, the folder opener, the secret store, the
// HTTP transport and the updater facility. The hosts own one and wire it into their Platform.
#pragma once

#include "platform/platform.h"
#include "platform/posix/curl_transport.h"
#include "platform/posix/executable_updater.h"
#include "platform/services/gio_folder_opener.h"
#include "platform/services/libnotify_notifier.h"
#include "platform/services/secret_service_protector.h"

namespace velmor::platform {

struct DesktopServices {
  DesktopServices();

  // Points `platform`'s service members at these services.
  void wire(Platform& platform);

  LibnotifyNotifier notifier;
  GioFolderOpener opener;
  SecretServiceProtector protector;
  CurlTransport http;         // the system CA store
  ExecutableUpdater updater;  // the build's trusted hosts and key
};

}  // namespace velmor::platform

// The set of platform services a host provides to the rest of the program.
#pragma once

#include <string_view>

#include "build_settings.h"
#include "platform/app_control.h"
#include "platform/event_sink.h"
#include "platform/folder_opener.h"
#include "platform/http_transport.h"
#include "platform/notifier.h"
#include "platform/path_resolver.h"
#include "platform/protector.h"
#include "platform/save_choices.h"
#include "platform/tray.h"
#include "platform/updater_facility.h"
#include "platform/window_host.h"

namespace velmor::platform {

// Non-owning; the host keeps every service alive for the whole run.
struct Platform {
  PathResolver* paths = nullptr;
  WindowHost* window = nullptr;
  Tray* tray = nullptr;
  EventSink* events = nullptr;
  AppControl* control = nullptr;
  Notifier* notifier = nullptr;
  FolderOpener* opener = nullptr;
  Protector* protector = nullptr;
  HttpTransport* http = nullptr;
  UpdaterFacility* updater = nullptr;
  // The download host's base address (an origin without a path) that icon templates come from.
  // The build setting; only the headless host lets its environment name another one, and every
  // download is checked against the built-in digests whatever host served it.
  std::string_view download_base = build::kDownloadBase;
  // Absent in a host without a save dialog: nothing was chosen, so no export is written.
  SaveChoices* save_choices = nullptr;
};

}  // namespace velmor::platform

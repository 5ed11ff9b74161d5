// The IPC bridge between the page and the native side: a script message handler with reply.
// A bridge script, injected into the top frame of the app's own pages only, carries a per-run
// token; messages without it, or while the view shows anything but the app's origin, are refused.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "commands/app_handle.h"
#include "host/gtk/host_operations.h"
#include "platform/event_sink.h"

namespace velmor::host::gtk {

class IpcBridge final : public platform::EventSink {
 public:
  IpcBridge(AppHandle& app, HostOperations& operations);

  // Adds the bridge script and the handler to `content`; main thread, before the page loads.
  void install(WebKitUserContentManager* content, WebKitWebView* view);

  // Delivers an event to the page's listeners; safe from any thread.
  void emit(std::string_view event, std::string payload_json) override;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  void handle(const std::string& text, const Reply& reply);
  bool from_app_origin() const;

  AppHandle& app_;
  HostOperations& operations_;
  WebKitWebView* view_ = nullptr;
  std::string token_;
};

}  // namespace velmor::host::gtk

// Page messages arrive as one JSON string each; answers go back as JSON text or a failure text.
#include "host/gtk/ipc_bridge.h"

#include <fmt/format.h>

#include <chrono>
#include <memory>

#include "base/log.h"
#include "base/uuid.h"
#include "commands/ipc_request.h"
#include "host/gtk/main_thread.h"
#include "records/json_quote.h"

namespace velmor::host::gtk {
namespace {

constexpr std::string_view kAppOrigin = "app://localhost/";
// JavaScriptCore's longest string (2^31 - 1 characters).
constexpr size_t kLongestPageText = 2'147'483'647;
// An early return keeps the first bridge if the script runs twice in one page. Properties made by
// defineProperty are read-only by default, so page scripts cannot replace invoke or the emit hook.
// A failure is rethrown as a plain string, which means callers of invoke catch text and not an
// Error object.
constexpr std::string_view kBridgeScript = R"js((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
  if (!handler || window.__VELMOR_IPC__) return;
  const token = @TOKEN@;
  let next = 1;
  const invoke = (cmd, args) =>
    handler
      .postMessage(JSON.stringify({ id: next++, token, cmd, args: args === undefined ? {} : args }))
      .then(
        (text) => (text === undefined || text === null ? null : JSON.parse(text)),
        (failure) => {
          throw failure instanceof Error ? failure.message : String(failure);
        },
      );
  Object.defineProperty(window, '__VELMOR_IPC__', { value: Object.freeze({ invoke }) });
  Object.defineProperty(window, '__velmorEmit', {
    value: (event, payload) =>
      window.dispatchEvent(new CustomEvent('velmor:event', { detail: { event, payload } })),
  });
})();)js";

// Owns one page call's reply channel; answers exactly once, on the main thread.
class PendingReply {
 public:
  // Takes its own references to the reply and the context, because on_message may return long
  // before the answer comes.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    // Reached when the last copy of the reply is dropped uncalled: the page's promise is then
    // rejected instead of staying pending.
    if (!answered_) webkit_script_message_reply_return_error_message(reply_, "no answer");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  void send(const Answer& answer) {
    // The first answer wins and later ones are dropped. The flag needs no lock, since sending and
    // deleting both happen on the main thread.
    if (answered_) return;
    answered_ = true;
    if (answer.ok) {
      // The JSON body travels as one string, which the bridge script parses.
      JSCValue* value = jsc_value_new_string(context_, answer.body.c_str());
      webkit_script_message_reply_return_value(reply_, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply_, answer.body.c_str());
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

// With logging on, each page call is logged when it arrives and when it is answered, so slow
// calls during start-up can be told apart; otherwise the reply is passed on untouched.
Reply timed_reply(const std::string& name, const Reply& reply) {
  auto log = logger("velmor_host::ipc");
  if (log->sinks().empty()) return reply;
  log->debug("page call {} received", name);
  const auto start = std::chrono::steady_clock::now();
  // Everything is captured by value, as the answer may come on another thread after this function
  // has returned.
  return [log, name, reply, start](Answer result) {
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    log->debug("page call {} answered after {:.1f} ms", name, took.count());
    reply(std::move(result));
  };
}

}  // namespace

IpcBridge::IpcBridge(AppHandle& app, HostOperations& operations)
    : app_(app), operations_(operations), token_(uuid_text()) {}

void IpcBridge::install(WebKitUserContentManager* content, WebKitWebView* view) {
  view_ = view;
  std::string script(kBridgeScript);
  // 7 is the length of "@TOKEN@". The token goes in as a quoted JSON string, which is also a valid
  // script literal.
  script.replace(script.find("@TOKEN@"), 7, records::json_string(token_));
  const char* allow[] = {"app://localhost/*", nullptr};
  // Injection at document start puts the bridge in place before the page's own scripts run.
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  // The name "ipc" must match both the signal detail below and the handler the bridge script looks
  // up.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(on_message),
                   this);
}

bool IpcBridge::from_app_origin() const {
  // The address is null until something has been loaded, which counts as a foreign origin.
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr && std::string_view(uri).starts_with(kAppOrigin);
}

gboolean IpcBridge::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self) {
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "IPC message must be a JSON string");
    return TRUE;
  }
  char* raw = jsc_value_to_string(value);
  const std::string text(raw);
  g_free(raw);
  // WebKit objects may only be touched on the main thread, so the last owner, wherever it is,
  // hands the deletion to it.
  std::shared_ptr<PendingReply> pending(new PendingReply(reply, jsc_value_get_context(value)),
                                        [](PendingReply* p) {
                                          if (on_main_thread()) {
                                            delete p;
                                          } else {
                                            post_to_main([p] { delete p; });
                                          }
                                        });
  // Each copy of this function shares ownership of the pending reply, so commands may keep it and
  // answer from any thread.
  Reply answer = [pending](Answer result) {
    // WebKit takes one text: a streamed result is collected here, off the main thread, and
    // refused once it outgrows what a JavaScript string can hold.
    result = answer_text(std::move(result), kLongestPageText);
    if (on_main_thread()) {
      pending->send(result);
    } else {
      // The posted work holds its own share, which keeps the reply alive until the main thread has
      // sent it.
      post_to_main([pending, result = std::move(result)] { pending->send(result); });
    }
  };
  static_cast<IpcBridge*>(self)->handle(text, answer);
  return TRUE;
}

void IpcBridge::handle(const std::string& text, const Reply& reply) {
  auto request = parse_ipc_request(text);
  if (!request) {
    reply(Answer{false, request.error().text});
    return;
  }
  // Tested before the command name is looked at, so a refused message reaches neither the host
  // operations nor the command table.
  if (request->token != token_ || !from_app_origin()) {
    logger("velmor_lib")->warn("refused IPC message from outside the app's main frame");
    reply(Answer{false, "IPC message refused: not from the app's own page"});
    return;
  }
  // Copied because the invocation is moved into dispatch_command below, while the not-found text
  // still needs the name.
  const std::string name = request->invocation.command;
  const Reply timed = timed_reply(name, reply);
  if (name.starts_with(kHostOperationPrefix)) {
    operations_.handle(name, request->invocation.args_json, timed);
    return;
  }
  // False means that no command took the call, so the reply has to be given here.
  if (!dispatch_command(app_, command_table(), std::move(request->invocation), timed)) {
    timed(Answer{false, command_not_found_text(name)});
  }
}

// Only the event name is quoted here; the payload is pasted in as it stands and must already be
// valid JSON. Event "saved" with payload {"n":1} becomes __velmorEmit("saved",{"n":1}), guarded so
// that a page without the bridge ignores it.
void IpcBridge::emit(std::string_view event, std::string payload_json) {
  std::string script = "window.__velmorEmit && window.__velmorEmit(";
  records::append_json_string(script, event);
  script += ",";
  script += payload_json;
  script += ")";
  post_to_main([this, script = std::move(script)] {
    // Events emitted before install has set the view are dropped, not queued.
    if (view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace velmor::host::gtk

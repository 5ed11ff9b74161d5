// Responses come from the embedded, brotli-compressed web build; nothing is read from disk at
// run time. The host page gets its own policy: the build's script hashes and a fresh style
// nonce, which is also written into the page's marked style block.
#include "host/gtk/app_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "app/app_context.h"
#include "base/log.h"
#include "host/gtk/asset_path.h"
#include "host/gtk/page_nonce.h"
#include "host/gtk/web_assets.h"

namespace velmor::host::gtk {
namespace {

constexpr std::string_view kPageResource = "/app/index.html";

struct SchemeState {
  std::string policy;
  std::vector<std::string> extra_connect_sources;
  WebAssets assets;
};

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish(WebKitURISchemeRequest* request, GBytes* body, std::string_view type,
            const std::string& policy) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The content type must be in the header set: a separate content-type call is lost once
  // headers are set.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const std::string content_type(type);
  soup_message_headers_set_content_type(headers, content_type.c_str(), nullptr);
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve_page(WebKitURISchemeRequest* request, SchemeState& state, GBytes* page) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(page, &size));
  std::string html(data, size);
  const std::string nonce = new_style_nonce();
  const bool marked = insert_style_nonce(html, nonce);
  const std::string policy = page_content_security_policy(
      state.assets.script_sources(), marked ? nonce : "", state.extra_connect_sources);
  GBytes* body = g_bytes_new(html.data(), html.size());
  finish(request, body, asset_content_type(kPageResource), policy);
  g_bytes_unref(body);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& state = *static_cast<SchemeState*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto resource = asset_resource_path(path != nullptr ? path : "");
  GBytes* bytes = resource ? state.assets.file(*resource) : nullptr;
  logger("velmor_host::scheme")->debug("page fetched {}", path != nullptr ? path : "");
  if (bytes == nullptr) {
    finish_not_found(request);
  } else if (*resource == kPageResource) {
    serve_page(request, state, bytes);
  } else {
    finish(request, bytes, asset_content_type(*resource), state.policy);
  }
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, std::string policy,
                         std::vector<std::string> extra_connect_sources) {
  // Lives as long as the context.
  auto* state = new SchemeState{std::move(policy), std::move(extra_connect_sources), {}};
  webkit_web_context_register_uri_scheme(context, "app", on_app_request, state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace velmor::host::gtk

// Responses come from the GResource bundle; nothing is read from disk at run time.
#include "platform/linux/app_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "platform/linux/asset_path.h"

namespace velmor::platform::desktop {
namespace {

// Answers requests for app: addresses with resources compiled into the program. Registration hands
// WebKit a callback together with the policy text, and the callback maps the request path to a
// resource, looks it up and replies with its bytes, content type and policy header. A path that
// maps to nothing and a resource that is not in the bundle end in the same not-found error.
void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* policy = static_cast<const std::string*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto resource = asset_resource_path(path != nullptr ? path : "");
  // The lookup returns a reference that must be released, which happens at the end of the success
  // path; a null result leaves nothing to release.
  GBytes* bytes = resource ? g_resources_lookup_data(resource->c_str(),
                                                     G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)
                           : nullptr;
  if (bytes == nullptr) {
    finish_not_found(request);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The content type must be in the header set: a separate content-type call is lost once
  // headers are set.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Dereferencing is valid here because bytes can be non-null only when a resource path was found.
  const std::string type(asset_content_type(*resource));
  soup_message_headers_set_content_type(headers, type.c_str(), nullptr);
  soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The response takes over the headers, so they are not released below, unlike the response,
  // stream and bytes, whose references are still held here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, std::string policy) {
  auto* kept = new std::string(std::move(policy));  // lives as long as the context
  // The callback receives this pointer on each request, so the string must not be freed while the
  // scheme is registered; the null argument means WebKit will not free it either.
  webkit_web_context_register_uri_scheme(context, "app", on_app_request, kept, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marks the scheme as secure so that its pages are not treated as insecure content; the next
  // call lets cross-origin requests reach it under the CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace velmor::platform::desktop

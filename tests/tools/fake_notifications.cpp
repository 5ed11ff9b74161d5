// A stand-in notification server for tests: owns org.freedesktop.Notifications on the session
// bus, prints "ready" once it does, then one line per Notify call with the application name,
// summary and body, each hex-encoded and separated by blanks. With --refuse, every Notify is
// answered with an error instead. Ends when the bus goes away.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Serves the notification interface described by this XML and reports on standard output what it
// receives. main connects, registers the object and only then asks for the bus name, so a client
// that sees the name finds the object behind it. From there the main loop runs the callbacks:
// on_acquired announces readiness, on_call answers methods, and on_lost ends the loop. Output is
// flushed line by line because a test reading a pipe would otherwise wait on a full buffer.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

bool g_refuse = false;
// Ids start at 1 because the notification specification does not allow 0. Only accepted calls use
// one up.
guint32 g_next_id = 1;
GMainLoop* g_loop = nullptr;

std::string hex(const char* text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    // Without the cast, a byte of 0x80 or more could be negative and index outside the digits.
    // "Hi" gives "4869".
    const auto c = static_cast<unsigned char>(*p);
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  // The dash keeps an empty text visible as a field, so a line has three fields even when the body
  // is empty.
  return out.empty() ? "-" : out;
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  if (std::strcmp(method, "Notify") == 0) {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    // The & forms borrow strings from `parameters`, so nothing is freed and the pointers must not
    // outlive it. The three nulls skip the actions, hints and timeout.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                  nullptr, nullptr, nullptr);
    // A refused call prints no line, so a test sees the error only on the caller's side. The
    // return matters because an invocation may be answered only once.
    if (g_refuse) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "notifications are switched off");
      return;
    }
    std::printf("%s %s %s\n", hex(app).c_str(), hex(summary).c_str(), hex(body).c_str());
    std::fflush(stdout);
    // `replaces` is not used: a call that asks to replace a notification still gets a new id.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", g_next_id++));
  } else if (std::strcmp(method, "GetCapabilities") == 0) {
    // The ^as format reads up to the null entry, so the array must end with one.
    const gchar* caps[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (std::strcmp(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "fake", "velmor", "1", "1.2"));
  } else {
    // CloseNotification ends up here and gets an empty reply. GDBus rejects methods the XML does
    // not list before they reach this handler.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

void on_acquired(GDBusConnection*, const gchar*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

// GDBus also calls this when the name cannot be obtained, for example because another server owns
// it. The process then ends with 0 and never prints "ready".
void on_lost(GDBusConnection*, const gchar*, gpointer) { g_main_loop_quit(g_loop); }

}  // namespace

int main(int argc, char** argv) {
  g_refuse = argc > 1 && std::strcmp(argv[1], "--refuse") == 0;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return 1;
  // GLib ends the process when the bus closes the connection, so the server does not outlive the
  // test's bus.
  g_dbus_connection_set_exit_on_close(bus, TRUE);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                    &vtable, nullptr, nullptr, &error);
  // The loop must exist before the name is requested, since on_lost uses it.
  g_loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_acquired, on_lost, nullptr, nullptr);
  g_main_loop_run(g_loop);
  return 0;
}

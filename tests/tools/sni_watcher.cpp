// A minimal StatusNotifierWatcher for tests: owns org.kde.StatusNotifierWatcher on the session
// bus so that tray icons register, and prints "REGISTERED <sender> <object path>" for each one.
#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exports a small D-Bus object, answers its calls and property reads from one in-memory list, and
// reports progress on stdout. Control runs from main into the GLib main loop, which calls on_bus
// once connected, on_name once the name is owned, then on_call and on_get for clients. The object
// is exported in on_bus, before the name is requested, so a client that sees the name also finds
// the object. The callbacks run on the main loop's thread, so the list needs no lock.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

// Sender and object path joined without a separator, in order of registration; repeats are kept.
std::vector<std::string> g_items;

void on_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
             gpointer) {
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* item = nullptr;
    // GDBus has already checked the arguments against the introspection XML, so the format
    // matches. "&s" borrows the string from parameters, which must outlive item.
    g_variant_get(parameters, "(&s)", &item);
    // Items register either a bus name or an object path on their own connection.
    const std::string path = item[0] == '/' ? item : "/StatusNotifierItem";
    // A name such as "org.example.Item" sent by ":1.42" is stored as ":1.42/StatusNotifierItem",
    // while "/my/item" becomes ":1.42/my/item".
    g_items.push_back(std::string(sender) + path);
    std::printf("REGISTERED %s %s\n", sender, path.c_str());
    // Piped stdout is block-buffered, so without the flush a reader would wait for this line.
    std::fflush(stdout);
    g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher",
                                  "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", g_items.back().c_str()), nullptr);
  }
  // Both declared methods end here: the host registration needs nothing but this empty reply, and
  // a call left unanswered would make its caller time out.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                 GError**, gpointer) {
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder builder;
  // The explicit type lets an empty list still produce a valid "as" value.
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  for (const auto& item : g_items) g_variant_builder_add(&builder, "s", item.c_str());
  return g_variant_builder_end(&builder);
}

void on_bus(GDBusConnection* connection, const gchar*, gpointer) {
  static const GDBusInterfaceVTable vtable = {on_call, on_get, nullptr, {}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", info->interfaces[0],
                                    &vtable, nullptr, nullptr, nullptr);
  // The registration holds its own reference to the interface, so this one can go.
  g_dbus_node_info_unref(info);
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
  std::printf("READY\n");
  std::fflush(stdout);
}

}  // namespace

int main() {
  // With no flags the request queues behind an existing owner, so READY is printed when the name
  // is really held.
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, nullptr, nullptr, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}

# Third-party libraries, all from Debian packages (see scripts/bootstrap.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)

# asio is header-only (libasio-dev) and used without Boost.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(velmor_deps INTERFACE)
# libcurl is loaded at its first request (platform/posix/curl_library), not linked: only its
# headers are needed here.
target_include_directories(velmor_deps INTERFACE ${ASIO_INCLUDE_DIR} ${CURL_INCLUDE_DIRS})
# fmt and spdlog in their header-only forms: as shared libraries they (and the C++ runtime they
# pull in) cost every start more page faults than their code is worth.
target_compile_definitions(velmor_deps INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED SPDLOG_FMT_EXTERNAL)
target_link_libraries(velmor_deps INTERFACE
  nlohmann_json::nlohmann_json fmt::fmt-header-only Threads::Threads ${CMAKE_DL_LIBS})

# The C libraries: shared for most programs; a program whose VELMOR_STATIC_SYSTEM_LIBS property is
# set (velmor-headless, started once per command by scripts and tools) links their archives and
# the C++ runtime statically, so that its start maps no library but libc's.
add_library(velmor_system_shared INTERFACE)
target_link_libraries(velmor_system_shared INTERFACE
  SQLite::SQLite3 OpenSSL::Crypto PkgConfig::SODIUM PkgConfig::UUID)
add_library(velmor_system_archives INTERFACE)
foreach(archive sqlite3 crypto sodium uuid)
  find_library(VELMOR_${archive}_ARCHIVE NAMES lib${archive}.a REQUIRED)
  target_link_libraries(velmor_system_archives INTERFACE ${VELMOR_${archive}_ARCHIVE})
endforeach()
target_link_libraries(velmor_system_archives INTERFACE Threads::Threads ${CMAKE_DL_LIBS} m)
if(NOT VELMOR_ASAN AND NOT VELMOR_FUZZ)
  target_link_options(velmor_system_archives INTERFACE -static-libstdc++ -static-libgcc)
endif()
set(_velmor_archives "$<BOOL:$<TARGET_PROPERTY:VELMOR_STATIC_SYSTEM_LIBS>>")
target_link_libraries(velmor_deps INTERFACE
  "$<${_velmor_archives}:velmor_system_archives>"
  "$<$<NOT:${_velmor_archives}>:velmor_system_shared>")

# System services over D-Bus (no display needed): secret store, notifications, desktop opener.
# Their libraries are loaded when a service is first used (platform/services/desktop_libraries),
# not linked: only their headers are needed here.
pkg_check_modules(SERVICES REQUIRED gio-unix-2.0 libsecret-1 libnotify)
add_library(velmor_services_deps INTERFACE)
target_include_directories(velmor_services_deps INTERFACE ${SERVICES_INCLUDE_DIRS})
target_compile_options(velmor_services_deps INTERFACE ${SERVICES_CFLAGS_OTHER})

# GLib/GIO are needed by test helper programs (fake desktop services on a private bus).
pkg_check_modules(GIO IMPORTED_TARGET gio-unix-2.0)
add_library(velmor_gui_deps_optional INTERFACE)
if(GIO_FOUND)
  target_link_libraries(velmor_gui_deps_optional INTERFACE PkgConfig::GIO)
endif()

if(VELMOR_DESKTOP)
  pkg_check_modules(GUI REQUIRED IMPORTED_TARGET
    gtk+-3.0 webkit2gtk-4.1>=2.40 libsoup-3.0 ayatana-appindicator3-0.1 gio-unix-2.0 libnotify libsecret-1
    libbrotlidec)
  add_library(velmor_gui_deps INTERFACE)
  target_link_libraries(velmor_gui_deps INTERFACE PkgConfig::GUI)
endif()

if(VELMOR_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMOR_BENCH)
  find_package(benchmark REQUIRED)
endif()

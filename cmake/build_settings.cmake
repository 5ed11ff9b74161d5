# Settings fixed when the program is built. One generated header serves the native code; the web
# build reads the same values from the environment that scripts/ pass to it.
set(VELMOR_PRODUCT_NAME "Velmor" CACHE STRING "Product name")
set(VELMOR_IDENTIFIER "com.velmor.desktop" CACHE STRING "Application identifier")
set(VELMOR_UPDATE_HOSTS "download.velmor.app;releases.velmor.app" CACHE STRING
    "Host names an update or release address may name (separated by semicolons or commas)")
set(VELMOR_UPDATER_PUBKEY "" CACHE STRING "Base64 minisign public key file that verifies update packages")
set(VELMOR_DOWNLOAD_BASE "https://download.velmor.app" CACHE STRING "Base address of the download host")
set(VELMOR_RELEASE_URL "${VELMOR_DOWNLOAD_BASE}/release.json" CACHE STRING
    "Address of the release description the interface checks for updates (empty: no release source)")
set(VELMOR_API_BASES "https://api.velmor.app" CACHE STRING
    "Base addresses of the cloud service, in failover order (separated by semicolons or commas)")

set(VELMOR_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
# Hosts are compared exactly; blanks around a name are not part of it.
string(REPLACE "," ";" VELMOR_UPDATE_HOSTS_ITEMS "${VELMOR_UPDATE_HOSTS}")
list(TRANSFORM VELMOR_UPDATE_HOSTS_ITEMS STRIP)
string(REPLACE ";" "\", \"" VELMOR_UPDATE_HOSTS_LIST "${VELMOR_UPDATE_HOSTS_ITEMS}")
# The web build receives the same host names comma-separated.
string(REPLACE ";" "," VELMOR_WEB_UPDATE_HOSTS "${VELMOR_UPDATE_HOSTS_ITEMS}")
# The same list as the web interface reads it: pieces trimmed, trailing "/" removed, empty pieces
# and later duplicates dropped. The web build receives it comma-separated.
string(REPLACE "," ";" VELMOR_API_BASES_ITEMS "${VELMOR_API_BASES}")
list(TRANSFORM VELMOR_API_BASES_ITEMS STRIP)
list(TRANSFORM VELMOR_API_BASES_ITEMS REPLACE "/+$" "")
list(FILTER VELMOR_API_BASES_ITEMS EXCLUDE REGEX "^$")
list(REMOVE_DUPLICATES VELMOR_API_BASES_ITEMS)
string(REPLACE ";" "\", \"" VELMOR_API_BASES_LIST "${VELMOR_API_BASES_ITEMS}")
string(REPLACE ";" "," VELMOR_WEB_API_BASES "${VELMOR_API_BASES_ITEMS}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${VELMOR_GENERATED_DIR}/build_settings.h @ONLY)

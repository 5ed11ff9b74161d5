# Builds the web interface (web/ -> web/dist) and embeds dist, brotli-compressed, as a GResource
# under the prefix /app, with the content-policy script hashes under /meta.
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
find_program(NPM_EXECUTABLE npm)
find_program(NODE_EXECUTABLE node)
set(VELMOR_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
file(GLOB_RECURSE VELMOR_WEB_INPUTS CONFIGURE_DEPENDS
  ${VELMOR_WEB_DIR}/src/* ${VELMOR_WEB_DIR}/public/* ${VELMOR_WEB_DIR}/icons/* ${VELMOR_WEB_DIR}/scripts/*)
list(FILTER VELMOR_WEB_INPUTS EXCLUDE REGEX "\\.test\\.(tsx?|mjs)$")
list(APPEND VELMOR_WEB_INPUTS ${VELMOR_WEB_DIR}/index.html ${VELMOR_WEB_DIR}/package.json
  ${VELMOR_WEB_DIR}/package-lock.json ${VELMOR_WEB_DIR}/vite.config.ts)
set(VELMOR_WEB_RESOURCES_C ${VELMOR_GENERATED_DIR}/web_resources.c)
add_custom_command(OUTPUT ${VELMOR_WEB_RESOURCES_C}
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${VELMOR_WEB_DIR} -DICONS_DIR=${VELMOR_WEB_DIR}/icons -DOUT_DIR=${VELMOR_GENERATED_DIR}
          -DBUILD_WEB=${VELMOR_BUILD_WEB} -DNPM=${NPM_EXECUTABLE} -DNODE=${NODE_EXECUTABLE}
          -DAPI_BASES=${VELMOR_WEB_API_BASES} -DUPDATE_HOSTS=${VELMOR_WEB_UPDATE_HOSTS}
          -DRELEASE_URL=${VELMOR_RELEASE_URL}
          -DGLIB_COMPILE_RESOURCES=${GLIB_COMPILE_RESOURCES}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_web.cmake
  # The build settings header changes with the settings the web build is given.
  DEPENDS ${VELMOR_WEB_INPUTS} ${CMAKE_SOURCE_DIR}/cmake/embed_web.cmake ${VELMOR_GENERATED_DIR}/build_settings.h
  COMMENT "Building and embedding the web interface"
  VERBATIM)

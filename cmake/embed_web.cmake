# Script mode: build web/dist (unless BUILD_WEB is off), compress every file with brotli, compute
# the content-policy script hashes, and compile all of it into a GResource C source.
if(BUILD_WEB)
  if(NOT NPM)
    message(FATAL_ERROR "npm is required to build the web interface (run scripts/bootstrap.sh)")
  endif()
  # The web build takes the cloud service's base addresses and the update settings from the build
  # settings.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "VELMOR_API_BASES=${API_BASES}"
                          "VELMOR_UPDATE_HOSTS=${UPDATE_HOSTS}" "VELMOR_RELEASE_URL=${RELEASE_URL}"
                          ${NPM} run --silent build
                  WORKING_DIRECTORY ${WEB_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "web interface build failed")
  endif()
endif()
set(DIST ${WEB_DIR}/dist)
if(NOT EXISTS ${DIST}/index.html)
  message(FATAL_ERROR "${DIST}/index.html is missing: build the web interface first")
endif()
if(NOT NODE)
  message(FATAL_ERROR "node is required to prepare the web build for embedding")
endif()
execute_process(
  COMMAND ${NODE} ${WEB_DIR}/scripts/embed/embedDist.mjs ${DIST} ${ICONS_DIR} ${OUT_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "preparing the web build for embedding failed")
endif()
execute_process(
  COMMAND ${GLIB_COMPILE_RESOURCES} --target=${OUT_DIR}/web_resources.c --sourcedir=${OUT_DIR}/web_br
          --sourcedir=${ICONS_DIR} --generate-source ${OUT_DIR}/web_resources.xml
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed")
endif()

# `make dist` (the dist target): the source release, sgedit-VERSION.tar.gz in
# the build tree, of the files git tracks (tools/make-dist), named with the
# project's version.
add_custom_target(dist
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make-dist ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION}
          ${CMAKE_BINARY_DIR}
  VERBATIM)

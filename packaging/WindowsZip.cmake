# `make windows` also packs build-windows/sgedit-VERSION-windows.zip: the
# editor stripped, a short README-windows.txt for Windows users, the README
# and the licence (LICENSE.txt), in a folder of the same name, which is all a
# Windows user needs.
set(SGEDIT_ZIP_NAME sgedit-${PROJECT_VERSION}-windows)
set(SGEDIT_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip/${SGEDIT_ZIP_NAME})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/${SGEDIT_ZIP_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SGEDIT_ZIP_STAGE}
  COMMAND ${CMAKE_STRIP} -o ${SGEDIT_ZIP_STAGE}/sgedit.exe $<TARGET_FILE:sgedit>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${SGEDIT_ZIP_STAGE}/README.md
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
          ${SGEDIT_ZIP_STAGE}/README-windows.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${SGEDIT_ZIP_STAGE}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${SGEDIT_ZIP_NAME}.zip --format=zip
          ${SGEDIT_ZIP_NAME}
  DEPENDS sgedit ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
          ${PROJECT_SOURCE_DIR}/LICENSE
  VERBATIM)
add_custom_target(sgedit_windows_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${SGEDIT_ZIP_NAME}.zip)

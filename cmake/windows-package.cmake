# The Windows package: a ZIP of the programs with the readmes beside them,
# tirn-<version>-win64.zip. Each .exe carries its runtime (see the toolchain
# file), so nothing else needs installing.
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES TRUE)  # the build keeps its debug information; the package does not
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/README.ru.md ${PROJECT_SOURCE_DIR}/README-Windows.txt
              ${PROJECT_SOURCE_DIR}/README-Windows.ru.txt DESTINATION .)
# The pictures and documents the READMEs link, where the links lead.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs)

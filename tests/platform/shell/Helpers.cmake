# Binaries that the shell and resource tests read and rewrite: a program with an icon and
# version texts, and a library with version texts only. Both travel inside the test executable.
add_executable(kx_test_versioned WIN32 ${CMAKE_CURRENT_LIST_DIR}/VersionedApp.cpp ${CMAKE_CURRENT_LIST_DIR}/VersionedApp.rc)
add_library(kx_test_version_text SHARED ${CMAKE_CURRENT_LIST_DIR}/VersionText.cpp ${CMAKE_CURRENT_LIST_DIR}/VersionText.rc)
set_target_properties(kx_test_versioned kx_test_version_text PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PREFIX "")
set(KX_SHELL_HELPERS_RC ${CMAKE_CURRENT_BINARY_DIR}/ShellHelpers.rc)
file(WRITE ${KX_SHELL_HELPERS_RC}
  "110 RCDATA \"${CMAKE_CURRENT_BINARY_DIR}/kx_test_versioned.exe\"\n"
  "111 RCDATA \"${CMAKE_CURRENT_BINARY_DIR}/kx_test_version_text.dll\"\n")
set_source_files_properties(${KX_SHELL_HELPERS_RC} PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_BINARY_DIR}/kx_test_versioned.exe;${CMAKE_CURRENT_BINARY_DIR}/kx_test_version_text.dll")
target_sources(kx_platform_tests PRIVATE ${KX_SHELL_HELPERS_RC})
add_dependencies(kx_platform_tests kx_test_versioned kx_test_version_text)

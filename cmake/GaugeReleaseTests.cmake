# The release's own tests (tests/release): natively the packing of the panel
# files; in the win32 tree, with the native tree's gaugebench at hand, the
# shipped .gau files as a release carries them and the package installed
# by its own guide. Included by the top-level CMakeLists.txt after tests/.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "No Python 3: the release tests are not built (scripts/bootstrap installs it)")
  return()
endif()
set(release_tests "${CMAKE_SOURCE_DIR}/tests/release")

if(NOT WIN32)
  add_test(NAME release_panel_files COMMAND "${Python3_EXECUTABLE}" "${release_tests}/panel_files_test.py")
  return()
endif()

set(release_native_build "${GAUGE_NATIVE_BUILD}")
if(NOT release_native_build AND GAUGE_ART_TOOL)
  get_filename_component(release_art_dir "${GAUGE_ART_TOOL}" DIRECTORY)
  get_filename_component(release_native_build "${release_art_dir}" DIRECTORY)
endif()
get_property(release_modules GLOBAL PROPERTY GAUGE_BUILT_MODULES)
if(NOT release_native_build OR NOT release_modules)
  return()
endif()
set(release_gaugebench "${release_native_build}/host/cli/gaugebench")

# The paths of this build, none of which may be left in a shipped file.
set(release_build_paths "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}" "${GAUGE_DIST_DIR}" "${release_native_build}")
if(GAUGE_ART_DIR)
  list(APPEND release_build_paths "${GAUGE_ART_DIR}")
endif()
add_test(NAME release_module_files
  COMMAND "${Python3_EXECUTABLE}" "${release_tests}/module_files_test.py"
          "${GAUGE_DIST_DIR}" "${release_gaugebench}" "${PROJECT_VERSION}" ${release_build_paths})
# The panels that use modules this build leaves out cannot be installed.
if(release_modules STREQUAL GAUGE_ALL_MODULES)
  add_test(NAME release_install_guide
    COMMAND "${Python3_EXECUTABLE}" "${release_tests}/install_guide_test.py"
            "${GAUGE_DIST_DIR}" "${release_gaugebench}" "${GAUGE_DIST_DIR}/../runner/gauge_runner.exe")
  set_tests_properties(release_install_guide PROPERTIES TIMEOUT 300)
endif()

# The shipped .gau files as a release carries them: the project's version
# in a Windows version resource, the debug information in a file beside
# each (<module>.gau.debug, named by the module's debug link) and none of
# the build's place or time in the module itself, so that two builds of one
# commit in two folders give the same bytes.
#
# Included once by the top-level CMakeLists.txt; gauge_module() calls
# gauge_release_module() for each win32 module.

if(NOT WIN32)
  return()
endif()

# Debug information for our own code too (it goes into the .debug file,
# not into the shipped module), with the source and build trees written as
# if they were /usr/src/<project> and its build/win32 and build/native/art
# (the Makefile's own layout): the same in every folder a build runs in,
# and one `set substitute-path /usr/src/<project> CHECKOUT` for a debugger.
# __FILE__ likewise. The maps name the folders themselves (no trailing
# slash), as the compiler's working folder, the build tree, is written so.
# A later map wins where two match, so the build trees, which may lie
# inside the sources, come after them.
set(gauge_debug_root "/usr/src/${PROJECT_NAME}")
set(gauge_prefix_maps "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=${gauge_debug_root}")
list(APPEND gauge_prefix_maps "-ffile-prefix-map=${CMAKE_BINARY_DIR}=${gauge_debug_root}/build/win32")
if(GAUGE_ART_DIR)
  list(APPEND gauge_prefix_maps "-ffile-prefix-map=${GAUGE_ART_DIR}=${gauge_debug_root}/build/native/art")
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-g;${gauge_prefix_maps}>")
# No link time in the PE file header and the export directory.
add_link_options(-Wl,--no-insert-timestamp)

# The copyright line of the licence, once, for every module's resource.
file(STRINGS "${CMAKE_SOURCE_DIR}/LICENSE" gauge_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT gauge_copyright)
  message(FATAL_ERROR "LICENSE has no Copyright line for the modules' version resource")
endif()
string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[-0-9, ]+ " "" gauge_copyright_holder "${gauge_copyright}")

function(gauge_release_module name)
  # The version resource: a standard VERSIONINFO the simulator does not
  # look at, beside the module's own pictures and sounds.
  set(GAUGE_VERSION_NAME "${name}")
  set(GAUGE_VERSION_COPYRIGHT "${gauge_copyright}")
  set(GAUGE_VERSION_HOLDER "${gauge_copyright_holder}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
  target_sources(${name} PRIVATE "${rc}")

  # The linker would choose the base address from a hash of the output's
  # whole path, which differs between two build folders: the module's own
  # comes from its name, so that modules loaded together rarely overlap
  # (one that does is relocated, as any DLL).
  string(MD5 hash "${name}")
  string(SUBSTRING "${hash}" 0 3 hash)
  math(EXPR base "0x61000000 + ((0x${hash} % 0x800) << 16)" OUTPUT_FORMAT HEXADECIMAL)
  target_link_options(${name} PRIVATE "-Wl,--image-base,${base}")

  # Linked whole, then split: the debug sections into <module>.gau.debug,
  # and the module stripped of them with a debug link naming that file (a
  # debugger finds it beside the module). What the tests load, and what
  # the release packs, is the stripped module. objcopy writes the time it
  # runs into the PE header unless SOURCE_DATE_EPOCH names one: 0 is the
  # linker's "no time stamp".
  set(objcopy "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0 "${CMAKE_OBJCOPY}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug "$<TARGET_FILE:${name}>" "$<TARGET_FILE:${name}>.debug"
    COMMAND ${objcopy} --strip-debug "--add-gnu-debuglink=$<TARGET_FILE:${name}>.debug" "$<TARGET_FILE:${name}>"
    VERBATIM)
endfunction()

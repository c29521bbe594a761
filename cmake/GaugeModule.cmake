# gauge_module(NAME SOURCES file... [LINK target...])
#
# Builds one gauge module from the sources and the resource list
# (resources.list) in the calling folder:
#   win32:  GAUGE_DIST_DIR/NAME.gau, a DLL exporting exactly ImportTable and
#           Linkage, with its pictures and sounds as PE resources, its
#           version resource, and its debug information beside it in
#           NAME.gau.debug (cmake/GaugeRelease.cmake);
#   native: NAME.so in the build's gauges/ folder, exporting the same two and
#           GaugeResources, the same resource bytes for the platform layer
#           and the bench;
# and NAME_resources.h, the constants of the resources the list names, for
# the module's sources and the bench (target NAME_resources).
function(gauge_module name)
  cmake_parse_arguments(GM "" "" "SOURCES;LINK" ${ARGN})

  if(GAUGE_ART_TOOL)
    set(art_tool "${GAUGE_ART_TOOL}")
    set(art_dep "${GAUGE_ART_TOOL}")
  else()
    set(art_tool $<TARGET_FILE:gauge_art>)
    set(art_dep gauge_art)
  endif()

  set(list "${CMAKE_CURRENT_SOURCE_DIR}/resources.list")
  if(GAUGE_ART_DIR)
    # Drawn once by the native tree (which the Makefile builds first); the
    # files change whenever it draws them anew, and this tree follows.
    set(art_dir "${GAUGE_ART_DIR}/${name}")
    set_source_files_properties("${art_dir}/${name}.rc" "${art_dir}/${name}.resblob" "${art_dir}/${name}_resources.h"
      PROPERTIES GENERATED TRUE)
  else()
    set(art_dir "${CMAKE_BINARY_DIR}/art/${name}")
    # Files that come out the same are left untouched (and Ninja sees
    # that), so that a generator relinked for one module's artwork makes
    # only that module's objects again, in every tree.
    add_custom_command(
      OUTPUT "${art_dir}/${name}.rc" "${art_dir}/${name}.resblob" "${art_dir}/${name}_resources.h"
      COMMAND ${CMAKE_COMMAND} -DTOOL=${art_tool} -DMODULE=${name} -DLIST=${list} -DOUT=${art_dir}
              -P "${PROJECT_SOURCE_DIR}/cmake/draw_art.cmake"
      DEPENDS "${list}" ${art_dep} "${PROJECT_SOURCE_DIR}/cmake/draw_art.cmake"
      COMMENT "Drawing the pictures and sounds of ${name}"
      VERBATIM)
  endif()

  if(WIN32)
    set(def "${CMAKE_CURRENT_BINARY_DIR}/${name}.def")
    # Written only when it changes, so that configuring again relinks nothing.
    file(CONFIGURE OUTPUT "${def}" CONTENT "LIBRARY \"${name}.gau\"\nEXPORTS\n    ImportTable DATA\n    Linkage     DATA\n")
    # The resource script names the bitmap and sound files, which the
    # compiler does not report as dependencies: the blob holds every one
    # of their bytes, so it changes whenever one of them does.
    set_source_files_properties("${art_dir}/${name}.rc" PROPERTIES OBJECT_DEPENDS "${art_dir}/${name}.resblob")
    add_library(${name} SHARED ${GM_SOURCES} "${def}" "${art_dir}/${name}.rc")
    set_target_properties(${name} PROPERTIES
      PREFIX "" SUFFIX ".gau"
      RUNTIME_OUTPUT_DIRECTORY "${GAUGE_DIST_DIR}"
      LIBRARY_OUTPUT_DIRECTORY "${GAUGE_DIST_DIR}")
    gauge_release_module(${name})
  else()
    set(asm "${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.S")
    file(WRITE "${asm}.in"
      "    .section .rodata\n"
      "    .balign 16\n"
      "    .globl GaugeResources\n"
      "    .type GaugeResources, @object\n"
      "GaugeResources:\n"
      "    .incbin \"${art_dir}/${name}.resblob\"\n"
      "    .size GaugeResources, . - GaugeResources\n"
      "    .section .note.GNU-stack,\"\",@progbits\n")
    configure_file("${asm}.in" "${asm}" COPYONLY)
    set_source_files_properties("${asm}" PROPERTIES
      LANGUAGE ASM OBJECT_DEPENDS "${art_dir}/${name}.resblob")
    add_library(${name} MODULE ${GM_SOURCES} "${asm}")
    set_target_properties(${name} PROPERTIES
      PREFIX "" SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/gauges"
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  endif()

  target_link_libraries(${name} PRIVATE gauge_framework gauge_platform ${GM_LINK})
  set_property(GLOBAL APPEND PROPERTY GAUGE_BUILT_MODULES ${name})

  # NAME_resources.h, the named ids of resources.list, for the module's
  # sources and the bench (which depends on NAME_resources).
  add_custom_target(${name}_resources DEPENDS "${art_dir}/${name}_resources.h" "${art_dir}/${name}.resblob")
  add_dependencies(${name} ${name}_resources)
  target_include_directories(${name} PRIVATE "${art_dir}")
  set_property(GLOBAL APPEND PROPERTY GAUGE_RESOURCE_HEADER_DIRS "${art_dir}")
endfunction()

# gauge_built_panels(OUT): the project's panels/*/panel.cfg files whose every
# module this tree builds (the GAUGE_BUILT_MODULES so far), sorted; the
# tests that fly a whole panel are registered for these alone.
function(gauge_built_panels out)
  get_property(built GLOBAL PROPERTY GAUGE_BUILT_MODULES)
  file(GLOB panels CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/panels/*/panel.cfg")
  list(SORT panels)
  set(result)
  foreach(panel IN LISTS panels)
    # gaugeNN=module!gauge, x, y[, w, h] (case as authors write it)
    file(STRINGS "${panel}" lines REGEX "^[ \t]*[Gg][Aa][Uu][Gg][Ee][0-9]+[ \t]*=")
    set(complete TRUE)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^=]*=[ \t]*([^! \t]*)!.*$" "\\1" module "${line}")
      if(NOT module IN_LIST built)
        set(complete FALSE)
      endif()
    endforeach()
    if(lines AND complete)
      list(APPEND result "${panel}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

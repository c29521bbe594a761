# Draws one module's pictures and sounds, writing only the files that come
# out different from those already there (and removing those no longer
# drawn): a drawing that changed nothing leaves every file as it was, so
# no tree that embeds them builds anything again.
#
#   cmake -DTOOL=gauge_art -DMODULE=name -DLIST=resources.list -DOUT=dir -P draw_art.cmake
cmake_minimum_required(VERSION 3.21)
set(stage "${OUT}.drawing")
file(REMOVE_RECURSE "${stage}")
execute_process(COMMAND "${TOOL}" "${MODULE}" "${LIST}" "${stage}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "gauge_art ${MODULE} failed (${status})")
endif()
file(MAKE_DIRECTORY "${OUT}")
file(GLOB drawn RELATIVE "${stage}" "${stage}/*")
foreach(name IN LISTS drawn)
  file(COPY_FILE "${stage}/${name}" "${OUT}/${name}" ONLY_IF_DIFFERENT)
endforeach()
file(GLOB present RELATIVE "${OUT}" "${OUT}/*")
foreach(name IN LISTS present)
  if(NOT name IN_LIST drawn)
    file(REMOVE "${OUT}/${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${stage}")

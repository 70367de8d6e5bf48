# cmake -DROOT=<source dir> -P IncludeArrows.cmake
# The include arrows between the layers: each folder's sources include only the
# prefixes (or single headers) listed for it, and system headers. The include roots stop most
# wrong arrows at compile time; this also catches those a layer could reach
# only through another's public headers, such as the toolkit from plugin/
# (IPlugVST3 derives from the toolkit's editor delegate).
cmake_minimum_required(VERSION 3.25)

set(rules
  "dsp|tarnwick"
  "engine|engine tarnwick"
  "plugin|plugin engine tarnwick iplug vst3"
  "platform/iplug|iplug"
  "platform/igraphics|igraphics iplug"
  "platform/vst3|vst3 vst3host iplug igraphics/IGEditorDelegate.h"
  "platform/vst3view|vst3view vst3 igraphics iplug"
  "editor|editor plugin engine tarnwick igraphics iplug")
set(wrong "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]*" prefix "${header}")
      if(NOT header MATCHES "/" OR NOT (prefix IN_LIST allowed OR header IN_LIST allowed))
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(APPEND wrong "  ${shown}: \"${header}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "Includes against the layering (or not path-qualified):\n${wrong}")
endif()

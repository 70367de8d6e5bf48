# corvale_include_root(<target> <PUBLIC|INTERFACE> <prefix> <folder>)
#
# Every layer's headers are included path-qualified ("engine/…", "iplug/…",
# "igraphics/…", "vst3/…", "vst3view/…", "plugin/…", "editor/…"), and each
# target exposes only the root of its own prefix: a folder in the build tree
# that holds nothing but the link <prefix> -> <folder>. A target therefore sees
# the headers of exactly the layers it links, and an include across a layer
# boundary that the targets do not allow fails to build.
function(corvale_include_root target scope prefix folder)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${prefix}")
  if(NOT IS_SYMLINK "${root}/${prefix}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${folder}" "${root}/${prefix}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

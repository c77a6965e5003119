# Include roots that hold one layer each, so an include in the wrong direction does not compile.
#
# Every header is included by its folder ("engine/disc_read.h"). A target that may use a layer
# gets that layer's root, a build folder holding only a link named after the layer, instead of
# the folder above all layers; a header of a layer it may not use is then not found.

# Gives target the root of layer `name` (whose headers are in `folder`) in `scope`
# (PUBLIC: the target and the targets that link it; PRIVATE: the target alone).
function(talvo_layer_headers target scope name folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  if(NOT IS_SYMLINK ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The portable core (platform, text, the library's layers) compiles without a warning under
# -Wshadow and -Wconversion as well.
function(talvo_portable_warnings target)
  target_compile_options(${target} PRIVATE -Wshadow -Wconversion)
endfunction()

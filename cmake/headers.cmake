# kovcall_headers(target folder)
#   Shows the target's compiler one folder of the source tree, as "folder/x.h", and nothing else;
#   the folder is public, so whatever links the target sees it too. A file therefore includes
#   only the folders of the libraries it links: an include of any other folder fails to compile.
#   Which folder may link which is scripts/check-layers' business.
#
# Each folder is shown through a directory of its own holding one link to it, so that a
# target's include path never holds the source root with every folder beside it.
function(kovcall_headers target folder)
  string(REPLACE "/" "+" view "${folder}")
  set(view_dir "${CMAKE_BINARY_DIR}/headers/${view}")
  get_filename_component(parent "${view_dir}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${view_dir}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${view_dir}")
endfunction()

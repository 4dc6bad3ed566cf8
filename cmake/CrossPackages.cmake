# The packages of a cross build that Debian installs for the build machine only.

# CLI11 is headers alone, but its package file points at /usr/include, which must not reach a
# cross compiler. Its headers and package file are copied into the build tree together: the
# package file then finds the copied headers next to it.
function(velmora_stage_cli11)
  set(stage ${CMAKE_BINARY_DIR}/host-packages)
  file(COPY /usr/include/CLI DESTINATION ${stage}/include)
  file(COPY /usr/share/cmake/CLI11/ DESTINATION ${stage}/share/cmake/CLI11)
  set(CLI11_DIR ${stage}/share/cmake/CLI11 CACHE PATH "CLI11 copied for the cross build" FORCE)
endfunction()

velmora_stage_cli11()

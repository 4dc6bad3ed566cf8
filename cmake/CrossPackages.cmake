# The packages of a cross build that Debian installs for the build machine only.

# CLI11 and nlohmann-json are headers alone, but their package files point at /usr/include,
# which must not reach a cross compiler. A package's headers and package file are copied into
# the build tree together: the package file then finds the copied headers next to it.
function(velmora_stage_headers package header_folder)
  set(stage ${CMAKE_BINARY_DIR}/host-packages)
  file(COPY /usr/include/${header_folder} DESTINATION ${stage}/include)
  file(COPY /usr/share/cmake/${package}/ DESTINATION ${stage}/share/cmake/${package})
  set(${package}_DIR ${stage}/share/cmake/${package} CACHE PATH "${package} copied for the cross build"
      FORCE)
endfunction()

velmora_stage_headers(CLI11 CLI)
velmora_stage_headers(nlohmann_json nlohmann)

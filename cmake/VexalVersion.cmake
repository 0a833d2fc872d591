# One version for every program of a release, in each one's version resource,
# and programs that come out the same byte for byte from the same sources: no
# link time stamp in their headers.
set(VEXAL_VERSION "1.0.0" CACHE STRING "Version of the programs (MAJOR.MINOR.PATCH)")
if(NOT VEXAL_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "VEXAL_VERSION must read MAJOR.MINOR.PATCH; \"${VEXAL_VERSION}\" does not.")
endif()
set(VEXAL_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")

# vexal_version_resource(TARGET FILE_NAME "DESCRIPTION")
function(vexal_version_resource target file_name description)
    set(VEXAL_FILE_NAME ${file_name})
    set(VEXAL_DESCRIPTION ${description})
    set(rc ${PROJECT_BINARY_DIR}/version/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
endfunction()

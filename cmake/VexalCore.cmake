# The portable logic as a static library. Natively it is built three times:
# plain (benchmarks, tools), with ASan+UBSan (unit tests) and for libFuzzer.
set(VEXAL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(vexal_core_library name)
    cmake_parse_arguments(ARG "" "TYPE" "OPTIONS;EXTRA_SOURCES" ${ARGN})
    if(NOT ARG_TYPE)
        set(ARG_TYPE STATIC)
    endif()
    add_library(${name} ${ARG_TYPE} ${VEXAL_PORTABLE_SOURCES} ${ARG_EXTRA_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${VEXAL_WARNINGS} ${ARG_OPTIONS})
    target_link_options(${name} INTERFACE ${ARG_OPTIONS})
endfunction()

# Source lists by naming rule, so that adding a file needs no edit here:
#   *_win.cpp     Win32 glue, Windows build only
#   *_native.cpp  stand-ins for the Win32 glue, native build only
#   anything else portable logic, both builds
# vexal_split_sources(PREFIX file...): PREFIX_PORTABLE, PREFIX_WIN and PREFIX_NATIVE.
function(vexal_split_sources prefix)
    set(portable "")
    set(win "")
    set(native "")
    foreach(f IN LISTS ARGN)
        if(f MATCHES "_win\\.cpp$")
            list(APPEND win ${f})
        elseif(f MATCHES "_native\\.cpp$")
            list(APPEND native ${f})
        else()
            list(APPEND portable ${f})
        endif()
    endforeach()
    set(${prefix}_PORTABLE ${portable} PARENT_SCOPE)
    set(${prefix}_WIN ${win} PARENT_SCOPE)
    set(${prefix}_NATIVE ${native} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _all_src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
vexal_split_sources(_src ${_all_src})
set(VEXAL_PORTABLE_SOURCES ${_src_PORTABLE})
set(VEXAL_WIN_SOURCES ${_src_WIN})
set(VEXAL_NATIVE_ONLY_SOURCES ${_src_NATIVE})
# The program entry lives apart from the library the tests link.
list(FILTER VEXAL_WIN_SOURCES EXCLUDE REGEX "/winmain_win\\.cpp$")

# The package key as a generated source, so any printable value survives quoting.
set(VEXAL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
string(REPLACE "\\" "\\\\" _key_escaped "${VEXAL_PACKAGE_KEY}")
string(REPLACE "\"" "\\\"" _key_escaped "${_key_escaped}")
file(WRITE ${VEXAL_GENERATED_DIR}/package_key_value.cpp.in
"// Generated from the build setting VEXAL_PACKAGE_KEY.\n#include \"quizdata/package_key.h\"\nconst char packageKey[kPackageKeyLength + 1] = \"@_key_escaped@\";\n")
configure_file(${VEXAL_GENERATED_DIR}/package_key_value.cpp.in
               ${VEXAL_GENERATED_DIR}/package_key_value.cpp @ONLY)
list(APPEND VEXAL_PORTABLE_SOURCES ${VEXAL_GENERATED_DIR}/package_key_value.cpp)

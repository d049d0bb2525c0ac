# Shared compile settings and the helper that turns a folder into a static library.

# Every peer must compute the same simulation to the bit: strict IEEE float, no contraction.
add_compile_options(-ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse)
add_compile_options(-Wall -Wextra)
# Log prefixes name source files relative to the project folder.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(VORLUND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VORLUND_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORLUND_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  # Coverage for libFuzzer in every library; only the fuzz targets link the fuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# vorlund_no_coverage(TARGET): the target's own code is no fuzz target's: compiled without the
# fuzzer's coverage, which costs a fifth of a test's compile time and tells the fuzzer nothing.
function(vorlund_no_coverage target)
  if(VORLUND_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# ccache, when the machine has it, keeps compiled objects for every later build here (deps.sh
# installs it). Paths below the source folder are hashed relative to it, so another clone
# reuses them; ccache then hands the compiler source paths relative to the build folder, which
# the second prefix map strips as the first strips absolute ones.
option(VORLUND_CCACHE "Compile through ccache when it is installed" ON)
find_program(VORLUND_CCACHE_PROGRAM ccache)
if(VORLUND_CCACHE AND VORLUND_CCACHE_PROGRAM)
  file(RELATIVE_PATH source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  if(source_from_build AND NOT source_from_build MATCHES "/$")
    string(APPEND source_from_build "/")
  endif()
  if(source_from_build)
    add_compile_options(-fmacro-prefix-map=${source_from_build}=)
  endif()
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${VORLUND_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Precompiled headers in the clang build (the test build): the headers most C++ files of a
# target include, parsed once per target. The g++ build compiles without them, so it still finds
# a file that does not include what it uses.
option(VORLUND_PCH "Precompile the most included headers of the game library and the tests (clang)" ON)
if(VORLUND_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(vorlund_use_pch ON)
  # Lets ccache reuse a cached header: no file time is kept in it.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# vorlund_precompile(TARGET header...): precompiles the headers for the target's C++ files.
function(vorlund_precompile target)
  if(NOT vorlund_use_pch)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND "$<$<COMPILE_LANGUAGE:CXX>:" OUTPUT_VARIABLE headers)
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Unity builds in the clang build, like the precompiled headers: a target's C++ files are
# compiled a few at a time in one unit, so that what they share (GoogleTest's templates, the
# project's inline code) is compiled once per unit instead of once per file.
option(VORLUND_UNITY "Compile the libraries and test programs in units of a few files each (clang)" ON)
set(VORLUND_UNITY_BATCH 8 CACHE STRING "Most C++ files of one unity unit")
if(VORLUND_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(vorlund_use_unity ON)
endif()

# vorlund_unity(TARGET ROOT): the target's C++ files below ROOT in units of at most
# VORLUND_UNITY_BATCH files. A unit holds files of one folder, so that a new file reshuffles only
# its own folder's units (the others stay in the compiler cache); a folder of fewer than half a
# unit's files joins its parent's. A file marked SKIP_UNITY_BUILD_INCLUSION is compiled alone.
function(vorlund_unity target root)
  if(NOT vorlund_use_unity)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(files)
  foreach(source ${sources})
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    file(RELATIVE_PATH relative ${root} ${source})
    if(skip OR relative MATCHES "^\\.\\./")
      continue()
    endif()
    list(APPEND files ${relative})
    # Files per folder, the folder's subfolders included.
    get_filename_component(folder ${relative} DIRECTORY)
    while(folder)
      string(MAKE_C_IDENTIFIER "count_${folder}" count)
      if(NOT DEFINED ${count})
        set(${count} 0)
      endif()
      math(EXPR ${count} "${${count}} + 1")
      get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
  endforeach()
  math(EXPR least "${VORLUND_UNITY_BATCH} / 2")
  set(units)
  foreach(relative ${files})
    get_filename_component(folder ${relative} DIRECTORY)
    while(folder)
      string(MAKE_C_IDENTIFIER "count_${folder}" count)
      if(${count} GREATER_EQUAL least)
        break()
      endif()
      get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
    string(MAKE_C_IDENTIFIER "${target}_${folder}" unit)
    list(APPEND units ${unit})
    list(APPEND members_${unit} ${root}/${relative})
  endforeach()
  list(REMOVE_DUPLICATES units)
  # Each folder's files in as few units as the batch allows, of even size.
  foreach(unit ${units})
    list(LENGTH members_${unit} size)
    math(EXPR parts "(${size} + ${VORLUND_UNITY_BATCH} - 1) / ${VORLUND_UNITY_BATCH}")
    set(index 0)
    foreach(source ${members_${unit}})
      math(EXPR part "${index} * ${parts} / ${size}")
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${unit}_${part})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

find_package(Threads REQUIRED)

# vorlund_library(NAME [DEPS lib...]): a static library of every .cpp below the calling folder.
# The project root is the include root, so headers are included as "Common/Logger.h".
function(vorlund_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vorlund_unity(${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# The runnable data tree: data/ sources copied or compiled by the tools into the build.
# The game runs with the build folder as its working folder, so "data" resolves here.
set(VORLUND_DATA_DIR ${CMAKE_BINARY_DIR}/data)

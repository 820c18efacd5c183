# One static library per layer (EXCLUDE names sources of the folder that are not the layer's, such
# as an executable's main). Sources are globbed so that a layer's owner
# adds files without touching shared build files; DEPS lists the only layers
# the layer may use (docs/ARCHITECTURE.md), so a wrong-way include fails to link.
function(quorvel_layer name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  # Tools may use every layer: they link the list of all of them.
  set_property(GLOBAL APPEND PROPERTY QUORVEL_LAYERS ${name})
  # The layering test reads each layer's folder and dependencies (quorvel_write_layers).
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(JOIN L_DEPS " " _deps)
  list(JOIN L_PRIVATE_DEPS " " _private)
  set_property(GLOBAL APPEND PROPERTY QUORVEL_LAYER_TABLE "${name}\t${_folder}\t${_deps}\t${_private}")
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_x IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
    if(QUORVEL_FUZZ)
      # The fuzzers' coverage: the layers' code, not the tests' and tools' built beside them.
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# Writes every layer recorded so far, one line each (name, folder, DEPS, PRIVATE_DEPS; tab
# separated, lists space separated), for tools/check-layers. Call it once all layers are added.
function(quorvel_write_layers file)
  get_property(_table GLOBAL PROPERTY QUORVEL_LAYER_TABLE)
  list(JOIN _table "\n" _text)
  # Rewritten only when it changes.
  file(CONFIGURE OUTPUT ${file} CONTENT "${_text}\n" @ONLY)
endfunction()

# A GoogleTest executable from every *.cpp in the calling folder.
# LABELS: "display" for tests that need a display or OpenGL, "models" for tests
# that run the real vision models, "packaging" for the desktop entry, MIME type and
# single-instance checks of resources/linux.
function(quorvel_test name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  # The sanitizer pass (scripts/test) leaves the "models" tests out and builds only the rest.
  if(NOT "models" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY QUORVEL_TEST_PROGRAMS ${name})
  endif()
  # Every test may run on the platform fakes.
  target_link_libraries(${name} PRIVATE ${T_LIBS} qv_testing_platform GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUORVEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QUORVEL_TEST_PHOTOS_DIR="${QUORVEL_CACHE_DIR}/test-photos")
  # A parameterised case is named by its suite's name generator alone: CTest appending the printed
  # value would put raw bytes and pointers into names.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS "${T_LABELS}")
endfunction()

function(quorvel_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${B_LIBS} qv_testing_platform benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

include(GoogleTest)

# The per-user cache that scripts/setup fills (test photos, vision models).
if(DEFINED ENV{QUORVEL_CACHE})
  set(QUORVEL_CACHE_DIR "$ENV{QUORVEL_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(QUORVEL_CACHE_DIR "$ENV{XDG_CACHE_HOME}/quorvel")
else()
  set(QUORVEL_CACHE_DIR "$ENV{HOME}/.cache/quorvel")
endif()

# Adds every immediate subfolder that has a CMakeLists.txt.
function(quorvel_subdirectories)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_c IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_c}/CMakeLists.txt)
      add_subdirectory(${_c})
    endif()
  endforeach()
endfunction()

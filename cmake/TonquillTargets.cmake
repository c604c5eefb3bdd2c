include(TonquillTestSuites)

# Our libraries are layers of source folders under src/. A folder belongs to one layer;
# its tests (tests/<folder>/) build into one executable that links that layer.

# The warnings of our own code (the framework's and the system's headers come in as system
# headers and never count). With TQ_WERROR they fail the build; the test script turns it on.
set(TQ_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(TQ_WERROR)
  list(APPEND TQ_WARNINGS -Werror)
endif()

function(tq_layer name)
  cmake_parse_arguments(A "" "" "DIRS;LINKS" ${ARGN})
  set(srcs)
  # A sub-folder given to an earlier layer (voice/engine) stays out of its parent's layer.
  get_property(owned GLOBAL PROPERTY TQ_LAYER_DIRS)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE dsrcs CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/src/${d}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${d}/*.h")
    foreach(o IN LISTS owned)
      string(FIND "${o}" "${d}/" at)
      if(at EQUAL 0)
        list(FILTER dsrcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${o}/")
      endif()
    endforeach()
    list(APPEND srcs ${dsrcs})
    set_property(GLOBAL PROPERTY TQ_OWNER_${d} ${name})
    set_property(GLOBAL APPEND PROPERTY TQ_LAYER_DIRS ${d})
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${A_LINKS})
    target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${A_LINKS})
  endif()
endfunction()

function(tq_folder_tests dir)
  get_property(owner GLOBAL PROPERTY TQ_OWNER_${dir})
  if(NOT owner AND TARGET tonquill)
    set(owner tonquill)  # folders outside the layers (builds): test against everything
  endif()
  if(NOT owner OR NOT TARGET ${owner})
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/tests/${dir}/*.h")
  if(NOT srcs)
    return()
  endif()
  if(TQ_TESTS_MATCHING)
    # Only the files holding tests whose names match, and the folder's files that hold no test
    # (fixtures and rigs they may use).
    set(kept)
    set(any_test OFF)
    foreach(f IN LISTS srcs)
      if(f MATCHES "\\.cpp$")
        file(READ "${f}" body)
        if(body MATCHES "TEST(_F|_P)? *\\([^)]*${TQ_TESTS_MATCHING}")
          list(APPEND kept "${f}")
          set(any_test ON)
        elseif(NOT body MATCHES "(^|[^A-Za-z_])(TYPED_)?TEST(_F|_P)? *\\(")
          list(APPEND kept "${f}")
        endif()
      else()
        list(APPEND kept "${f}")
      endif()
    endforeach()
    if(NOT any_test)
      return()
    endif()
    set(srcs ${kept})
  endif()
  file(GLOB support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
  # Support that reaches into the window system goes only into the programs of the GUI layer.
  if(owner STREQUAL "tonquill")
    file(GLOB window_support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/window/*.cpp")
    list(APPEND support ${window_support})
  endif()
  set(exe tq_tests_${dir})
  add_executable(${exe} ${srcs} ${support})
  target_link_libraries(${exe} PRIVATE ${owner} tq_test_support GTest::gmock GTest::gtest_main)
  target_compile_options(${exe} PRIVATE ${TQ_WARNINGS})
  # One ctest entry a test suite; a hung test fails its entry after its timeout instead of
  # holding up the whole run.
  tq_add_gtest_suites(${exe} PROGRAM ${dir} MATCHING "${TQ_TESTS_MATCHING}"
    ENVIRONMENT "TQ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

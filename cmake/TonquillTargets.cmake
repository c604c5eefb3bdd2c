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
  file(GLOB support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
  set(exe tq_tests_${dir})
  add_executable(${exe} ${srcs} ${support})
  target_link_libraries(${exe} PRIVATE ${owner} tq_test_support GTest::gmock GTest::gtest_main)
  target_compile_options(${exe} PRIVATE ${TQ_WARNINGS})
  # A hung test fails after five minutes instead of holding up the whole run.
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TQ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" TIMEOUT 300)
endfunction()

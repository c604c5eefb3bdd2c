# Registers a GoogleTest program with ctest as one entry a test suite: a process runs all the
# tests of its suite (`--gtest_filter`), so a run starts a few hundred processes rather than
# thousands. Each entry writes its gtest XML report to <build>/gtest-results/, and each program
# lists its entries and their tests in <build>/gtest-entries/<program>.txt, so that
# scripts/ctest_results.py counts and names gtest tests, not entries.
#
# As a function at configure time: tq_add_gtest_suites(TARGET [MATCHING regex] [ENVIRONMENT ...]).
# As a script (cmake -P), after each link, it lists the program's tests and writes the entries.

set(_tq_suites_script "${CMAKE_CURRENT_LIST_FILE}")

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.20)
  # The script: TQ_EXE, TQ_PROGRAM, TQ_OUT, TQ_RESULTS, TQ_ENTRIES, TQ_WORKDIR, TQ_ENV (a list
  # with "|" for ";"), TQ_MATCHING, TQ_LONG_ENTRIES (lines of "seconds entry").
  execute_process(COMMAND "${TQ_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${TQ_WORKDIR}" TIMEOUT 60
    RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    file(REMOVE "${TQ_OUT}")
    message(FATAL_ERROR "${TQ_EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
  endif()
  string(REPLACE "|" ";" env "${TQ_ENV}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    if(line MATCHES "^[^ ]")
      string(STRIP "${line}" suite)
      string(REGEX REPLACE "\\.$" "" suite "${suite}")
      if(suite MATCHES "^DISABLED_")
        set(suite "")
      endif()
    elseif(suite AND line MATCHES "^  ")
      string(STRIP "${line}" test)
      if(test STREQUAL "" OR test MATCHES "^DISABLED_")
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${suite}" key)
      if(TQ_MATCHING AND NOT "${suite}.${test}" MATCHES "${TQ_MATCHING}")
        set(_tq_partial_${key} ON)
        continue()
      endif()
      if(NOT suite IN_LIST suites)
        list(APPEND suites "${suite}")
      endif()
      list(APPEND _tq_tests_${key} "${suite}.${test}")
    endif()
  endforeach()

  # The entries known to run long, with their seconds.
  if(TQ_LONG_ENTRIES AND EXISTS "${TQ_LONG_ENTRIES}")
    file(STRINGS "${TQ_LONG_ENTRIES}" long_lines REGEX "^[0-9]+ ")
    foreach(l IN LISTS long_lines)
      string(REGEX MATCH "^([0-9]+) (.+)$" _ "${l}")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_2}" key)
      set(_tq_seconds_${key} ${CMAKE_MATCH_1})
    endforeach()
  endif()

  set(script "# Written by TonquillTestSuites.cmake from ${TQ_EXE} --gtest_list_tests.\n")
  set(manifest "")
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(tests ${_tq_tests_${key}})
    list(LENGTH tests count)
    set(name "${TQ_PROGRAM}:${suite}")
    if(TQ_MATCHING AND NOT suite MATCHES "${TQ_MATCHING}")
      string(APPEND name ":${TQ_MATCHING}")
    endif()
    if(_tq_partial_${key})
      list(JOIN tests ":" filter)
    else()
      set(filter "${suite}.*")
    endif()
    string(REGEX REPLACE "[^A-Za-z0-9_.-]" "_" file_name "${name}")
    # Every test of the suite may take as long as a test alone was given, and one known to run
    # long three times its seconds (a loaded machine's pace). Without the times of an earlier
    # run, ctest starts the entries with the highest cost first: the seconds of one known to run
    # long, else a tenth of a second a test.
    math(EXPR timeout "300 + 30 * (${count} - 1)")
    string(MAKE_C_IDENTIFIER "${name}" name_key)
    if(DEFINED _tq_seconds_${name_key})
      set(cost ${_tq_seconds_${name_key}})
      math(EXPR loaded "3 * ${cost}")
      if(loaded GREATER timeout)
        set(timeout ${loaded})
      endif()
    else()
      math(EXPR cost_tenths "${count} % 10")
      math(EXPR cost_units "${count} / 10")
      set(cost "${cost_units}.${cost_tenths}")
    endif()
    # A suite that moves the shared display's pointer into a real menu runs alone: another
    # test's window taking the focus, or its pointer, closes the menu.
    set(serial "")
    if(suite MATCHES "(^|/)(EditorPlaylistMenuClickTest|PluginHeaderMenuClickTest)$|^Screens/MenuClosingClickAtEveryScale$")
      set(serial " RUN_SERIAL TRUE")
    endif()
    string(APPEND script
      "add_test([==[${name}]==] [==[${TQ_EXE}]==] [==[--gtest_filter=${filter}]==]"
      " [==[--gtest_output=xml:${TQ_RESULTS}/${file_name}.xml]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TQ_WORKDIR}]==]"
      " TIMEOUT ${timeout} COST ${cost}${serial} ENVIRONMENT [==[${env}]==])\n")
    foreach(t IN LISTS tests)
      string(APPEND manifest "${name}\t${file_name}\t${t}\n")
    endforeach()
  endforeach()
  file(MAKE_DIRECTORY "${TQ_RESULTS}" "${TQ_ENTRIES}")
  file(WRITE "${TQ_ENTRIES}/${TQ_PROGRAM}.txt" "${manifest}")
  file(WRITE "${TQ_OUT}" "${script}")
  return()
endif()

function(tq_add_gtest_suites target)
  cmake_parse_arguments(A "" "MATCHING;PROGRAM" "ENVIRONMENT" ${ARGN})
  if(NOT A_PROGRAM)
    set(A_PROGRAM "${target}")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  string(REPLACE ";" "|" env "${A_ENVIRONMENT}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
      "-DTQ_EXE=$<TARGET_FILE:${target}>" "-DTQ_PROGRAM=${A_PROGRAM}" "-DTQ_OUT=${out}"
      "-DTQ_RESULTS=${CMAKE_BINARY_DIR}/gtest-results" "-DTQ_ENTRIES=${CMAKE_BINARY_DIR}/gtest-entries"
      "-DTQ_WORKDIR=${CMAKE_CURRENT_BINARY_DIR}" "-DTQ_ENV=${env}" "-DTQ_MATCHING=${A_MATCHING}"
      "-DTQ_LONG_ENTRIES=${PROJECT_SOURCE_DIR}/tests/long_entries.txt"
      -P "${_tq_suites_script}"
    BYPRODUCTS "${out}"
    VERBATIM)
  # A change to this file lists the tests again (the list is written after each link).
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_tq_suites_script}")
  file(WRITE "${include_file}"
    "if(EXISTS [==[${out}]==])\n"
    "  include([==[${out}]==])\n"
    "else()\n"
    "  add_test([==[${A_PROGRAM}_NOT_BUILT]==] [==[${A_PROGRAM}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

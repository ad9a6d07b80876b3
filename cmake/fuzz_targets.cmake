# tests/fuzz/<name>.cpp becomes the libFuzzer program fuzz_<name>, seeded from
# tests/fuzz/corpus/<name>/. Each one is also a CTest test that fuzzes for
# SALVO_FUZZ_TEST_SECONDS (the short run of ./run test; ./run fuzz runs longer).
set(SALVO_FUZZ_TEST_SECONDS 20 CACHE STRING "Seconds each fuzz target runs as a CTest test")
enable_testing()
file(GLOB SALVO_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
foreach(fuzz_source ${SALVO_FUZZ_SOURCES})
  get_filename_component(target ${fuzz_source} NAME_WE)
  add_executable(fuzz_${target} ${fuzz_source})
  target_compile_options(fuzz_${target} PRIVATE ${SALVO_WARNINGS})
  salvo_floors_included(fuzz_floors ${fuzz_source})
  salvo_link_floors(fuzz_${target} ${fuzz_floors})
  # The floors' registrations before the first input.
  target_sources(fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/support/fuzz_init.cpp)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  add_test(NAME fuzz_${target}
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz-one ${target} ${SALVO_FUZZ_TEST_SECONDS} ${CMAKE_BINARY_DIR})
  set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 600)
endforeach()

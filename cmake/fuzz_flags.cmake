# Flags of the fuzz build: every floor instrumented for libFuzzer's coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer (clang only).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SALVO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
set(SALVO_FUZZ_SANITIZERS "fuzzer-no-link,address,undefined")
add_compile_options(-fsanitize=${SALVO_FUZZ_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)

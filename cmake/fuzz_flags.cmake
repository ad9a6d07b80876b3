# Flags of the fuzz build: every floor instrumented for libFuzzer's coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer (clang only).
#
# Left out of UndefinedBehaviorSanitizer:
# - function: clang 14 cannot emit its prologue data for the split functions of
#   our coroutines ("Cannot represent a difference across sections").
# - pointer-overflow: RapidJSON's internal stack adds to its null start pointer
#   on every parse (internal/stack.h, "applying non-zero offset to null pointer").
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SALVO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function,pointer-overflow
                    -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
# RapidJSON 1.1's member iterators declare == for a const iterator only, which
# C++20's reversed candidates make "ambiguous" to clang on every comparison
# with MemberEnd(). The comparison means what it says; the warning is noise.
add_compile_options(-Wno-ambiguous-reversed-operator)

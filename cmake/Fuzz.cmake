# The fuzz build: clang's libFuzzer with AddressSanitizer and UBSan. Every
# library is compiled with coverage instrumentation (fuzzer-no-link) so the
# fuzzer sees the loaders' branches; only the targets in fuzz/ link the
# fuzzer's own main. scripts/test and scripts/fuzz configure it in build/fuzz.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "LONGSHOT_FUZZ needs clang (libFuzzer): "
                      "configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
# The sanitizers are set here, not through LONGSHOT_SANITIZE: clang 14's
# function sanitizer breaks the build of inline functions in comdat
# sections ("Cannot represent a difference across sections"), so it is off.
set(LONGSHOT_SANITIZE "")
# -O1: a fuzzer wants speed, and -O2 with the sanitizers compiles far slower.
add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                    -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)

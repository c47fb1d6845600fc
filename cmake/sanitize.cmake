# Sanitized builds of the whole tree: libraries, programs and tests alike.
#   -DKOVCALL_SANITIZE=address  AddressSanitizer with LeakSanitizer, and UBSan
#   -DKOVCALL_SANITIZE=thread   ThreadSanitizer
#   -DKOVCALL_FUZZ=ON           the fuzz targets in fuzz/ (clang's libFuzzer), over an address build
# Qt and the system libraries are not instrumented: the suppression files in tests/support/ name
# findings inside them and nothing of ours. The tests get the options through their environment
# (KOVCALL_SANITIZER_ENV), so ctest in a sanitized build folder needs nothing else.
set(KOVCALL_SANITIZE "" CACHE STRING "Sanitizers over the whole tree: address (ASan + UBSan) or thread")
set_property(CACHE KOVCALL_SANITIZE PROPERTY STRINGS "" address thread)
option(KOVCALL_FUZZ "Build the fuzz targets with clang's libFuzzer (an address build)" OFF)

set(sanitize ${KOVCALL_SANITIZE})
if(KOVCALL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KOVCALL_FUZZ needs clang (CXX=clang++) with libFuzzer "
                        "(Debian: clang libclang-rt-14-dev)")
  endif()
  if(sanitize STREQUAL "thread")
    message(FATAL_ERROR "KOVCALL_FUZZ builds with AddressSanitizer, not with KOVCALL_SANITIZE=thread")
  endif()
  set(sanitize address)
endif()

set(supp ${CMAKE_SOURCE_DIR}/tests/support)
if(sanitize STREQUAL "address")
  set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # max_malloc_fill_size=0: the uninstrumented libmdb (in the kovcall-query helper) reads heap it
  # never wrote when a file is damaged, and the tests' looping file loops only on the heap as
  # glibc leaves it.
  set(KOVCALL_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:max_malloc_fill_size=0"
    "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
elseif(sanitize STREQUAL "thread")
  set(flags -fsanitize=thread -fno-omit-frame-pointer)
  # history_size=7: the longest memory of past accesses, so that the other side of a report has
  # its stack, which the suppressions need to recognise a hand-over inside Qt.
  set(KOVCALL_SANITIZER_ENV
    "TSAN_OPTIONS=suppressions=${supp}/tsan.supp:halt_on_error=1:second_deadlock_stack=1:history_size=7:print_suppressions=0")
elseif(sanitize)
  message(FATAL_ERROR "KOVCALL_SANITIZE is address, thread or empty, not '${sanitize}'")
endif()
if(sanitize)
  add_compile_options(${flags})
  add_link_options(${flags})
  # GCC's flow analysis follows the branches the checks add and warns of accesses that cannot
  # happen (16 bytes read and their size checked, taken for Qt's shared empty array); the normal
  # build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-array-bounds)
  endif()
endif()
if(KOVCALL_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
unset(flags)
unset(supp)
unset(sanitize)

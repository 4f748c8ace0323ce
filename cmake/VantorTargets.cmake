# Common flags and the helpers every folder uses to declare its targets.
#
# Narrow string literals are GBK (code page 936) in every build: the sources are
# UTF-8 and the compiler converts. The compiler is told GB18030, which writes
# every GBK character with GBK's own bytes and can also hold the few characters
# GBK lacks (the standard library's <chrono> has a literal micro sign). clang
# cannot convert: in the fuzz build (platform, json and services) the narrow
# literals keep their UTF-8 bytes, non-ASCII ones included (type names, date
# pictures, messages). A fuzz run checks memory safety, not texts, so what
# those literals match there does not matter.

add_library(vantor_options INTERFACE)
target_compile_features(vantor_options INTERFACE cxx_std_20)
target_include_directories(vantor_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vantor_options INTERFACE
    -finput-charset=UTF-8 -fexec-charset=GB18030)
endif()
target_compile_options(vantor_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports std::string copies inlined at -O3 as overlapping (a known
  # false positive of -Wrestrict); the optimised builds only.
  target_compile_options(vantor_options INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()

if(VANTOR_FUZZ)
  target_compile_options(vantor_options INTERFACE -fsanitize=fuzzer-no-link,address
                         -fno-omit-frame-pointer)
  target_link_options(vantor_options INTERFACE -fsanitize=address)
endif()

if(WIN32)
  target_compile_definitions(vantor_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  target_link_options(vantor_options INTERFACE -static -static-libgcc -static-libstdc++)
else()
  if(VANTOR_SANITIZE)
    string(REPLACE ";" "," _vantor_san "${VANTOR_SANITIZE}")
    target_compile_options(vantor_options INTERFACE
      -fsanitize=${_vantor_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(vantor_options INTERFACE -fsanitize=${_vantor_san})
    if(VANTOR_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Asio's atomic_thread_fence calls, which ThreadSanitizer does not model,
      # are in its own headers.
      target_compile_options(vantor_options INTERFACE -Wno-tsan)
    endif()
  endif()
endif()

# vantor_library(NAME <target> DIR <folder> [DEPS <targets>...])
# A static library of every .cpp directly in the folder.
function(vantor_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(_sources)
    add_library(${ARG_NAME} STATIC ${_sources})
    target_link_libraries(${ARG_NAME} PUBLIC vantor_options ${ARG_DEPS})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_link_libraries(${ARG_NAME} INTERFACE vantor_options ${ARG_DEPS})
  endif()
endfunction()

# vantor_test_suite(NAME <exe> DIR <folder> [DEPS <targets>...])
# One GoogleTest executable of every .cpp in the folder; each test case is a CTest
# test (discovered when ctest runs, so the Windows build discovers under Wine).
function(vantor_test_suite)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${_sources})
  target_link_libraries(${ARG_NAME} PRIVATE vantor_options ${ARG_DEPS} GTest::gtest GTest::gmock
                        GTest::gtest_main)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT 120)
endfunction()

# Boost headers (Asio, Beast) for both builds. Debian's headers serve the cross
# build too: a folder holding only a link to them is put on its include path, so
# no other native header can leak into it.
add_library(vantor_boost INTERFACE)
if(WIN32)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/boost-include)
  if(NOT EXISTS ${CMAKE_BINARY_DIR}/boost-include/boost)
    file(CREATE_LINK /usr/include/boost ${CMAKE_BINARY_DIR}/boost-include/boost SYMBOLIC)
  endif()
  target_include_directories(vantor_boost SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/boost-include)
  target_link_libraries(vantor_boost INTERFACE ws2_32 mswsock)
  # Asio's awaitable.hpp uses std::exchange without including <utility>, which
  # the mingw standard library does not pull in on its own.
  target_compile_options(vantor_boost INTERFACE -include utility)
else()
  find_package(Boost REQUIRED)
  target_link_libraries(vantor_boost INTERFACE Boost::headers)
endif()

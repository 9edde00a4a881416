# One CMake library per module. Sources are globbed so that adding a file needs no edit here.
#   tovel_add_module(NAME DEPS <targets...> [PCH <headers...>])
function(tovel_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/CMakeLists.txt$")
  # A program's entry point beside its module's sources belongs to the executable, not the library.
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/main\\.cpp$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT compiled)
    # A module whose first sources come with a later change: an interface library keeps the graph whole.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # Headers are included by their path below src/, e.g. "TovelCore/Support/Regex.h".
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# One test executable per module: every tests/<Module>/*.cpp plus the shared test main.
#   tovel_add_module_tests(MODULE [WIDGETS])
function(tovel_add_module_tests module)
  cmake_parse_arguments(ARG "WIDGETS" "" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.qrc)
  if(NOT sources)
    return()
  endif()
  set(target ${module}Tests)
  add_executable(${target} ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/common/TestMain.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/common/TestEnvironment.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/common/CrashStack.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # The crash stack names the program's own functions.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE ${module} GTest::gtest GTest::gmock Qt6::Test)
  if(ARG_WIDGETS)
    target_compile_definitions(${target} PRIVATE TOVEL_TEST_WIDGETS=1)
    # The widget test main sets the system faces, which live in TovelText.
    target_link_libraries(${target} PRIVATE Qt6::Widgets TovelText)
  endif()
  target_compile_definitions(${target} PRIVATE
      TOVEL_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/${module}/fixtures")
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/Tests.h)
  gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

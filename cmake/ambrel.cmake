# Every library globs its own folder so that features can be added side by side
# without touching a shared list.

# ambrel_feature(<name> [DEPS <feature>...])
# Builds src/features/<name> as the static library ambrel_<name>.
function(ambrel_feature name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(ambrel_${name} STATIC ${sources})
  target_link_libraries(ambrel_${name} PUBLIC ambrel_core)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(ambrel_${name} PUBLIC ambrel_${dep})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY AMBREL_FEATURES ambrel_${name})
endfunction()

# ambrel_test(<name> LIBS <targets>...)
# Builds every *.cpp below the calling folder into the test binary <name>_tests.
function(ambrel_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ambrel_test_support ${ARG_LIBS})
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

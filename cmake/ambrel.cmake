# Every library globs its own folder so that features can be added side by side
# without touching a shared list.

# ambrel_feature(<name> [DEPS <lib>...] [UI_DEPS <lib>...])
# Builds src/features/<name> as two static libraries: ambrel_<name> from everything
# outside presentation/ (data, domain) and ambrel_<name>_ui from presentation/ (state
# holders, screens, widgets). Screens may then use the home shell's state while the
# shell's records use the features' data, without a cycle. Names in DEPS and UI_DEPS
# are library names without the "ambrel_" prefix (for example: product, home_ui).
function(ambrel_feature name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(data_sources "")
  set(ui_sources "")
  foreach(source IN LISTS sources)
    if(source MATCHES "/presentation/")
      list(APPEND ui_sources ${source})
    else()
      list(APPEND data_sources ${source})
    endif()
  endforeach()

  set(deps ambrel_core)
  foreach(dep IN LISTS ARG_DEPS)
    list(APPEND deps ambrel_${dep})
  endforeach()
  if(data_sources)
    add_library(ambrel_${name} STATIC ${data_sources})
    target_link_libraries(ambrel_${name} PUBLIC ${deps})
  else()
    add_library(ambrel_${name} INTERFACE)
    target_link_libraries(ambrel_${name} INTERFACE ${deps})
  endif()
  set_property(GLOBAL APPEND PROPERTY AMBREL_FEATURES ambrel_${name})

  if(ui_sources)
    add_library(ambrel_${name}_ui STATIC ${ui_sources})
    target_link_libraries(ambrel_${name}_ui PUBLIC ambrel_${name})
    foreach(dep IN LISTS ARG_UI_DEPS)
      target_link_libraries(ambrel_${name}_ui PUBLIC ambrel_${dep})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY AMBREL_FEATURES ambrel_${name}_ui)
  endif()
endfunction()

# ambrel_test(<name> LIBS <targets>...)
# Builds every *.cpp below the calling folder into the test binary <name>_tests.
# A feature library brings its presentation library along when it has one.
function(ambrel_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(libs ${ARG_LIBS})
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib}_ui)
      list(APPEND libs ${lib}_ui)
    endif()
  endforeach()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ambrel_test_support ${libs})
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

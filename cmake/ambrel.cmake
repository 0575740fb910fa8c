# Every library globs its own folder so that features can be added side by side
# without touching a shared list.

# ambrel_unity(<target>)
# Compiles the target's sources AMBREL_UNITY_BATCH at a time, each batch as one unit that
# includes them, so the Qt, standard library and QCoro headers they share are parsed and
# their inline code generated once per batch rather than once per file. The batch files
# include the sources by their path below the project folder (not an absolute path) so
# that ccache still shares results between clones. Names private to a file (anonymous
# namespaces, statics) must therefore differ between files of one library, or the file
# is marked SKIP_UNITY_BUILD_INCLUSION and compiled alone.
function(ambrel_unity target)
  if(NOT AMBREL_UNITY_BUILD OR AMBREL_UNITY_BATCH LESS 2)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(units "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\.cpp$" AND NOT alone)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" NORMALIZE inside)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" NORMALIZE generated)
      if(inside AND NOT generated)
        list(APPEND units ${source})
      endif()
    endif()
  endforeach()
  list(SORT units)
  list(LENGTH units count)
  if(count LESS 2)
    return()
  endif()
  set(batch "")
  set(index 0)
  list(APPEND units "")  # flushes the last batch
  foreach(unit IN LISTS units)
    if(unit)
      list(APPEND batch ${unit})
    endif()
    list(LENGTH batch size)
    if((size EQUAL AMBREL_UNITY_BATCH OR NOT unit) AND size GREATER 1)
      set(content "// Generated: one compilation unit for these sources.\n")
      foreach(member IN LISTS batch)
        cmake_path(RELATIVE_PATH member BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE rel)
        string(APPEND content "#include \"${rel}\"\n")
      endforeach()
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/unit_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
      target_sources(${target} PRIVATE ${file})
      # GCC warns about types from anonymous namespaces inside anything included, as if
      # the sources were headers; here they are not shared with another unit.
      set_source_files_properties(${file} PROPERTIES
        INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR} SKIP_AUTOGEN ON
        COMPILE_OPTIONS -Wno-subobject-linkage)
      set_source_files_properties(${batch} PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR index "${index} + 1")
      set(batch "")
    elseif(NOT unit)
      set(batch "")
    endif()
  endforeach()
endfunction()

# Batches <target> once the calling folder is read, after it has added sources or marked
# some to be compiled alone.
function(ambrel_unity_later target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL ambrel_unity [[${target}]])")
endfunction()

# ambrel_feature(<name> [DEPS <lib>...] [UI_DEPS <lib>...])
# Builds src/features/<name> as two static libraries: ambrel_<name> from everything
# outside presentation/ (data, domain) and ambrel_<name>_ui from presentation/ (state
# holders, screens, widgets), so one feature's screens may use another's screens while
# its data code uses only data. The data library links ambrel_core alone, which has no
# Qt Gui or Widgets, so a window in data code fails to build. scripts/check-layers holds the includes to these
# declarations and the graph to one direction. Names in DEPS and UI_DEPS
# are library names without the "ambrel_" prefix (for example: product, category_ui).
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
    ambrel_unity_later(ambrel_${name})
  else()
    add_library(ambrel_${name} INTERFACE)
    target_link_libraries(ambrel_${name} INTERFACE ${deps})
  endif()
  set_property(GLOBAL APPEND PROPERTY AMBREL_FEATURES ambrel_${name})

  if(ui_sources)
    add_library(ambrel_${name}_ui STATIC ${ui_sources})
    target_link_libraries(ambrel_${name}_ui PUBLIC ambrel_${name} ambrel_core_ui)
    foreach(dep IN LISTS ARG_UI_DEPS)
      target_link_libraries(ambrel_${name}_ui PUBLIC ambrel_${dep})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY AMBREL_FEATURES ambrel_${name}_ui)
    ambrel_unity_later(ambrel_${name}_ui)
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
  # A position-dependent program starts without millions of relative relocations to apply,
  # which is most of what a sanitizer test process costs before its one test runs.
  target_link_options(${name}_tests PRIVATE -no-pie)
  ambrel_unity_later(${name}_tests)
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

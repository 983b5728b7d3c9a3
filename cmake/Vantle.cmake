# Shared build rules: warnings, precompiled Qt headers, one static library per source folder.

function(vantle_warnings target)
  # Unity batches include .cpp files, which GCC then treats like headers when a type from an
  # anonymous namespace is used as a base: the warning means nothing for those files. Clang (the
  # fuzz build) has no such warning and would warn about the option itself.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
    $<$<AND:$<BOOL:${VANTLE_UNITY}>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>
    $<$<BOOL:${VANTLE_WERROR}>:-Werror>)
endfunction()

# Every target that runs moc runs it through cmake/moc.sh (see there why). Called once all targets
# of the build are declared.
get_target_property(VANTLE_QT_MOC Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_SOURCE_DIR}/cmake/moc.sh.in ${CMAKE_BINARY_DIR}/moc.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
function(vantle_moc_everywhere)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc.sh)
      endif()
    endforeach()
  endwhile()
endfunction()

# The heavy Qt headers are compiled once for the whole program, by a target of their own with only
# the definitions every library shares: GCC refuses a precompiled header built with a macro its user
# lacks, and -Winvalid-pch says so. Each compile of them costs as much as two batches of ours, so one
# per library was a minute of a cold build; ccache keeps the one across builds.
set(VANTLE_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonArray>
  <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>
  <functional> <memory> <optional> <vector>)
# A target whose libraries add their own definitions (GLib's -pthread gives _REENTRANT) passes OWN
# and compiles the headers for itself.
function(vantle_pch target)
  if(ARGV1 STREQUAL "OWN")
    target_precompile_headers(${target} PRIVATE ${VANTLE_PCH_HEADERS})
    return()
  endif()
  if(NOT TARGET VantlePch)
    add_library(VantlePch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(VantlePch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
    set_target_properties(VantlePch PROPERTIES AUTOMOC OFF)
    vantle_warnings(VantlePch)
    target_precompile_headers(VantlePch PRIVATE ${VANTLE_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM VantlePch)
endfunction()

# Unity batches: several .cpp files compiled as one translation unit, so the precompiled header is
# loaded and the common templates instantiated once per batch instead of once per file. Names at file
# scope must therefore be unique within a target (see style.md). The batch files are written here
# rather than by CMake's UNITY_BUILD, whose batches include each file by its absolute path: with
# paths relative to the source folder, a clone in another folder gets the same ccache entries.
function(vantle_unity target)
  if(NOT VANTLE_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batchable)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip ${source} DIRECTORY ${source_dir} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE absolute)
    list(APPEND batchable ${absolute})
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batchable)
  set(batch 0)
  set(in_batch 0)
  set(content "")
  set(members)
  set(unity_sources)
  foreach(absolute IN LISTS batchable)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    string(APPEND content "#include \"${relative}\"\n")
    list(APPEND members ${absolute})
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL VANTLE_UNITY_BATCH)
      set(file ${CMAKE_BINARY_DIR}/unity/${target}_${batch}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
      list(APPEND unity_sources ${file})
      math(EXPR batch "${batch} + 1")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    set(file ${CMAKE_BINARY_DIR}/unity/${target}_${batch}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
    list(APPEND unity_sources ${file})
  endif()
  set_source_files_properties(${members} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${unity_sources} DIRECTORY ${source_dir} PROPERTIES SKIP_AUTOMOC ON)
  target_sources(${target} PRIVATE ${unity_sources})
endfunction()

# vantle_library(Name [OWN_PCH] [EXCLUDE regex] PUBLIC deps... PRIVATE deps...): every .cpp under the
# folder belongs to it, except those whose path matches EXCLUDE (a module of their own).
function(vantle_library name)
  cmake_parse_arguments(ARG "OWN_PCH" "EXCLUDE" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h ${CMAKE_SOURCE_DIR}/${name}/*.qrc)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  vantle_unity(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  vantle_warnings(${name})
  if(ARG_OWN_PCH)
    vantle_pch(${name} OWN)
  else()
    vantle_pch(${name})
  endif()
endfunction()

# vantle_embedded_module(target module symbol): the shared module `module` is built into `target`'s
# read-only data between the symbols <symbol>Start and <symbol>End, and rebuilt into it whenever
# the module changes. (ccache sees the .incbin and compiles the file itself every time.)
function(vantle_embedded_module target module symbol)
  set(MODULE_FILE ${CMAKE_BINARY_DIR}/modules/${module}.so)
  set(MODULE_SYMBOL ${symbol})
  set(image ${CMAKE_BINARY_DIR}/generated/${symbol}.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/EmbeddedModule.cpp.in ${image} @ONLY)
  set_target_properties(${module} PROPERTIES PREFIX "" OUTPUT_NAME ${module}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
  set_source_files_properties(${image} PROPERTIES OBJECT_DEPENDS ${MODULE_FILE}
    SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOMOC ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${image})
  add_dependencies(${target} ${module})
endfunction()

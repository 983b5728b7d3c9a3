# Shared build rules: warnings, precompiled Qt headers, one static library per source folder.

function(vantle_warnings target)
  # Unity batches include .cpp files, which GCC then treats like headers when a type from an
  # anonymous namespace is used as a base: the warning means nothing for those files.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
    $<$<BOOL:${VANTLE_UNITY}>:-Wno-subobject-linkage> $<$<BOOL:${VANTLE_WERROR}>:-Werror>)
endfunction()

# The heavy Qt headers are compiled once per target; ccache keeps them across builds.
function(vantle_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
    <QtCore/QDateTime> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonArray>
    <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>
    <functional> <memory> <optional> <vector>)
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

# vantle_library(Name PUBLIC deps... PRIVATE deps...): every .cpp under the folder belongs to it.
function(vantle_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h ${CMAKE_SOURCE_DIR}/${name}/*.qrc)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  vantle_unity(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  vantle_warnings(${name})
  vantle_pch(${name})
endfunction()

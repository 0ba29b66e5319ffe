# Translations: .ts files kept in the tree, compiled to .qm by lrelease at build time and
# embedded into a target as Qt resources, so a program finds them wherever the library
# or the program is installed, copied or linked statically.
#
# zembra_add_translations(<target> PREFIX <resource prefix> TS_FILES <file.ts>...
#                         SOURCE_TARGETS <target>... [PLURAL_ONLY <file.ts>...])
#   Embeds <name>.qm of each .ts under :<prefix>/. The .ts files hold the tr() texts of
#   the C++ files of SOURCE_TARGETS (as they stand when this is called); PLURAL_ONLY names
#   .ts files that keep only the %n messages (the source language's own plural forms).
#   Defines ZEMBRA_EMBEDDED_TRANSLATIONS for the target's own sources when it embeds them;
#   without the translations (ZEMBRA_HAVE_TRANSLATIONS OFF) it does nothing.
#
# The update_translations target runs lupdate over the sources into every .ts file; the
# tests check that no .ts file is behind its sources (see tests/translations).

# The tools are Qt 6's own, looked for as Qt projects look for them: first beside the Qt
# that find_package(Qt6) found (its LinguistTools package where installed, then its bin
# folder, or the host Qt's in a cross build), then on the PATH under the names
# distributions give them. A tool on the PATH counts only when it is Qt 6's: Qt 5's lupdate
# writes another format. ZEMBRA_LRELEASE and ZEMBRA_LUPDATE may also be set by hand; the
# usual knobs (CMAKE_IGNORE_PATH, CMAKE_DISABLE_FIND_PACKAGE_Qt6LinguistTools) hide them.
#
# Without lrelease the library and the demo are built in English only, with one warning;
# ZEMBRA_TRANSLATIONS=OFF builds them so on purpose. ZEMBRA_HAVE_TRANSLATIONS says which.

# Sets ${out} to the major version that the tool at ${path} reports ("lrelease version
# 6.4.2"), or to "" when it reports none.
function(zembra_qt_tool_major path out)
  execute_process(COMMAND ${path} -version OUTPUT_VARIABLE said ERROR_VARIABLE said
                  RESULT_VARIABLE status TIMEOUT 30)
  if(status EQUAL 0 AND said MATCHES "version ([0-9]+)\\.")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Sets the cache variable ${variable} to Qt 6's ${tool}, or to ${variable}-NOTFOUND (looked
# for again on the next configure, as find_program does). Sets ${variable}_REJECTED to the
# tools of another Qt that were passed over.
function(zembra_find_qt6_tool variable tool)
  set(rejected)
  unset(found)
  unset(candidate)
  if(${variable} AND EXISTS "${${variable}}")
    # Given by hand, or found before: it must still be Qt 6's. One that has gone since
    # is looked for again.
    zembra_qt_tool_major("${${variable}}" major)
    if(NOT major STREQUAL "6")
      message(FATAL_ERROR "${variable} is ${${variable}}, which is not Qt 6's ${tool}: set "
                          "${variable} to Qt 6's (Debian package qt6-l10n-tools), or leave it "
                          "empty to have it looked for")
    endif()
    # Gives a value set on the command line its type.
    set(${variable} "${${variable}}" CACHE FILEPATH "Qt 6's ${tool}")
    return()
  endif()

  set(qt_folders)
  if(TARGET Qt6::${tool})
    get_target_property(configurations Qt6::${tool} IMPORTED_CONFIGURATIONS)
    foreach(property IN ITEMS IMPORTED_LOCATION ${configurations})
      if(NOT property STREQUAL "IMPORTED_LOCATION")
        string(TOUPPER "IMPORTED_LOCATION_${property}" property)
      endif()
      get_target_property(location Qt6::${tool} ${property})
      if(location)
        cmake_path(GET location PARENT_PATH folder)
        list(APPEND qt_folders ${folder})
      endif()
    endforeach()
  endif()
  if(QT_HOST_PATH)
    list(APPEND qt_folders ${QT_HOST_PATH}/${QT6_HOST_INFO_BINDIR} ${QT_HOST_PATH}/bin)
  endif()
  if(QT6_INSTALL_PREFIX AND QT6_INSTALL_BINS)
    list(APPEND qt_folders ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
  endif()
  find_program(found NAMES ${tool} ${tool}-qt6 ${tool}6 PATHS ${qt_folders}
               NO_DEFAULT_PATH NO_CACHE)
  if(found)
    zembra_qt_tool_major("${found}" major)
    if(NOT major STREQUAL "6")
      list(APPEND rejected ${found})
      set(found "")
    endif()
  endif()
  # On the PATH, each name in turn: lrelease there may be Qt 5's, lrelease-qt6 beside it
  # Qt 6's.
  foreach(name IN ITEMS ${tool}-qt6 ${tool}6 ${tool})
    if(found)
      break()
    endif()
    find_program(candidate NAMES ${name} NO_CACHE)
    if(candidate AND NOT candidate IN_LIST rejected)
      zembra_qt_tool_major("${candidate}" major)
      if(major STREQUAL "6")
        set(found ${candidate})
      else()
        list(APPEND rejected ${candidate})
      endif()
    endif()
    unset(candidate)
  endforeach()
  if(NOT found)
    set(found ${variable}-NOTFOUND)
  endif()
  set(${variable} ${found} CACHE FILEPATH "Qt 6's ${tool}" FORCE)
  set(${variable}_REJECTED ${rejected} PARENT_SCOPE)
endfunction()

# Qt's LinguistTools package, where installed, names its tools as imported targets. In a
# function, so that the variables find_package sets for Qt6 stay as they were.
function(zembra_find_linguist_tools)
  if(NOT CMAKE_DISABLE_FIND_PACKAGE_Qt6LinguistTools AND NOT TARGET Qt6::lrelease)
    find_package(Qt6 ${Qt6_VERSION} QUIET COMPONENTS LinguistTools)
  endif()
endfunction()

set(ZEMBRA_HAVE_TRANSLATIONS OFF)
if(ZEMBRA_TRANSLATIONS)
  zembra_find_linguist_tools()
  zembra_find_qt6_tool(ZEMBRA_LRELEASE lrelease)
  zembra_find_qt6_tool(ZEMBRA_LUPDATE lupdate)
  if(ZEMBRA_LRELEASE)
    set(ZEMBRA_HAVE_TRANSLATIONS ON)
  elseif(NOT ZEMBRA_BUILD_TESTS)
    set(zembra_passed_over "")
    if(ZEMBRA_LRELEASE_REJECTED)
      list(JOIN ZEMBRA_LRELEASE_REJECTED ", " zembra_passed_over)
      set(zembra_passed_over " (passed over, not Qt 6's: ${zembra_passed_over})")
    endif()
    message(WARNING "Qt 6's lrelease was found neither beside Qt 6 nor on the PATH"
            "${zembra_passed_over}, so zembra is built in English only. For its German, "
            "install the Debian package qt6-l10n-tools, or set ZEMBRA_LRELEASE to Qt 6's "
            "lrelease; to build English only on purpose, configure with "
            "-DZEMBRA_TRANSLATIONS=OFF.")
  endif()
endif()
# The tests read the German texts and check the .ts files against the sources.
if(ZEMBRA_BUILD_TESTS AND NOT ZEMBRA_TRANSLATIONS)
  message(FATAL_ERROR "The tests check the translations, which ZEMBRA_TRANSLATIONS=OFF leaves "
          "out: configure with -DZEMBRA_TRANSLATIONS=ON, or without the tests "
          "(-DBUILD_TESTING=OFF)")
elseif(ZEMBRA_BUILD_TESTS AND NOT (ZEMBRA_HAVE_TRANSLATIONS AND ZEMBRA_LUPDATE))
  message(FATAL_ERROR "The tests need Qt 6's lrelease and lupdate, found neither beside Qt 6 "
          "nor on the PATH (ZEMBRA_LRELEASE=${ZEMBRA_LRELEASE}, "
          "ZEMBRA_LUPDATE=${ZEMBRA_LUPDATE}): install the Debian package qt6-l10n-tools "
          "(scripts/setup.sh does), or configure without the tests (-DBUILD_TESTING=OFF)")
endif()

# One spelling of the lupdate options for the update target and the staleness test:
# no line numbers (a moved line is no change) and no messages the sources no longer hold.
set(ZEMBRA_LUPDATE_OPTIONS -silent -locations none -no-obsolete)

if(NOT TARGET update_translations)
  if(ZEMBRA_HAVE_TRANSLATIONS AND ZEMBRA_LUPDATE)
    add_custom_target(update_translations
      COMMENT "Updating the .ts files from the sources")
  else()
    add_custom_target(update_translations
      COMMAND ${CMAKE_COMMAND} -E echo "update_translations needs Qt 6's lupdate and "
              "lrelease, which this build has not found: install the Debian package "
              "qt6-l10n-tools and configure again with -DZEMBRA_TRANSLATIONS=ON"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
  endif()
endif()

function(zembra_add_translations target)
  cmake_parse_arguments(arg "" "PREFIX" "TS_FILES;SOURCE_TARGETS;PLURAL_ONLY" ${ARGN})
  if(NOT ZEMBRA_HAVE_TRANSLATIONS)
    return()
  endif()
  # The code that registers the resource (a static library's must) knows it is there.
  target_compile_definitions(${target} PRIVATE ZEMBRA_EMBEDDED_TRANSLATIONS)
  set(sources)
  set(includes)
  foreach(source_target IN LISTS arg_SOURCE_TARGETS)
    get_target_property(dir ${source_target} SOURCE_DIR)
    get_target_property(files ${source_target} SOURCES)
    # lupdate reads the headers a source includes to know its classes (and so the
    # context of their tr() texts); it looks for them where the compiler would.
    get_target_property(include_dirs ${source_target} INCLUDE_DIRECTORIES)
    foreach(include_dir IN LISTS include_dirs)
      string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" include_dir "${include_dir}")
      if(NOT include_dir MATCHES "^\\$<" AND IS_DIRECTORY ${include_dir}
         AND include_dir MATCHES "^${PROJECT_SOURCE_DIR}/")
        list(APPEND includes -I${include_dir})
      endif()
    endforeach()
    foreach(file IN LISTS files)
      cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir})
      # Generated files (resources, moc) hold no texts of ours.
      if(file MATCHES "\\.(cpp|h)$" AND EXISTS ${file})
        list(APPEND sources ${file})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES includes)
  set(qm_files)
  foreach(ts IN LISTS arg_TS_FILES)
    cmake_path(ABSOLUTE_PATH ts BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE ts_path)
    cmake_path(GET ts STEM name)
    set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/translations)
    set(qm ${qm_dir}/${name}.qm)
    # Neither lrelease nor a Makefile makes the output's folder (Ninja does).
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
      COMMAND ${ZEMBRA_LRELEASE} -silent ${ts_path} -qm ${qm}
      DEPENDS ${ts_path}
      COMMENT "Compiling ${name}.ts"
      VERBATIM)
    list(APPEND qm_files ${qm})

    if(NOT ZEMBRA_LUPDATE)
      continue()
    endif()
    set(options ${ZEMBRA_LUPDATE_OPTIONS} ${includes})
    if(ts IN_LIST arg_PLURAL_ONLY)
      list(APPEND options -pluralonly)
    endif()
    add_custom_target(${target}_lupdate_${name}
      COMMAND ${ZEMBRA_LUPDATE} ${options} ${sources} -ts ${ts_path}
      COMMENT "Updating ${ts}"
      VERBATIM)
    add_dependencies(update_translations ${target}_lupdate_${name})
    # Read by the staleness test: the .ts file and the exact command that updates it.
    set_property(GLOBAL APPEND PROPERTY ZEMBRA_TS_FILES ${ts_path})
    set_property(GLOBAL PROPERTY ZEMBRA_TS_COMMAND_${name} ${options} ${sources})
  endforeach()
  qt_add_resources(${target} ${target}_translations
    PREFIX ${arg_PREFIX}
    BASE ${CMAKE_CURRENT_BINARY_DIR}/translations
    FILES ${qm_files}
    OUTPUT_TARGETS resource_targets)
  # A static target's resources are built apart; they go into whatever links it (the
  # shared component among them) and must not add to what it exports.
  if(resource_targets)
    set_target_properties(${resource_targets} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()

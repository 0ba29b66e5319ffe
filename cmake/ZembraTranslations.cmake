# Translations: .ts files kept in the tree, compiled to .qm by lrelease at build time and
# embedded into a target as Qt resources, so a program finds them wherever the library
# or the program is installed, copied or linked statically.
#
# zembra_add_translations(<target> PREFIX <resource prefix> TS_FILES <file.ts>...
#                         SOURCE_TARGETS <target>... [PLURAL_ONLY <file.ts>...])
#   Embeds <name>.qm of each .ts under :<prefix>/. The .ts files hold the tr() texts of
#   the C++ files of SOURCE_TARGETS (as they stand when this is called); PLURAL_ONLY names
#   .ts files that keep only the %n messages (the source language's own plural forms).
#
# The update_translations target runs lupdate over the sources into every .ts file; the
# tests check that no .ts file is behind its sources (see tests/translations).

find_program(ZEMBRA_LUPDATE lupdate PATHS /usr/lib/qt6/bin NO_DEFAULT_PATH)
find_program(ZEMBRA_LRELEASE lrelease PATHS /usr/lib/qt6/bin NO_DEFAULT_PATH)
if(NOT ZEMBRA_LUPDATE OR NOT ZEMBRA_LRELEASE)
  # Qt 5's lupdate on the PATH writes a different format; only Qt 6's tools are used.
  message(FATAL_ERROR "Qt 6's lupdate and lrelease were not found in /usr/lib/qt6/bin: "
                      "install the Debian package qt6-l10n-tools (scripts/setup.sh does)")
endif()

# One spelling of the lupdate options for the update target and the staleness test:
# no line numbers (a moved line is no change) and no messages the sources no longer hold.
set(ZEMBRA_LUPDATE_OPTIONS -silent -locations none -no-obsolete)

if(NOT TARGET update_translations)
  add_custom_target(update_translations
    COMMENT "Updating the .ts files from the sources")
endif()

function(zembra_add_translations target)
  cmake_parse_arguments(arg "" "PREFIX" "TS_FILES;SOURCE_TARGETS;PLURAL_ONLY" ${ARGN})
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
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/translations/${name}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${ZEMBRA_LRELEASE} -silent ${ts_path} -qm ${qm}
      DEPENDS ${ts_path}
      COMMENT "Compiling ${name}.ts"
      VERBATIM)
    list(APPEND qm_files ${qm})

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

# Translation catalogues, embedded under ":/translations".
#
# The program's own catalogues are compiled from resources/translations/*.ts
# (refresh them with tools/update-translations.sh). The toolkit's catalogues
# come from the system's Qt translations: in Qt 6, qt_<lang>.qm only points at
# the per-module files, so qtbase_<lang>.qm is embedded under the name
# qt_<lang>.qm, which the language switch loads.
set(TALLOWMERE_LANGUAGES fr cs)
set(TS_DIR ${PROJECT_SOURCE_DIR}/resources/translations)

set(TS_FILES)
foreach(lang ${TALLOWMERE_LANGUAGES})
  list(APPEND TS_FILES ${TS_DIR}/Tallowmere_${lang}.ts)
endforeach()
qt_add_lrelease(tallowmere_ui
  TS_FILES ${TS_FILES}
  OPTIONS -silent
  QM_FILES_OUTPUT_VARIABLE TALLOWMERE_QM_FILES)

set(QT_QM_FILES)
foreach(lang ${TALLOWMERE_LANGUAGES})
  find_file(QT_QM_${lang} qtbase_${lang}.qm
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}"
    PATHS /usr/share/qt6/translations
    NO_DEFAULT_PATH)
  if(NOT QT_QM_${lang})
    message(FATAL_ERROR "qtbase_${lang}.qm not found: install the Debian package qt6-translations-l10n")
  endif()
  # A private copy, so that the alias below does not touch a system file's
  # source properties and the resource sees a stable path.
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/qttranslations/qt_${lang}.qm)
  configure_file(${QT_QM_${lang}} ${copy} COPYONLY)
  list(APPEND QT_QM_FILES ${copy})
endforeach()

# Served by bare file name; every catalogue is stored zlib-compressed,
# whatever it saves.
foreach(qm ${TALLOWMERE_QM_FILES} ${QT_QM_FILES})
  get_filename_component(alias ${qm} NAME)
  set_source_files_properties(${qm} PROPERTIES QT_RESOURCE_ALIAS ${alias})
endforeach()
qt_add_resources(tallowmere_ui tallowmere_translations
  PREFIX "/translations"
  OPTIONS -compress-algo zlib -threshold 0
  FILES ${TALLOWMERE_QM_FILES} ${QT_QM_FILES})

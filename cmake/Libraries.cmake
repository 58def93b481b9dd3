# One static library per folder. The folders call each other both ways (the
# main window calls the job, the job reads the shared module), so programs link
# them as one group; each library only names its outside dependencies.
set(SALDIVO_EXTERNAL PkgConfig::SQLCIPHER PkgConfig::EXPAT pugixml::pugixml ZLIB::ZLIB
    PkgConfig::XLSXWRITER Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Threads::Threads)

set(SALDIVO_FOLDERS platform zip shell statements readers writers analysis filters chart reports extras)
set(SALDIVO_PRESENT)
foreach(lib IN LISTS SALDIVO_FOLDERS)
  saldivo_library(${lib} DEPS ${SALDIVO_EXTERNAL})
  if(TARGET ${lib})
    list(APPEND SALDIVO_PRESENT ${lib})
  endif()
endforeach()

string(REPLACE ";" "," _group "${SALDIVO_PRESENT}")
set(SALDIVO_LIBS "$<LINK_GROUP:RESCAN,${_group}>" ${SALDIVO_EXTERNAL})

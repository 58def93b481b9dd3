# The libraries in dependency order. Within a library, sources are globbed.
saldivo_library(platform DEPS PkgConfig::SQLCIPHER PkgConfig::EXPAT pugixml::pugixml
                ZLIB::ZLIB Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network)
saldivo_library(zip DEPS platform ZLIB::ZLIB)
saldivo_library(shell DEPS platform)
saldivo_library(statements DEPS platform shell)
saldivo_library(readers DEPS platform statements)
saldivo_library(writers DEPS platform statements zip PkgConfig::XLSXWRITER)
saldivo_library(analysis DEPS platform shell statements)
saldivo_library(filters DEPS platform shell statements)
saldivo_library(chart DEPS platform)
saldivo_library(reports DEPS platform shell chart)
saldivo_library(extras DEPS platform shell statements)

# The statement class dispatches to readers and writers, which write through the
# statement database: the two libraries refer to each other.
if(TARGET statements AND TARGET readers)
  target_link_libraries(statements PUBLIC readers)
endif()
if(TARGET statements AND TARGET writers)
  target_link_libraries(statements PUBLIC writers)
endif()

set(SALDIVO_LIBS)
foreach(lib platform zip shell statements readers writers analysis filters chart reports extras)
  if(TARGET ${lib})
    list(APPEND SALDIVO_LIBS ${lib})
  endif()
endforeach()

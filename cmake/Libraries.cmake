# One static library per folder, from the ground up. Each names the libraries
# below it that it uses and what it takes from outside; none names one above
# it, so the graph runs one way and needs no link group. Only platform_ui and
# the window code above it link Qt Gui and Widgets; below, Qt Core is at most a
# private part of platform. The chart core is logic of that kind; its view,
# chart_ui, puts it on screen through platform_ui.
saldivo_library(platform
  PUBLIC Threads::Threads
  PRIVATE PkgConfig::SQLCIPHER PkgConfig::EXPAT PkgConfig::XLSXWRITER Qt6::Core)
saldivo_library(platform_ui PUBLIC platform Qt6::Widgets PRIVATE Qt6::Network)
saldivo_library(shared PUBLIC platform)
saldivo_library(zip PUBLIC platform PRIVATE ZLIB::ZLIB)
saldivo_library(statements PUBLIC platform shared)
saldivo_library(readers PUBLIC statements)
saldivo_library(writers PUBLIC statements zip PRIVATE pugixml::pugixml)
saldivo_library(bankjob PUBLIC readers writers platform_ui)
saldivo_library(analysis PUBLIC bankjob)
saldivo_library(filters PUBLIC analysis)
saldivo_library(chart PUBLIC platform)
# Easing and angle results must match to the bit: no fused multiply-add.
target_compile_options(chart PRIVATE -ffp-contract=off)
saldivo_library(chart_ui PUBLIC chart platform_ui)
saldivo_library(reports PUBLIC analysis chart_ui bankjob)
saldivo_library(extras PUBLIC statements platform_ui)
saldivo_library(shell PUBLIC bankjob analysis filters chart_ui reports extras platform_ui)

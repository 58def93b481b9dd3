# Every header of the chart core must compile on its own without Qt: one
# translation unit per header, built with the source folder as the only
# include directory. A Qt include in one of them fails the build.
file(GLOB chart_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/chart/*.h)
foreach(name ChartValue date locale json picture graphics)
  list(APPEND chart_headers ${CMAKE_SOURCE_DIR}/src/platform/${name}.h)
endforeach()
set(chart_header_units)
foreach(header IN LISTS chart_headers)
  get_filename_component(folder ${header} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  get_filename_component(stem ${header} NAME_WE)
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/chart_headers/${folder}_${stem}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${folder}/${stem}.h\"\n")
  list(APPEND chart_header_units ${unit})
endforeach()
add_library(chart_header_check OBJECT ${chart_header_units})
set_target_properties(chart_header_check PROPERTIES AUTOMOC OFF)
target_include_directories(chart_header_check PRIVATE ${CMAKE_SOURCE_DIR}/src)

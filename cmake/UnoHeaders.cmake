# LibreOffice's SDK ships no C++ headers for the UNO API: they are generated
# from the installed type libraries with cppumaker. Targets that talk to
# LibreOffice link `qvr_uno`, which brings the generated headers, the SDK
# include path and the UNO runtime libraries.
set(LO_PROGRAM_DIR /usr/lib/libreoffice/program)
set(LO_SDK_DIR /usr/lib/libreoffice/sdk)
set(UNO_HEADER_DIR ${CMAKE_BINARY_DIR}/uno-headers)
set(UNO_HEADER_STAMP ${UNO_HEADER_DIR}/.generated)

add_custom_command(
  OUTPUT ${UNO_HEADER_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${UNO_HEADER_DIR}
  COMMAND ${LO_SDK_DIR}/bin/cppumaker -Gc -O${UNO_HEADER_DIR}
          ${LO_PROGRAM_DIR}/types.rdb ${LO_PROGRAM_DIR}/types/offapi.rdb
  COMMAND ${CMAKE_COMMAND} -E touch ${UNO_HEADER_STAMP}
  DEPENDS ${LO_PROGRAM_DIR}/types.rdb ${LO_PROGRAM_DIR}/types/offapi.rdb
  COMMENT "Generating the UNO C++ headers with cppumaker"
  VERBATIM)
add_custom_target(uno_headers DEPENDS ${UNO_HEADER_STAMP})

add_library(qvr_uno INTERFACE)
add_dependencies(qvr_uno uno_headers)
target_include_directories(qvr_uno SYSTEM INTERFACE ${UNO_HEADER_DIR} /usr/include/libreoffice)
target_compile_definitions(qvr_uno INTERFACE LINUX UNX CPPU_ENV=gcc3)
target_link_directories(qvr_uno INTERFACE ${LO_SDK_DIR}/lib)
target_link_libraries(qvr_uno INTERFACE uno_cppuhelpergcc3 uno_cppu uno_sal)
target_link_options(qvr_uno INTERFACE "-Wl,-rpath,${LO_PROGRAM_DIR}")

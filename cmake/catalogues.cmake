# tirn_catalogues(OUTPUT FUNCTION PO_FILES...): makes OUTPUT, a C++ source
# whose FUNCTION() returns the catalogues of the PO files as tables
# (cmake/po-to-cpp.cmake), remade whenever one of them changes.
function(tirn_catalogues output function)
  string(JOIN "|" files ${ARGN})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DFUNCTION=${function} -DPO_FILES=${files}
            -P ${PROJECT_SOURCE_DIR}/cmake/po-to-cpp.cmake
    DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/po-to-cpp.cmake
    COMMENT "Making the catalogues' tables"
    VERBATIM)
endfunction()

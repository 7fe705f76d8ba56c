# Tests of the catalogue engine and of lancador-check.
lancador_add_test(catalogue_engine_tests CORE
    ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/datapacket_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dataset_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filterexpression_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packetfiles.h
)
target_link_libraries(catalogue_engine_tests PRIVATE Qt6::Test)

lancador_add_test(check_list_tests CORE ${CMAKE_CURRENT_LIST_DIR}/check_list_test.cpp)
target_compile_definitions(check_list_tests PRIVATE LANCADOR_CHECK_PROGRAM="$<TARGET_FILE:lancador-check>")
add_dependencies(check_list_tests lancador-check)

lancador_add_test(check_report_tests CORE ${CMAKE_CURRENT_LIST_DIR}/check_report_test.cpp)
target_compile_definitions(check_report_tests PRIVATE LANCADOR_CHECK_PROGRAM="$<TARGET_FILE:lancador-check>")
add_dependencies(check_report_tests lancador-check)
target_link_libraries(check_report_tests PRIVATE lancador_swfwriter)

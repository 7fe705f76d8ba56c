# The catalogue engine: the data set and its packet reader, filter expressions, and the catalogue
# query and search. No widgets: it is tested, fuzzed and benchmarked on its own.
target_sources(lancador_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/catalogue.h
    ${CMAKE_CURRENT_LIST_DIR}/datapacket.cpp ${CMAKE_CURRENT_LIST_DIR}/datapacket.h
    ${CMAKE_CURRENT_LIST_DIR}/dataset.cpp ${CMAKE_CURRENT_LIST_DIR}/dataset.h
    ${CMAKE_CURRENT_LIST_DIR}/fieldvalues.cpp ${CMAKE_CURRENT_LIST_DIR}/fieldvalues.h
    ${CMAKE_CURRENT_LIST_DIR}/filterexpression.cpp ${CMAKE_CURRENT_LIST_DIR}/filterexpression.h
    ${CMAKE_CURRENT_LIST_DIR}/packetdocumentreader.cpp ${CMAKE_CURRENT_LIST_DIR}/packetdocumentreader.h
    ${CMAKE_CURRENT_LIST_DIR}/packetreading.h
    ${CMAKE_CURRENT_LIST_DIR}/packetscanner.cpp ${CMAKE_CURRENT_LIST_DIR}/packetscanner.h
    ${CMAKE_CURRENT_LIST_DIR}/packettext.cpp ${CMAKE_CURRENT_LIST_DIR}/packettext.h
    ${CMAKE_CURRENT_LIST_DIR}/rowtable.cpp ${CMAKE_CURRENT_LIST_DIR}/rowtable.h
)

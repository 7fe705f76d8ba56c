# Stand-ins for the old class library: forms, shapes, the application object and its dialogs.
target_sources(lancador_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/application.cpp ${CMAKE_CURRENT_LIST_DIR}/application.h
    ${CMAKE_CURRENT_LIST_DIR}/tform.cpp ${CMAKE_CURRENT_LIST_DIR}/tform.h
    ${CMAKE_CURRENT_LIST_DIR}/tshape.cpp ${CMAKE_CURRENT_LIST_DIR}/tshape.h
    ${CMAKE_CURRENT_LIST_DIR}/delphicolor.h
)

# Tests of the activity list: the launching of program activities, the grid's model and grid.
lancador_add_test(activity_launcher_tests CORE ${CMAKE_CURRENT_LIST_DIR}/activitylauncher_test.cpp)

lancador_add_test(activity_grid_tests GUI
    ${CMAKE_CURRENT_LIST_DIR}/datasetmodel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listfixture.h
)

lancador_add_test(activity_list_tests GUI
    ${CMAKE_CURRENT_LIST_DIR}/activitylist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listfixture.h
)

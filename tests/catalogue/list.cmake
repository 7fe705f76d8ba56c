# Tests of the activity list: the launching of program activities, the grid's model and grid.
lancador_add_test(activity_launcher_tests CORE ${CMAKE_CURRENT_LIST_DIR}/activitylauncher_test.cpp)
